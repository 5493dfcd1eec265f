// Transfer data: what travels by clipboard or drag between the galleries, page views and
// other running copies of the program. An item is one of nine kinds; it is written into a
// QMimeData in three private formats ("FolioTypeV2" the 20-byte header, "FolioVersion2"
// the item block, "FolioObjListVersion2" the archived page objects) and, when it carries
// page objects, a picture of them that is rendered only when a receiver asks for it.
// The clipboard and a drag each get their own QMimeData.
//
// Item block, little-endian, packed: kind, has object, has object list, has content
// properties (u32 each), the 8 content-property bytes when present, the extra value (hue
// angle), the string count (u32), then the strings, each NUL-terminated. Strings are
// UTF-8 (plain ASCII reads as before). Reading is bounded by the block: a bad count,
// length, terminator or an object of an unknown class gives no item.
#pragma once

#include "common/ContentProps.h"
#include "objects/EditorServices.h"
#include "objects/FolioObj.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include <QMimeData>

namespace transfer_format {
inline constexpr char kHeader[] = "FolioTypeV2";
inline constexpr char kItem[] = "FolioVersion2";
inline constexpr char kObjects[] = "FolioObjListVersion2";
// The picture of the carried objects.
inline constexpr char kPicture[] = "image/png";
} // namespace transfer_format

// Content types of the header.
namespace transfer_type {
constexpr int kObject = 1;
constexpr int kSelection = 2;
constexpr int kFile = 3;
constexpr int kLink = 4;
constexpr int kEffect = 5;
constexpr int kPageTemplate = 6;
constexpr int kAnchor = 7;
} // namespace transfer_type

struct CTransferHeader {
    CRect rect;
    int type = 0;

    // The 20 bytes.
    QByteArray ToBytes() const;
    // Empty rectangle and type 0 when the data has no header (or a short one).
    static CTransferHeader FromData(const QMimeData* data);
};

// The fields of an item block.
struct STransferBlock {
    DWORD kind = 0;
    bool hasObject = false;
    bool hasObjectList = false;
    std::optional<CContentProps> props;
    DWORD extra = 0;
    QStringList strings;

    QByteArray ToBytes() const;
    // nullopt for a malformed block.
    static std::optional<STransferBlock> Parse(const QByteArray& bytes);
};

// Page objects archived as a list (count, then each object with its class tag).
QByteArray StoreObjectList(const std::vector<CFolioObj*>& objects);
// nullopt when the bytes do not hold a whole list of page objects.
std::optional<std::vector<std::unique_ptr<CFolioObj>>> LoadObjectList(const QByteArray& bytes);

class CTransferData {
  public:
    virtual ~CTransferData();
    CTransferData(const CTransferData&) = delete;
    CTransferData& operator=(const CTransferData&) = delete;

    virtual int GetKind() const = 0;

    // A new QMimeData holding the item (for a drag).
    std::unique_ptr<QMimeData> MakeMimeData() const;
    // Puts a QMimeData of its own on the clipboard; false when there is no clipboard.
    bool CopyToClipboard() const;

    // The carried object: handed over when the item owns it, else a clone with new names.
    std::unique_ptr<CFolioObj> GetObject();
    // The carried list, the same way; empty when there is none.
    std::vector<std::unique_ptr<CFolioObj>> GetObjectList();
    bool HasObjectList() const { return m_bHasList; }
    // The string, or an empty one out of range.
    QString GetString(int index) const;
    QString GetFirstString() const { return GetString(0); }
    CRect GetRect() const { return m_header.rect; }
    int GetContentType() const { return m_header.type; }
    DWORD GetExtra() const { return m_nExtra; }
    const std::optional<CContentProps>& GetContentProps() const { return m_props; }

  protected:
    CTransferData() = default;
    // The fields of a received item.
    void Fill(const CTransferHeader& header, STransferBlock block,
              std::vector<std::unique_ptr<CFolioObj>> objects);

    CTransferHeader m_header;
    CFolioObj* m_pObject = nullptr; // carried, owned when m_ownedObject holds it
    std::unique_ptr<CFolioObj> m_ownedObject;
    std::vector<CFolioObj*> m_list; // carried
    std::vector<std::unique_ptr<CFolioObj>> m_ownedList;
    bool m_bHasList = false;
    std::optional<CContentProps> m_props;
    QStringList m_strings;
    DWORD m_nExtra = 0;
};

// Kind 1: one page object (a gallery picture), not owned.
class CObjectTransferData : public CTransferData {
  public:
    CObjectTransferData(const CContentProps* props, const CRect& rect, CFolioObj* object, DWORD extra);
    int GetKind() const override { return 1; }
};

// Kind 2: a selection of page objects, not owned; the rectangle may be empty.
class CSelectionTransferData : public CTransferData {
  public:
    CSelectionTransferData(const std::vector<CFolioObj*>& objects, const CRect* bounds);
    int GetKind() const override { return 2; }
};

// Kind 3: a picture file.
class CPictureTransferData : public CTransferData {
  public:
    CPictureTransferData(const CContentProps* props, const CRect& rect, const QString& path, DWORD extra);
    int GetKind() const override { return 3; }
};

// Kind 4: a colour, graphical alphabet or font swatch.
class CFormatTransferData : public CTransferData {
  public:
    CFormatTransferData(const CContentProps* props, const CRect& rect, const QString& key,
                        const QString& value);
    int GetKind() const override { return 4; }
};

// Kind 5: a page template.
class CPageTemplateTransferData : public CTransferData {
  public:
    explicit CPageTemplateTransferData(const QString& name);
    int GetKind() const override { return 5; }
};

// Kind 6: a special effect.
class CEffectTransferData : public CTransferData {
  public:
    CEffectTransferData(const QString& keyword, const QString& argument);
    int GetKind() const override { return 6; }
};

// Kind 7: a special item (date, time, slide show...), with its gallery object if any.
class CBehaviorTransferData : public CTransferData {
  public:
    CBehaviorTransferData(const CRect& rect, CFolioObj* object, const QString& keyword,
                          const QString& argument);
    int GetKind() const override { return 7; }
};

// Kind 8: a link; the URL "#Anchor" (exactly) makes it an anchor link.
class CLinkTransferData : public CTransferData {
  public:
    CLinkTransferData(const QString& title, const QString& url, const QString& description);
    int GetKind() const override { return 8; }
};

// Kind 9: a file (a sound of the Sounds gallery).
class CFileTransferData : public CTransferData {
  public:
    explicit CFileTransferData(const QString& path);
    int GetKind() const override { return 9; }
};

// A QMimeData as the data source of a drag.
class CMimeDataSource : public IDataSource {
  public:
    explicit CMimeDataSource(std::unique_ptr<QMimeData> data);
    ~CMimeDataSource() override;
    const QMimeData* Get() const { return m_data.get(); }
    // The drag takes the data over.
    std::unique_ptr<QMimeData> Take();

  private:
    std::unique_ptr<QMimeData> m_data;
};

// Rebuilds the item a QMimeData carries; nullptr without one (no block, a bad block, a
// kind outside 1 to 9, or objects that cannot be read although the block says so).
std::unique_ptr<CTransferData> CreateTransferData(const QMimeData* data);
bool IsFolioDataObject(const QMimeData* data);
// 1 for a kind 1 or 3 item, 2 for kind 2, else 0.
int ClassifyDataObject(const QMimeData* data);

// Where a packed gallery picture is taken out of its art database: the gallery installs
// the source; headless there is none, and a missing picture file stays missing.
class IPackedPictures {
  public:
    virtual ~IPackedPictures() = default;
    // A temporary file holding the picture packed for the path, or an empty string. The
    // caller removes the file.
    virtual QString Extract(const QString& path) = 0;
};
namespace services {
IPackedPictures* PackedPictures();
void InstallPackedPictures(IPackedPictures* pictures);
// The selection transfer that the objects layer makes through its transfer services (a
// group of the user's own gallery dragged or copied out); Uninstall takes it away.
void InstallSelectionTransfer();
void UninstallSelectionTransfer();
} // namespace services

// The page object of a kind 1 or 3 item, or nullptr. A kind 3 picture that is not on disk
// is taken out of its art database into a temporary file that is removed afterwards.
std::unique_ptr<CFolioObj> ExtractGalleryPicture(CTransferData& item);
// The objects of a kind 2 item, or the one object of ExtractGalleryPicture.
std::vector<std::unique_ptr<CFolioObj>> GetTransferObjects(CTransferData& item);
