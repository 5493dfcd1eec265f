// Where the page templates are: the gallery page of the shown content-pack item of kind 8
// (page templates) and that item's content folder, which holds the template files. The
// content-pack reader installs the finder; without one there are no templates.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace template_pack {

struct SPageTemplates {
    QString galleryPage;     // the page file of the templates' thumbnails
    QString templatesFolder; // the folder the template file names count from
};

using Finder = std::function<std::optional<SPageTemplates>()>;

// An empty function restores the default (no templates).
void InstallFinder(Finder finder);
// The last shown kind-8 item's page and folder; nothing when there is none.
std::optional<SPageTemplates> Find();

// The finder the program installs: the installed content packs' last shown item of the
// page-templates kind, its gallery page in the pack's "Browsers" folder and its content
// folder. Nothing when no pack has one or the packs cannot be read.
std::optional<SPageTemplates> FindInContentPacks();

} // namespace template_pack
