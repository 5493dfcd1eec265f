// The windows of the My Stuff gallery: its context menu as a popup menu and its tab
// window's drops handed to the contents.
#pragma once

namespace my_stuff_windows {

void Install();
void Uninstall();

} // namespace my_stuff_windows
