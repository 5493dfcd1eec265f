// What an item of gallery content is and how it behaves: two 32-bit words that travel with
// the content into gallery tabs, content-pack items, page objects, transfer data and page
// archives. Bits the program does not read are kept as they came.
#pragma once

#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <span>

class CArchive;

// The content kind: bits 0-3 of the style word.
enum ContentKind : int {
    kContentPlain = 0, // no gallery content
    kContentButtons = 1,
    kContentBackgrounds = 2, // page backgrounds
    kContentSigns = 3,
    kContentSounds = 4,
    kContentLinks = 5,
    kContentMyStuff = 6,
    kContentUnused7 = 7,
    kContentPageTemplates = 8,
    kContentListBox = 9,      // folder contents in a list-box pane
    kContentText = 10,        // fonts and decorative fonts
    kContentFontFolders = 11, // folders of decorative fonts
    kContentSpecialEffects = 12,
};

// One value of a profile key, as the registry holds it: its type and its raw bytes
// (a DWORD is four little-endian bytes).
struct RegistryValue {
    enum Type { String, Dword, Binary, Other };
    Type type = Other;
    QByteArray bytes;
};

// Read access to one profile key; the profile supplies the implementation.
class IRegistryKeyReader {
  public:
    virtual ~IRegistryKeyReader() = default;
    // The value of that name, or nothing when the key has none.
    virtual std::optional<RegistryValue> QueryValue(const QString& name) const = 0;
};

// The value as a DWORD; nothing when it is missing, of another type or not four bytes long.
std::optional<DWORD> ReadRegistryDword(const IRegistryKeyReader& key, const QString& name);

class CContentProps {
  public:
    static constexpr DWORD kKindMask = 0x0F;
    static constexpr DWORD kTabPropertyMask = 0x7F00;
    static constexpr int kTabPropertyShift = 8;
    // Tab properties (style word).
    static constexpr DWORD kTabStandard = 0x100; // only counts as having tab properties
    static constexpr DWORD kTabListTab = 0x200;  // the Sounds and Links tabs
    static constexpr DWORD kTabParentFolderPane = 0x400;
    static constexpr DWORD kTabHueButtons = 0x800;
    // Behaviours.
    static constexpr DWORD kBehaviorTransparentWhite = 0x1; // pictures placed with white transparent
    static constexpr DWORD kBehaviorColorSwatches = 0x4;    // built-in colour swatches come first
    static constexpr DWORD kRecordVersion = 1;
    static constexpr int kTransferSize = 8;

    CContentProps() = default;
    CContentProps(DWORD style, DWORD behaviors) : m_style(style), m_behaviors(behaviors) {}
    bool operator==(const CContentProps&) const = default;

    bool Set(DWORD style, DWORD behaviors); // always true
    DWORD GetStyle() const { return m_style; }
    DWORD GetBehaviors() const { return m_behaviors; }

    int GetCategory() const { return static_cast<int>(m_style & kKindMask); }
    bool IsKind(int kind) const { return GetCategory() == kind; }
    bool IsSameKind(const CContentProps& other) const { return GetCategory() == other.GetCategory(); }
    bool HasBehavior(DWORD mask) const { return (m_behaviors & mask) != 0; }
    bool HasTabProperty(DWORD mask) const { return (m_style & kTabPropertyMask & mask) != 0; }
    bool HasTabProperties() const { return (m_style & kTabPropertyMask) != 0; }

    // The transfer form: the style word, then the behaviours word, little-endian.
    static int GetSize() { return kTransferSize; }
    // Both return the bytes used (8), or 0 when the buffer is shorter than 8 bytes.
    int WriteTo(std::span<BYTE> buffer) const;
    int ReadFrom(std::span<const BYTE> buffer);

    // The archive form: the record version (1), the style word, the behaviours word; the
    // version is ignored when reading.
    void Serialize(CArchive& ar);

    // The form of a content-pack item's key: "ContentCategory" becomes the style word,
    // "ContentTabProperties" is ORed in above bit 8, "ContentBehaviors" the behaviours.
    // Each value is read only when the one before it was; true when all three were.
    bool LoadFromRegistry(const IRegistryKeyReader& key);

  private:
    DWORD m_style = 0;
    DWORD m_behaviors = 0;
};

// The keyword of a gallery item, read from its "Page Wizard Type" text: trimmed, split at the
// first blank, both parts upper-cased, the argument without leading white space.
struct GalleryKeyword {
    QString keyword;
    QString argument;
    bool IsEmpty() const { return keyword.isEmpty(); } // a plain item
};

GalleryKeyword ParseGalleryKeyword(const QString& wizardType);

// "RGB?" (colour swatch), "GRA_" (graphical alphabet) or "FNT_" (font).
bool IsFormatKey(const QString& keyword);

// An item whose stored text begins with "PATH " (letter case ignored) links to a sub-gallery.
bool IsSubGalleryLink(const QString& wizardType);
