/*
 * Connects the gallery's shared callbacks and registrations in one call and undoes them in
 * another, owning the Links gallery's UI object in between.
 */
#include "gallery/ui/GalleryContentsSetup.h"

#include "gallery/FolderContents.h"
#include "gallery/GalleryItems.h"
#include "gallery/ui/FolderBadge.h"
#include "gallery/ui/LinkGalleryUi.h"
#include "gallery/ui/MyStuffWindows.h"
#include "gallery/ui/TextArtJoins.h"

#include <memory>

namespace {
std::unique_ptr<CLinkGalleryUi> g_linkUi;
} // namespace

namespace gallery_contents {

void Install()
{
    folder_contents::InstallBadge(&GetFolderBadge);
    folder_contents::Register();
    gallery_items::Install();
    g_linkUi = std::make_unique<CLinkGalleryUi>();
    link_gallery::InstallUi(g_linkUi.get());
    text_art_joins::Install();
    my_stuff_windows::Install();
}

void Uninstall()
{
    // The registered raw pointer is cleared before the object behind it is destroyed, so the link
    // gallery is not left holding a dangling one.
    link_gallery::InstallUi(nullptr);
    g_linkUi.reset();
    text_art_joins::Uninstall();
    my_stuff_windows::Uninstall();
    gallery_items::Uninstall();
    browser_contents::RegisterDefaultFactory({});
    folder_contents::InstallBadge(nullptr);
}

} // namespace gallery_contents
