// The main window's bar layout between sessions: the docked bars' edges ("Gallery",
// "PageList"), which of the two lies outside ("Yurtle"), and the toolbars, status bar and
// docked bars' visibility ("ToolBarState").
#pragma once

class CDockedBarHost;
class CFODockedBar;
class CUserPreferences;
class QMainWindow;

namespace bar_layout {

// Applies the stored layout to the frame's bars (either bar may be missing).
void LoadBarLayout(CUserPreferences& preferences, QMainWindow& frame, CDockedBarHost& host,
                   CFODockedBar* gallery, CFODockedBar* pageList);
// Stores the layout; false when a value could not be written.
bool SaveBarLayout(CUserPreferences& preferences, const QMainWindow& frame, const CDockedBarHost& host,
                   const CFODockedBar* gallery, const CFODockedBar* pageList);

} // namespace bar_layout
