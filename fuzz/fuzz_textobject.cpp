// Text object records from arbitrary bytes. The first byte picks the layout version of the
// page; the rest is the record. A record that reads stores its text unchanged, realises
// into laid-out text, and the live object stores and reads back.
#include "documents/FolioDoc.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QByteArray>
#include <QGuiApplication>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::array<int, 6> kVersions = {19, 20, 24, 25, 35, 36};

// Laying text out needs the GUI application; without a display, the offscreen platform.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_textobject";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

QByteArray Store(CTextObject& object, CFolioDoc& doc)
{
    CArchive out(CArchive::store, {}, &doc);
    object.Serialize(out);
    return out.TakeBuffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    EnsureApplication();
    CFolioDoc doc;
    doc.SetFileVersion(kVersions[data[0] % kVersions.size()]);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    CTextObject object;
    try {
        CArchive ar(CArchive::load, bytes, &doc);
        object.Serialize(ar);
    } catch (const CException&) {
        return 0;
    }
    CFolioDoc current;
    // A stored object writes its block unchanged, every time.
    const QByteArray stored = Store(object, current);
    if (Store(object, current) != stored)
        std::abort();
    object.Realize(false);
    const QString text = object.GetEditCtrl()->GetText();
    const QByteArray live = Store(object, current);
    CTextObject again;
    CArchive in(CArchive::load, live, &current);
    again.Serialize(in);
    if (!in.AtEnd())
        std::abort();
    again.Realize(false);
    if (again.GetEditCtrl()->GetText() != text)
        std::abort();
    return 0;
}
