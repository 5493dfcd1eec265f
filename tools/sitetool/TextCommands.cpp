/*
 * Runs RTF files through the rich text engine without a window and reports what it made of them.
 * One command stacks the files as text objects on a new page, saves the site and writes the line
 * rectangles beside it; the other steps a spelling session through a single file. Both read the
 * bytes, create the object's edit control and only then stream the RTF in, because the control is
 * the engine that takes it. Failures return false, with a reason if the caller passed a string for
 * it.
 */
#include "TextCommands.h"

#include "documents/FolioDoc.h"
#include "documents/WebSiteDoc.h"
#include "text/RichTextEngine.h"
#include "text/SpellChecker.h"
#include "text/TextObject.h"

#include <QFile>
#include <QSaveFile>

namespace sitetool {

namespace {

constexpr int kMargin = 20;
constexpr int kGap = 20;

bool ReadWhole(const QString& path, QByteArray& bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    bytes = file.readAll();
    return true;
}

} // namespace

bool WriteTextSite(const QString& out, int width, const QStringList& rtfFiles, QString* error)
{
    CWebSiteDoc site;
    if (!site.OnNewDocument() || !site.NewPage(QStringLiteral("Text"))) {
        if (error)
            *error = QStringLiteral("cannot make the site");
        return false;
    }
    CFolioDoc* page = site.GetPageDocument(0, false);
    if (!page) {
        if (error)
            *error = QStringLiteral("cannot open the page");
        return false;
    }
    QByteArray lines;
    int top = kMargin;
    for (const QString& file : rtfFiles) {
        QByteArray rtf;
        if (!ReadWhole(file, rtf, error))
            return false;
        // The height of 40 is only a start; FitHeightToText sets the real one once the text is in.
        auto text = std::make_unique<CTextObject>(CRect(kMargin, top, kMargin + width, top + 40));
        text->CreateEditControl(nullptr, kMargin, top, width, 40, nullptr);
        text->GetEditCtrl()->StreamInRtf(rtf);
        text->FitHeightToText(nullptr);
        // Read after the fit, since the next object's top depends on the fitted bottom: an object
        // from 20 to 110 puts the next at 130.
        const CRect at = text->GetPosition();
        const CRichTextEngine& engine = *text->GetEditCtrl();
        for (int line = 0; line < engine.GetLineCount(); ++line) {
            CRect box = engine.LineBox(line);
            // Line boxes are relative to the object; a box at (0, 16) in an object at (20, 130) is
            // listed at (20, 146).
            box.OffsetRect(at.left, at.top);
            lines += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                         .arg(text->GetName())
                         .arg(line)
                         .arg(box.left)
                         .arg(box.top)
                         .arg(box.right)
                         .arg(box.bottom)
                         .toUtf8();
        }
        top = at.bottom + kGap;
        // The page takes ownership here, so the lines are collected from `text` and `engine`
        // beforehand.
        page->AddObject(std::move(text));
    }
    if (!site.OnSaveDocument(out)) {
        if (error)
            *error = QStringLiteral("cannot save %1").arg(out);
        return false;
    }
    // The suffix follows the full name, "a.lsf" giving "a.lsf.lines.txt". The list replaces an
    // older one only on commit; the site is already saved by then and stays if this fails.
    QSaveFile list(out + QStringLiteral(".lines.txt"));
    if (!list.open(QIODevice::WriteOnly) || list.write(lines) != lines.size() || !list.commit()) {
        if (error)
            *error = QStringLiteral("cannot write the line list");
        return false;
    }
    return true;
}

bool SpellWalk(const QString& rtfFile, QString& out, QString* error)
{
    QByteArray rtf;
    if (!ReadWhole(rtfFile, rtf, error))
        return false;
    std::unique_ptr<CSpellChecker> checker = CSpellChecker::CreateDefault();
    if (!checker) {
        if (error)
            *error = QStringLiteral("the English dictionary is not installed");
        return false;
    }
    CTextObject text(CRect(0, 0, 600, 40));
    text.CreateEditControl(nullptr, 0, 0, 600, 40, nullptr);
    text.GetEditCtrl()->StreamInRtf(rtf);
    CSpellSession run(*checker, {&text});
    // Next finds the first stop; IgnoreAll passes over the current word and reports whether
    // another stop follows.
    for (bool more = run.Next(); more; more = run.IgnoreAll()) {
        const CSpellSession::Stop& stop = run.Current();
        // A word without suggestions gets "-", so each line keeps four fields. Word and suggestion
        // go in with one arg call, so a "%4" inside the word is not replaced.
        out += QStringLiteral("%1 %2 %3 %4\n")
                   .arg(stop.position)
                   .arg(stop.kind == CSpellSession::Kind::Doubled ? QStringLiteral("doubled")
                                                                  : QStringLiteral("misspelled"))
                   .arg(stop.word, stop.suggestions.value(0, QStringLiteral("-")));
    }
    return true;
}

} // namespace sitetool
