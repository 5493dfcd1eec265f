// The installed browsers' bookmarks as read-only link lists of the Links gallery.
//
// Two sources, in the order of the profile section "LinkOrder" ("NN" default 2, "IE"
// default 1: positions, 0 = not imported; when both hold the same position the Favorites
// side comes first):
// - "NN": the bookmark file named by "NNBookmark" (a Netscape bookmark file, lists led by
//   "Netscape"); else Firefox's bookmarks (lists led by "Firefox"): the profile of
//   profiles.ini ([Install...] Default, else the profile with Default=1, else the first)
//   under ~/.mozilla/firefox, then the snap and flatpak folders. Its places.sqlite (and
//   -wal) is copied into a private cache folder and only the copy is opened, so a running
//   browser's lock and files are never touched; when it cannot be read the profile's
//   bookmarks.html is read instead.
// - "IE": the Favorites folder named by "IEFavorites" (internet-shortcut files, lists led
//   by "Internet Explorer"); else Chromium's Bookmarks file (lists led by "Chromium") of
//   the profile "Local State" names as last used (else "Default").
//
// Every source gives a top list, then one list per folder, depth first, each holding its
// own links (description = title, flags 0). Nothing recurses, and every source is bounded:
// see CImportLimits. Sources are opened read-only and never created.
#pragma once

#include "gallery/LinkLists.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class CProfile;

// Where the browsers keep their data; injectable for tests.
struct CBookmarkRoots {
    QString home;       // the user's home folder
    QString configHome; // $XDG_CONFIG_HOME (home/.config when unset)
    QString cache;      // where private copies of databases are made (a per-user cache folder)

    static CBookmarkRoots Default();
};

// The "LinkOrder" values.
struct CLinkOrder {
    int nn = 2;
    int ie = 1;
    QString nnBookmark;  // a Netscape bookmark file; empty: Firefox
    QString ieFavorites; // a Favorites folder; empty: Chromium

    static CLinkOrder Read(const CProfile& profile);
};

struct CImportLimits {
    qint64 maxFileSize = 32LL * 1024 * 1024;
    qint64 maxPlacesSize = 256LL * 1024 * 1024;
    int maxLinks = 10000;
    int maxLists = 1000;
    int maxDepth = 64; // links deeper than this join the list at this depth
    int maxTitle = 1024;
    int maxUrl = 4096; // longer URLs are skipped
};

using ImportedLists = std::vector<std::unique_ptr<CLinkList>>;

enum class BookmarkSource { Netscape, Favorites };

// The sources to import, in order.
std::vector<BookmarkSource> ImportOrder(int nn, int ie);

// Every list of every source in import order (empty lists included; the caller drops them).
ImportedLists ImportBrowserBookmarks(const CLinkOrder& order, const CBookmarkRoots& roots,
                                     const CImportLimits& limits = {});

namespace bookmarks {

// A Netscape bookmark file's text; lists led by one named `name`.
ImportedLists ParseNetscapeBookmarks(const QByteArray& bytes, const QString& name,
                                     const CImportLimits& limits = {});
// The file at `path` (read only, bounded); nothing when it cannot be read.
ImportedLists ReadNetscapeFile(const QString& path, const QString& name, const CImportLimits& limits = {});

// A Chromium "Bookmarks" file's bytes; nothing when it is not readable JSON.
ImportedLists ParseChromiumBookmarks(const QByteArray& bytes, const QString& name,
                                     const CImportLimits& limits = {});

// A places.sqlite database (already a private copy); nothing (and ok false) when it
// cannot be read.
ImportedLists ReadPlacesDatabase(const QString& path, const QString& name, const CImportLimits& limits,
                                 bool* ok);
// places.sqlite of a Firefox profile folder, through a private copy; falls back to the
// profile's bookmarks.html.
ImportedLists ReadFirefoxProfile(const QString& profileFolder, const QString& cacheRoot,
                                 const CImportLimits& limits = {});

// A Favorites folder of internet-shortcut files, depth first.
ImportedLists ReadFavoritesFolder(const QString& folder, const QString& name,
                                  const CImportLimits& limits = {});

// The Firefox profile folder the roots hold; empty when none.
QString FindFirefoxProfile(const CBookmarkRoots& roots);
// The Chromium Bookmarks file the roots hold; empty when none.
QString FindChromiumBookmarks(const CBookmarkRoots& roots);

// "&amp;", "&lt;", "&gt;", "&quot;", "&#39;", "&#N;", "&#xN;" decoded.
QString DecodeEntities(const QString& text);

} // namespace bookmarks

// Every list of the Links gallery in pane order: Site Links, My Links, the browsers' lists
// that hold links (in import order), then the other link files by name without regard to
// case.
std::vector<std::unique_ptr<CLinkList>> PopulateLinkLists(const CLinkOrder& order,
                                                          const CBookmarkRoots& roots,
                                                          const CLinkFolders& folders,
                                                          const CImportLimits& limits = {});
