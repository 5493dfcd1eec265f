/*
 * Derives cell sizes from two inputs: fixed screen metrics and the thumbnail preference. The
 * functions that take arguments depend on those alone, while their Get counterparts feed them the
 * stored metrics and current preference. A changed preference therefore shows on the next call,
 * but a changed screen or style does not.
 */
#include "gallery/ui/PaneMetrics.h"

#include "common/UserPreferences.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int kHorizontalGap = 3;
constexpr int kFallbackVerticalGap = 2;
constexpr int kLargeThumbnails = 1;

bool IsLarge(int thumbnailSize)
{
    return thumbnailSize == kLargeThumbnails;
}

} // namespace

PaneMetrics ComputePaneMetrics(QSize screen, int scrollBarExtent)
{
    PaneMetrics m;
    m.scrollArrowHeight = scrollBarExtent;
    // Integer division rounds down: 1280 by 1024 gives 1024 * 3 / 1280 = 2. A default QSize has
    // width -1 and so takes the fallback.
    const int verticalGap =
        screen.width() > 0 ? screen.height() * kHorizontalGap / screen.width() : kFallbackVerticalGap;
    m.gap = CSize(kHorizontalGap, verticalGap);
    m.scrollBar = CSize(scrollBarExtent, scrollBarExtent);
    return m;
}

const PaneMetrics& GetPaneMetrics()
{
    // The first call needs a living QApplication, because the style is read here.
    static const PaneMetrics metrics = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QSize size = screen != nullptr ? screen->geometry().size() : QSize();
        return ComputePaneMetrics(size, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }();
    return metrics;
}

int ThumbnailSizePreference()
{
    return CUserPreferences::Instance().m_thumbnailSize;
}

CSize ThumbnailCellSize(int thumbnailSize)
{
    return IsLarge(thumbnailSize) ? CSize(80, 74) : CSize(55, 51);
}

CSize ButtonCellSize(int thumbnailSize, const PaneMetrics& metrics)
{
    // With a vertical gap of 1, half is 61 / 2 = 30, so the height is 36 for large cells and 26
    // for small ones.
    const int half = (62 - metrics.gap.cy) / 2;
    return IsLarge(thumbnailSize) ? CSize(80, half + 6) : CSize(55, half * 2 / 3 + 6);
}

CSize ListBoxRowSize(int thumbnailSize, const PaneMetrics& metrics)
{
    return IsLarge(thumbnailSize) ? CSize(200, metrics.scrollArrowHeight)
                                  : CSize(133, metrics.scrollArrowHeight * 2 / 3);
}

CSize GetThumbnailCellSize()
{
    return ThumbnailCellSize(ThumbnailSizePreference());
}

CSize GetButtonCellSize()
{
    return ButtonCellSize(ThumbnailSizePreference(), GetPaneMetrics());
}

CSize GetListBoxRowSize()
{
    return ListBoxRowSize(ThumbnailSizePreference(), GetPaneMetrics());
}
