// Installs what the gallery tabs show and what their items do: the folder contents for
// every kind nobody else serves (with the sub-folder badge), the format maker of gallery
// drags, the format drop of page views, the Links gallery's menus, dialogs and drops, and
// the Text gallery's joins to the page editor.
#pragma once

namespace gallery_contents {
void Install();
void Uninstall();
} // namespace gallery_contents
