// Picture files into picture objects.
#include "objects/PictureInsertion.h"

#include <QDebug>

#include "common/ContentProps.h"
#include "common/FileUtils.h"
#include "imaging/LeadBitmap.h"
#include "imaging/PngTransparency.h"
#include "objects/AnimationObject.h"
#include "objects/GraphicObject.h"
#include "platform/Paths.h"
#include "platform/ServiceSlot.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFileInfo>

namespace picture_insertion {
namespace {

CServiceSlot<IMessages> g_messages;

} // namespace

IMPLEMENT_SERVICE_INSTALLER(g_messages, InstallMessages)

void ShowError(const QString& text)
{
    if (IMessages* messages = g_messages.Get())
        messages->ShowError(text);
    else
        qWarning().noquote() << text;
}

} // namespace picture_insertion

bool CGraphicObject::LoadFromFile(const QString& path, int, int)
{
    LeadFileInfo info;
    if (CLeadBitmap::GetFileInfo(path, info) != CLeadBitmap::kSuccess)
        return false;
    auto bitmap = std::make_unique<CLeadBitmap>();
    if (bitmap->Load(path, info.BitsPerPixel, 1) != CLeadBitmap::kSuccess)
        return false;
    if (SetImage(std::move(bitmap)) != kSuccess)
        return false;
    if (info.Format == CLeadBitmap::kFormatPng) {
        COLORREF color = 0;
        if (ReadPNGInfo(path, &color) == kPngTransparencyDone) {
            SetTransparencyMode(1);
            SetTransparentColor(color);
        } else {
            SetTransparencyMode(0);
        }
    }
    return true;
}

namespace {

// The file a stored path names: as it stands, else through the path layer ("\" and
// letter case); a portable "$" path in the program folder, a relative path in the program
// folder, then in the current folder.
QString FindPictureFile(const QString& stored)
{
    if (QFileInfo(stored).isFile())
        return stored;
    if (stored.startsWith(QLatin1Char('$'))) {
        // The portable form of a path inside the program folder.
        QString expanded = stored;
        ExpandPortablePath(expanded);
        return QFileInfo(expanded).isFile() ? expanded : QString();
    }
    const QString slashed = paths::ToSlashes(stored);
    QStringList bases;
    if (slashed.startsWith(QLatin1Char('/')))
        bases << QStringLiteral("/");
    else
        bases << GetProgramPath() << QDir::currentPath();
    for (const QString& base : bases) {
        if (base.isEmpty())
            continue;
        if (std::optional<QString> found = paths::LookupPath(base, slashed);
            found && QFileInfo(*found).isFile())
            return *found;
    }
    return {};
}

} // namespace

std::unique_ptr<CGraphicObject> LoadGraphicFromFile(const CContentProps& props, const CRect& rect,
                                                    const QString& path)
{
    using namespace picture_insertion;
    const QString found = FindPictureFile(path);
    if (found.isEmpty()) {
        ShowError(LoadString(kCannotFindId).replace(QStringLiteral("%s"), path));
        return nullptr;
    }
    const bool animated = IsAnimatedGIFFile(found);
    if (animated && props.IsKind(kBackgroundKind)) {
        // A page background is one still picture; the file itself is fine.
        ShowError(LoadString(kAnimatedBackgroundId));
        return nullptr;
    }
    const CRect at(rect.left, rect.top, rect.left, rect.top);
    std::unique_ptr<CGraphicObject> object;
    if (animated)
        object = std::make_unique<CAnimationObject>(at);
    else
        object = std::make_unique<CGraphicObject>(at, CGraphicObject::kNoResource);
    if (!object->LoadFromFile(found, 0, 0)) {
        ShowError(LoadString(kCannotReadId));
        return nullptr;
    }
    return object;
}
