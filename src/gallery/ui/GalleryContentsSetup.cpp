#include "gallery/ui/GalleryContentsSetup.h"

#include "gallery/FolderContents.h"
#include "gallery/GalleryItems.h"
#include "gallery/ui/FolderBadge.h"
#include "gallery/ui/MyStuffWindows.h"

namespace gallery_contents {

void Install()
{
    folder_contents::InstallBadge(&GetFolderBadge);
    folder_contents::Register();
    gallery_items::Install();
    my_stuff_windows::Install();
}

void Uninstall()
{
    my_stuff_windows::Uninstall();
    gallery_items::Uninstall();
    browser_contents::RegisterDefaultFactory({});
    folder_contents::InstallBadge(nullptr);
}

} // namespace gallery_contents
