/*
 * Saves and restores how the gallery and page list are docked around the main window.
 * SaveBarLayout packs version, visibility bits and Qt's toolbar state into one byte array and
 * stores edges and order separately; LoadBarLayout reads them back in the same form.
 */
#include "app/ui/BarLayout.h"

#include "app/ui/DockedBar.h"
#include "common/UserPreferences.h"

#include <QMainWindow>
#include <algorithm>

namespace bar_layout {

namespace {

// "ToolBarState": a version byte, the docked bars' visibility, then the main window's own
// toolbar state.
constexpr char kStateVersion = 1;
// One bit for each bar, combined in the second state byte: 3 means both are shown, 1 only the
// gallery.
constexpr char kGalleryShown = 1;
constexpr char kPageListShown = 2;

} // namespace

void LoadBarLayout(CUserPreferences& preferences, QMainWindow& frame, CDockedBarHost& host,
                   CFODockedBar* gallery, CFODockedBar* pageList)
{
    // Without a stored state of the right version, both bars start shown.
    char shown = kGalleryShown | kPageListShown;
    if (const auto state = preferences.ReadToolBarState();
        state && state->size() >= 2 && state->at(0) == kStateVersion) {
        shown = state->at(1);
        frame.restoreState(state->mid(2));
    }
    CFODockedBar* first = gallery;
    CFODockedBar* second = pageList;
    if (!preferences.ReadYurtle())
        std::swap(first, second);
    const auto sideOf = [&](CFODockedBar* bar) {
        const QString name = bar == gallery ? QStringLiteral("Gallery") : QStringLiteral("PageList");
        return preferences.ReadBarSide(name).value_or(bar->GetDockSide());
    };
    for (CFODockedBar* bar : {first, second}) {
        if (!bar)
            continue;
        if (!(shown & (bar == gallery ? kGalleryShown : kPageListShown)))
            bar->hide();
        bar->DockTo(sideOf(bar), true);
        // A hidden bar comes back at the size of its edge.
        if (!bar->IsBarShown())
            bar->SetSavedSize(bar->GetRequestedSize());
    }
    // Moving both to the end in this order leaves second behind first, whatever order the host had
    // before.
    for (CFODockedBar* bar : {first, second})
        if (bar)
            host.MoveToEnd(bar);
    for (CFODockedBar* bar : host.Bars())
        bar->ForgetLayout();
    host.RecalcLayout();
}

bool SaveBarLayout(CUserPreferences& preferences, const QMainWindow& frame, const CDockedBarHost& host,
                   const CFODockedBar* gallery, const CFODockedBar* pageList)
{
    QByteArray state(1, kStateVersion);
    char shown = 0;
    // A missing bar is stored as shown, so it is not hidden in a later session that has it.
    if (!gallery || gallery->IsBarShown())
        shown |= kGalleryShown;
    if (!pageList || pageList->IsBarShown())
        shown |= kPageListShown;
    state.append(shown);
    state.append(frame.saveState());
    bool written = preferences.WriteToolBarState(state);
    // The write stands left of &&, so it runs even when an earlier one failed.
    if (gallery)
        written = preferences.WriteBarSide(QStringLiteral("Gallery"), gallery->GetDockSide()) && written;
    if (pageList)
        written = preferences.WriteBarSide(QStringLiteral("PageList"), pageList->GetDockSide()) && written;
    // Whichever of the two comes first in the host's list decides; with neither there, the gallery
    // counts as first.
    bool galleryFirst = true;
    for (const CFODockedBar* bar : host.Bars()) {
        if (bar && bar == gallery)
            break;
        if (bar && bar == pageList) {
            galleryFirst = false;
            break;
        }
    }
    return preferences.WriteYurtle(galleryFirst) && written;
}

} // namespace bar_layout
