#include "gallery/ui/FolderBadge.h"

#include "objects/GraphicObject.h"

#include <QPainter>
#include <QSvgRenderer>
#include <memory>

namespace {

constexpr int kBadgePicture = 319;
constexpr int kTransparentBitmap = 1;
constexpr COLORREF kBadgeKey = RGB(255, 0, 0);

// The badge drawn over pure red: edge pixels are either the badge or the key, never a
// blend of the two, so that the key takes out all of the background.
QImage RenderBadge()
{
    QSvgRenderer renderer(QStringLiteral(":/gallery/%1.svg").arg(kBadgePicture));
    if (!renderer.isValid())
        return {};
    QImage shape(renderer.defaultSize(), QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        renderer.render(&painter);
    }
    QImage badge(shape.size(), QImage::Format_RGB32);
    for (int y = 0; y < shape.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(badge.scanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            const QRgb p = in[x];
            if (qAlpha(p) < 128) {
                out[x] = qRgb(255, 0, 0);
                continue;
            }
            const int a = qAlpha(p);
            QRgb solid = qRgb(qRed(p) * 255 / a, qGreen(p) * 255 / a, qBlue(p) * 255 / a);
            if (solid == qRgb(255, 0, 0))
                solid = qRgb(254, 0, 0); // never the key inside the badge
            out[x] = solid;
        }
    }
    return badge;
}

} // namespace

CGraphicObject* GetFolderBadge(CRect& rect)
{
    static std::unique_ptr<CGraphicObject> badge;
    static CRect badgeRect;
    if (!badge)
        badge = std::make_unique<CGraphicObject>();
    if (!badge->HasImage()) {
        badge->SetFromBitmap(RenderBadge());
        badge->SetTransparencyMode(kTransparentBitmap);
        badge->SetTransparentColor(kBadgeKey);
        const CRect bounds = badge->GetBounds(false);
        badgeRect = CRect(0, 0, bounds.Width(), bounds.Height());
    }
    rect = badgeRect;
    return badge.get();
}
