// Generated sites and a text dump of site files, shared by the sitetool program, the
// tests and the benchmarks.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CRect;
class CTextObject;
class CWebSiteDoc;

namespace sitetool {

struct SampleOptions {
    int pages = 3;
    // Spread over the pages as evenly as they go, the first pages taking the remainder.
    int pictures = 0;
    int pictureWidth = 160;
    int pictureHeight = 120;
    // Varies the pictures' content; the same seed gives the same pictures.
    unsigned seed = 1;
    // The first pages' titles; the pages after them are titled "Page N". More titles than
    // pages make more pages.
    QStringList titles;
    // Which HTML versions the site builds.
    bool html32 = true;
    bool html40 = true;
    bool usePNG = false;
    // The first this many pictures are 8-bit pictures holding white, which is their
    // transparent colour.
    int transparent = 0;
    // Every page but the last has a link to the next page on its first picture.
    bool links = false;
    // Text objects, spread over the pages as the pictures are, below them.
    int texts = 0;
    // The middle picture of each row is wider and overlaps both neighbours.
    bool overlap = false;
    // The first this many pictures play a tone when clicked; the first two play the same.
    int sounds = 0;
};

// Fills a new, empty site (OnNewDocument done) with pages titled as asked ("Page 1",
// "Page 2", ... by default) each with its share of pictures; the first page is the home
// page. Every page's window
// is closed again, so the pages live in the site's storage only.
void BuildSampleSite(CWebSiteDoc& site, const SampleOptions& options);

// A generated site saved as the file. False with the reason in `error` when it failed.
bool WriteSampleSite(const QString& path, const SampleOptions& options, QString* error = nullptr);

// The site record and every page's objects of the file, as text. False with the reason
// in `error` when the file is not a readable site.
bool DumpSiteFile(const QString& path, QString& out, QString* error = nullptr);

// Builds the site file into the folder (".html" names with longExtension), without
// changing the file. The home page file's path in `home`; false with the reason in
// `error` when the site cannot be opened or built.
bool BuildSiteFile(const QString& path, const QString& folder, bool longExtension, QString& home,
                   QString* error = nullptr);
// A text object of about 1 KB of RTF: three paragraphs (the second indented, the third
// centred) of four runs each in three faces, with a web link and a mail link. The n-th
// differs from the others in its words.
std::unique_ptr<CTextObject> MakeSampleText(int n, const CRect& position);

// A text file or RTF file written back as the engine's RTF. False with the reason.
bool ConvertToRtf(const QString& in, const QString& out, QString* error = nullptr);

// The program's font catalogue, one font spec a line, with the group colours.
QString ListFonts();

// Puts the picture files on the page of that title (cascaded from the point, or the first
// as the page's background) and saves the site. Files that cannot be read are reported in
// `error` and left out; false when nothing was inserted or the site was not saved.
bool InsertIntoSite(const QString& path, const QString& pageTitle, const QStringList& files, int x, int y,
                    bool background, QString* error = nullptr);

} // namespace sitetool
