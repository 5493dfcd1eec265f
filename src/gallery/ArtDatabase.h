// The art database of a gallery folder: "graphics.dat" holds the bytes of every packed
// picture file one after the other; "map.dat" maps each file's name (capitals, no folder)
// to its length and offset there. The map is an archive: a count (u16, or 0xFFFF and a
// u32), then per entry an archive string (a length byte, or 0xFF and a u16, or 0xFF 0xFFFF
// and a u32; then the bytes, UTF-8) and two u32 values, length then offset.
//
// The map's entries are written in the order of a hash table of 17 buckets (hash
// h = 33 h + byte over the stored name), bucket by bucket, each bucket's chain from the
// most recently added name; readers build their own map and rely on no order.
//
// A gallery picture whose own file is missing is taken out into a file of its own in the
// user's cache folder; the caller loads it and removes it.
#pragma once

#include "editor/TransferData.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct SArtEntry {
    DWORD length = 0;
    DWORD offset = 0;
    bool operator==(const SArtEntry&) const = default;
};

using ArtMap = std::map<QString, SArtEntry>;

// nullopt when the bytes are not a whole map (a count, length or string beyond the end).
std::optional<ArtMap> ReadArtMap(const QByteArray& bytes);
// The map in the same form (for tests and the maintenance builder).
QByteArray WriteArtMap(const ArtMap& map);

// Entries in the order they were added to the map.
using ArtEntryList = std::vector<std::pair<QString, SArtEntry>>;
// The same entries in the order the map file lists them (bucket by bucket).
ArtEntryList ArtMapFileOrder(const ArtEntryList& added);
// The map file for entries added in that order.
QByteArray WriteArtMap(const ArtEntryList& added);

// The files of a folder that its database takes, in packing order: regular files (links
// are not followed, folders left out) other than "graphics.dat" and "map.dat" in any case,
// by byte order of their names.
QStringList ArtFolderFiles(const QString& folder);

// What packing one folder gave.
struct SArtPackResult {
    // The entries written, in packing order (names in capitals).
    ArtEntryList packed;
    // Files left out because their name in capitals equals one packed before.
    QStringList leftOut;
    // Empty on success; else what failed (nothing was changed then).
    QString error;
    bool Succeeded() const { return error.isEmpty(); }
};

// The largest "graphics.dat" the map's 32-bit offsets and lengths can address.
constexpr quint64 kMaxArtDatabaseSize = 0xFFFFFFFFull;

// Packs the files (in the order given) into "graphics.dat" and "map.dat" of the
// destination folder, which must exist. Both files are made beside their targets and
// renamed only once both are whole, so a failed read or write leaves the old database as
// it was; the old map goes first, so no map ever points into other bytes. A
// name whose capitals were packed already is left out and reported. With nothing to pack,
// "graphics.dat" is empty and an old "map.dat" is removed (it would point into nothing).
// Packing more than 4 GiB fails before anything is written.
SArtPackResult WriteArtDatabase(const QString& destinationFolder, const QStringList& files);

// The extension of a temporary copy: the name's own when it is 1 to 4 letters or digits,
// else ".GIF".
QString ExtractionExtension(const QString& name);

// Copies the picture packed for the path (folder and file name; '/' or '\' separate them)
// out of its folder's database into a unique file in the cache folder; its path, or an
// empty string when the name is not in the map or anything fails (no file is left then).
QString ExtractPackedPicture(const QString& path);

// The packed-picture source the editor's transfer data asks.
class CArtDatabasePictures : public IPackedPictures {
  public:
    QString Extract(const QString& path) override { return ExtractPackedPicture(path); }
};
