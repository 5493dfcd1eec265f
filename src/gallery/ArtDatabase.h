// The art database of a gallery folder: "graphics.dat" holds the bytes of every packed
// picture file one after the other; "map.dat" maps each file's name (capitals, no folder)
// to its length and offset there. The map is an archive: a count (u16, or 0xFFFF and a
// u32), then per entry an archive string (a length byte, or 0xFF and a u16, or 0xFF 0xFFFF
// and a u32; then the bytes, UTF-8) and two u32 values, length then offset.
//
// A gallery picture whose own file is missing is taken out into a file of its own in the
// user's cache folder; the caller loads it and removes it.
#pragma once

#include "editor/TransferData.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>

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
