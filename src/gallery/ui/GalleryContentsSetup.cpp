#include "gallery/ui/GalleryContentsSetup.h"

#include "gallery/FolderContents.h"
#include "gallery/GalleryItems.h"
#include "gallery/ui/FolderBadge.h"
#include "gallery/ui/TextArtJoins.h"

namespace gallery_contents {

void Install()
{
    folder_contents::InstallBadge(&GetFolderBadge);
    folder_contents::Register();
    gallery_items::Install();
    text_art_joins::Install();
}

void Uninstall()
{
    text_art_joins::Uninstall();
    gallery_items::Uninstall();
    browser_contents::RegisterDefaultFactory({});
    folder_contents::InstallBadge(nullptr);
}

} // namespace gallery_contents
