/*
 * Loads one picture when constructed and hands it to the window area as a repeating brush; a
 * failed check along the way just leaves the picture null, which Attach takes as nothing to do.
 */
#include "app/ui/ClientBackgroundWnd.h"

#include "app/StartupRules.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QBrush>
#include <QMdiArea>
#include <QPixmap>

namespace {

// The kit's result for success.
constexpr int kSuccess = 1;

using startup::TextOr;

} // namespace

CClientBackgroundWnd::CClientBackgroundWnd(const QString& programFolder, int bitsPerPixel)
{
    if (bitsPerPixel <= 8 || programFolder.isEmpty())
        return;
    const QString relative =
        TextOr(kFolderStringId, "TabPics") + QLatin1Char('/') + TextOr(kFileStringId, "BackTile.BMP");
    const std::optional<QString> path = paths::LookupPath(programFolder, relative);
    if (!path)
        return;
    LeadFileInfo info;
    if (CLeadBitmap::GetFileInfo(*path, info) != kSuccess)
        return;
    auto picture = std::make_unique<CLeadBitmap>();
    if (picture->Load(*path, 0, 0) != kSuccess || picture->Image().isNull() ||
        picture->Image().width() <= 0 || picture->Image().height() <= 0)
        return;
    // Stored only after the load and the size checks have passed, so a picture that Picture()
    // returns has an area.
    m_pPicture = std::move(picture);
}

CClientBackgroundWnd::~CClientBackgroundWnd() = default;

void CClientBackgroundWnd::Attach(QMdiArea& area) const
{
    if (!m_pPicture)
        return;
    // A brush made from a pixmap repeats it over the filled surface, and RGB32 drops any alpha
    // channel.
    area.setBackground(QBrush(QPixmap::fromImage(m_pPicture->Image().convertToFormat(QImage::Format_RGB32))));
}
