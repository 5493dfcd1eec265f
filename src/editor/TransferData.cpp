/*
 * Packs dragged or copied items into MIME data and rebuilds them on the receiving side. A sender's
 * item refers to live objects; MakeMimeData writes a header with rectangle and type, a block with
 * kind, flags, properties and strings, and an archive of the objects. CreateTransferData parses
 * these parts back into an item that owns its objects, or returns null when the block or promised
 * objects cannot be read. GetTransferObjects and ExtractGalleryPicture then turn the item into
 * objects ready for a page. The writers and readers here must keep the same field order and sizes.
 */
#include "editor/TransferData.h"

#include "objects/CompoundObject.h"

#include "editor/ObjectActions.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/PictureInsertion.h"
#include "objects/TransferServices.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/ServiceSlot.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtEndian>

#include <cstring>

namespace {

// The name under which Qt itself asks for an image, so receivers that use QMimeData's image
// functions get the picture too.
constexpr char kQtImage[] = "application/x-qt-image";
// Four rectangle sides and the type, 4 bytes each.
constexpr int kHeaderSize = 20;
constexpr int kBlockFixedSize = 24;

// The byte order is fixed as little-endian, so the data reads the same whatever the machine's own
// order.
void PutU32(QByteArray& out, DWORD value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

// Reads bounded by the block; every step fails once anything is missing.
class CBlockReader {
  public:
    explicit CBlockReader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool U32(DWORD& value)
    {
        // Compares what is left with what is needed instead of adding to the position, so a large
        // count cannot overflow. The position never passes the end, hence the difference is never
        // negative.
        if (m_bytes.size() - m_pos < 4)
            return false;
        value = qFromLittleEndian<quint32>(m_bytes.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    // Hands out a pointer into the block itself, not a copy; it is good only as long as the
    // block's bytes live. A negative count fails.
    bool Bytes(const char*& at, qsizetype count)
    {
        if (count < 0 || m_bytes.size() - m_pos < count)
            return false;
        at = m_bytes.constData() + m_pos;
        m_pos += count;
        return true;
    }
    // Up to the next NUL, which must lie inside the block.
    bool String(QString& value)
    {
        // With "ab" starting at byte 40, the NUL is found at 42, two bytes are decoded and reading
        // goes on at 43.
        const qsizetype end = m_bytes.indexOf('\0', m_pos);
        if (end < 0)
            return false;
        value = QString::fromUtf8(m_bytes.constData() + m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }
    qsizetype Remaining() const { return m_bytes.size() - m_pos; }

  private:
    // A reference, so the array passed in must outlive the reader.
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// The carried objects' picture, made from the archived objects when a receiver asks.
class CTransferMimeData : public QMimeData {
  public:
    explicit CTransferMimeData(QByteArray objects) : m_objects(std::move(objects)) {}

    // The picture formats are offered as soon as there are archived objects, before anything is
    // drawn. If drawing fails later, the receiver gets an empty value.
    QStringList formats() const override
    {
        QStringList list = QMimeData::formats();
        if (!m_objects.isEmpty())
            list << QString::fromLatin1(transfer_format::kPicture) << QString::fromLatin1(kQtImage);
        return list;
    }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

  protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override
    {
        // Only the two picture names are answered here; header, block and archive were stored with
        // setData and come from the base class.
        if (m_objects.isEmpty() ||
            (mime != QLatin1String(transfer_format::kPicture) && mime != QLatin1String(kQtImage)))
            return QMimeData::retrieveData(mime, type);
        const QImage picture = Render();
        if (picture.isNull())
            return {};
        // Qt's own format expects the QImage itself, the other one a file's bytes, here PNG.
        if (mime == QLatin1String(kQtImage))
            return picture;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return png;
    }

  private:
    // Draws from the archive and not from the page's objects, so the picture shows them as they
    // were when copied, even if they have since changed or gone.
    QImage Render() const
    {
        if (!m_rendered) {
            // Set before the attempt, so a failed load or drawing is not repeated at each request.
            // These members are mutable because Qt asks for data through a const method.
            m_rendered = true;
            if (auto objects = LoadObjectList(m_objects)) {
                std::vector<CFolioObj*> list;
                for (const auto& object : *objects)
                    list.push_back(object.get());
                m_picture = RenderObjectListToBitmap(list);
            }
        }
        return m_picture;
    }

    QByteArray m_objects;
    mutable bool m_rendered = false;
    mutable QImage m_picture;
};

// What a group of the user's own gallery hands on: its objects as one selection, copied
// to the clipboard as well, the way the page's Copy leaves them.
class CSelectionTransferMaker : public transfer_services::ISelectionTransferMaker {
  public:
    std::unique_ptr<IDataSource> MakeSelectionTransfer(const std::vector<CFolioObj*>& objects,
                                                       const CRect& bounds) override
    {
        // An empty selection gives no data source and leaves the clipboard alone.
        if (objects.empty())
            return nullptr;
        // The item only points at the caller's objects, but MakeMimeData archives them at once, so
        // the returned source no longer depends on them.
        const CSelectionTransferData item(objects, &bounds);
        // The clipboard exists only under a QGuiApplication; without one the data source is still
        // made.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            item.CopyToClipboard();
        return std::make_unique<CMimeDataSource>(item.MakeMimeData());
    }
};

CSelectionTransferMaker g_selectionMaker;

} // namespace

// ---- Header and block ----

QByteArray CTransferHeader::ToBytes() const
{
    QByteArray out;
    // Negative sides survive the cast: -36 is written as FFFFFFDC and read back as a signed
    // number.
    PutU32(out, static_cast<DWORD>(rect.left));
    PutU32(out, static_cast<DWORD>(rect.top));
    PutU32(out, static_cast<DWORD>(rect.right));
    PutU32(out, static_cast<DWORD>(rect.bottom));
    PutU32(out, static_cast<DWORD>(type));
    return out;
}

// Missing or short data gives the default header and no error; bytes beyond the first 20 are
// ignored.
CTransferHeader CTransferHeader::FromData(const QMimeData* data)
{
    CTransferHeader header;
    if (!data || !data->hasFormat(QLatin1String(transfer_format::kHeader)))
        return header;
    const QByteArray bytes = data->data(QLatin1String(transfer_format::kHeader));
    if (bytes.size() < kHeaderSize)
        return header;
    // The index counts 4-byte fields, so the type, field 4, starts at byte 16.
    const auto at = [&bytes](int i) {
        return static_cast<int>(qFromLittleEndian<qint32>(bytes.constData() + 4 * i));
    };
    header.rect = CRect(at(0), at(1), at(2), at(3));
    header.type = at(4);
    return header;
}

// Four words come first: kind, object flag, list flag and properties flag. The properties follow
// only if their flag is 1, then extra, the string count and the strings, each UTF-8 with a closing
// NUL. Without properties and with the one string "abc" that makes 24 + 4 = 28 bytes. Parse reads
// in the same order, so both must change together.
QByteArray STransferBlock::ToBytes() const
{
    QByteArray out;
    PutU32(out, kind);
    PutU32(out, hasObject ? 1 : 0);
    PutU32(out, hasObjectList ? 1 : 0);
    PutU32(out, props ? 1 : 0);
    if (props) {
        BYTE bytes[CContentProps::kTransferSize];
        props->WriteTo(bytes);
        out.append(reinterpret_cast<const char*>(bytes), CContentProps::kTransferSize);
    }
    PutU32(out, extra);
    PutU32(out, static_cast<DWORD>(strings.size()));
    for (const QString& s : strings) {
        out.append(s.toUtf8());
        out.append('\0');
    }
    return out;
}

std::optional<STransferBlock> STransferBlock::Parse(const QByteArray& bytes)
{
    CBlockReader in(bytes);
    STransferBlock block;
    DWORD hasObject = 0;
    DWORD hasList = 0;
    DWORD hasProps = 0;
    if (!in.U32(block.kind) || !in.U32(hasObject) || !in.U32(hasList) || !in.U32(hasProps))
        return std::nullopt;
    // A kind outside 1 to 9, or a flag that is neither 0 nor 1, means this is not such a block,
    // and it is refused before anything more is read.
    if (block.kind < 1 || block.kind > 9 || hasObject > 1 || hasList > 1 || hasProps > 1)
        return std::nullopt;
    block.hasObject = hasObject != 0;
    block.hasObjectList = hasList != 0;
    if (hasProps) {
        const char* at = nullptr;
        if (!in.Bytes(at, CContentProps::kTransferSize))
            return std::nullopt;
        CContentProps props;
        props.ReadFrom(
            std::span<const BYTE>(reinterpret_cast<const BYTE*>(at), CContentProps::kTransferSize));
        block.props = props;
    }
    DWORD count = 0;
    if (!in.U32(block.extra) || !in.U32(count))
        return std::nullopt;
    // Every string takes at least its terminator.
    if (count > static_cast<DWORD>(in.Remaining()))
        return std::nullopt;
    for (DWORD i = 0; i < count; ++i) {
        QString s;
        if (!in.String(s))
            return std::nullopt;
        block.strings << s;
    }
    return block;
}

// Writes the count and then the objects in the given order, which is what LoadObjectList reads
// back. The objects stay with the caller.
QByteArray StoreObjectList(const std::vector<CFolioObj*>& objects)
{
    CArchive ar(CArchive::store);
    ar.WriteCount(static_cast<DWORD>(objects.size()));
    for (CFolioObj* object : objects)
        ar.WriteObject(object);
    return ar.TakeBuffer();
}

std::optional<std::vector<std::unique_ptr<CFolioObj>>> LoadObjectList(const QByteArray& bytes)
{
    // Damaged data makes the archive throw; that becomes an empty result here, and the objects
    // read so far are freed with the vector.
    try {
        CArchive ar(CArchive::load, bytes);
        const DWORD count = ar.ReadCount(4);
        std::vector<std::unique_ptr<CFolioObj>> objects;
        for (DWORD i = 0; i < count; ++i) {
            std::unique_ptr<CFolioObj> object = ar.ReadObject<CFolioObj>();
            // One null entry refuses the whole list, so callers never meet a null object or a
            // partial selection.
            if (!object)
                return std::nullopt;
            objects.push_back(std::move(object));
        }
        return objects;
    } catch (const CException&) {
        return std::nullopt;
    }
}

// ---- CTransferData ----

CTransferData::~CTransferData() = default;

void CTransferData::Fill(const CTransferHeader& header, STransferBlock block,
                         std::vector<std::unique_ptr<CFolioObj>> objects)
{
    m_header = header;
    m_props = block.props;
    m_nExtra = block.extra;
    m_strings = block.strings;
    // The object flag goes before the list flag: with both set, only the first object is kept and
    // the others are destroyed with the argument.
    if (block.hasObject && !objects.empty()) {
        m_ownedObject = std::move(objects.front());
        m_pObject = m_ownedObject.get();
    } else if (block.hasObjectList) {
        m_ownedList = std::move(objects);
        // m_list holds plain pointers to the objects m_ownedList owns, so the rest of the class
        // can use received and sent items alike.
        for (const auto& object : m_ownedList)
            m_list.push_back(object.get());
        m_bHasList = !m_list.empty();
    }
}

std::unique_ptr<QMimeData> CTransferData::MakeMimeData() const
{
    QByteArray objects;
    // A single object goes before a list here as well, and the block's flags below follow the same
    // choice, so at most one of them is set.
    if (m_pObject)
        objects = StoreObjectList({m_pObject});
    else if (m_bHasList)
        objects = StoreObjectList(m_list);
    auto data = std::make_unique<CTransferMimeData>(objects);
    STransferBlock block;
    block.kind = static_cast<DWORD>(GetKind());
    block.hasObject = m_pObject != nullptr;
    block.hasObjectList = !m_pObject && m_bHasList;
    block.props = m_props;
    block.extra = m_nExtra;
    block.strings = m_strings;
    data->setData(QLatin1String(transfer_format::kHeader), m_header.ToBytes());
    data->setData(QLatin1String(transfer_format::kItem), block.ToBytes());
    // The archive is left out when there are no objects; both flags are then 0 and the receiver
    // does not look for it.
    if (!objects.isEmpty())
        data->setData(QLatin1String(transfer_format::kObjects), objects);
    return data;
}

bool CTransferData::CopyToClipboard() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // The clipboard takes ownership of the data, hence the release.
    clipboard->setMimeData(MakeMimeData().release());
    return true;
}

std::unique_ptr<CFolioObj> CTransferData::GetObject()
{
    // A received item gives away the object it owns; an item made from a live object gives a clone
    // and leaves the original where it is.
    if (m_ownedObject) {
        std::unique_ptr<CFolioObj> object = std::move(m_ownedObject);
        return object;
    }
    return m_pObject ? m_pObject->Clone(false) : nullptr;
}

std::vector<std::unique_ptr<CFolioObj>> CTransferData::GetObjectList()
{
    std::vector<std::unique_ptr<CFolioObj>> objects;
    // The same rule as for a single object: owned objects are moved out, live ones cloned. An
    // object that yields no clone is left out, so the result can be shorter than the list.
    if (!m_ownedList.empty()) {
        objects = std::move(m_ownedList);
        m_ownedList.clear();
        return objects;
    }
    for (CFolioObj* object : m_list)
        if (std::unique_ptr<CFolioObj> copy = object->Clone(false))
            objects.push_back(std::move(copy));
    return objects;
}

QString CTransferData::GetString(int index) const
{
    // An index out of range gives an empty string, so optional strings can be asked for without
    // checking the count first.
    return index >= 0 && index < m_strings.size() ? m_strings[index] : QString();
}

// ---- The kinds ----

CObjectTransferData::CObjectTransferData(const CContentProps* props, const CRect& rect, CFolioObj* object,
                                         DWORD extra)
{
    m_header = {rect, transfer_type::kObject};
    // The properties are copied, so the caller's need not outlive the item; the object is only
    // pointed at and must.
    if (props)
        m_props = *props;
    m_pObject = object;
    m_nExtra = extra;
}

CSelectionTransferData::CSelectionTransferData(const std::vector<CFolioObj*>& objects, const CRect* bounds)
{
    // Without bounds the header carries an empty rectangle.
    m_header = {bounds ? *bounds : CRect(), transfer_type::kSelection};
    m_list = objects;
    m_bHasList = !objects.empty();
}

CPictureTransferData::CPictureTransferData(const CContentProps* props, const CRect& rect, const QString& path,
                                           DWORD extra)
{
    m_header = {rect, transfer_type::kObject};
    if (props)
        m_props = *props;
    // The path is the first string, where ExtractGalleryPicture looks for it; the picture itself
    // is not loaded here.
    m_strings << path;
    m_nExtra = extra;
}

CFormatTransferData::CFormatTransferData(const CContentProps* props, const CRect& rect, const QString& key,
                                         const QString& value)
{
    m_header = {rect, transfer_type::kObject};
    if (props)
        m_props = *props;
    m_strings << key;
    // An empty value is not stored, so the item then has one string instead of two; GetString(1)
    // gives an empty string either way.
    if (!value.isEmpty())
        m_strings << value;
}

CPageTemplateTransferData::CPageTemplateTransferData(const QString& name)
{
    m_header = {CRect(), transfer_type::kPageTemplate};
    m_strings << name;
}

CEffectTransferData::CEffectTransferData(const QString& keyword, const QString& argument)
{
    m_header = {CRect(), transfer_type::kEffect};
    m_strings << keyword;
    if (!argument.isEmpty())
        m_strings << argument;
}

CBehaviorTransferData::CBehaviorTransferData(const CRect& rect, CFolioObj* object, const QString& keyword,
                                             const QString& argument)
{
    m_header = {rect, transfer_type::kObject};
    m_pObject = object;
    m_strings << keyword;
    if (!argument.isEmpty())
        m_strings << argument;
}

CLinkTransferData::CLinkTransferData(const QString& title, const QString& url, const QString& description)
{
    // The address "#Anchor", matched exactly and with its case, marks an anchor; every other
    // address gives a link. The title is string 0, the address 1 and the description, if there is
    // one, 2.
    m_header = {CRect(), url == QLatin1String("#Anchor") ? transfer_type::kAnchor : transfer_type::kLink};
    m_strings << title << url;
    if (!description.isEmpty())
        m_strings << description;
}

CFileTransferData::CFileTransferData(const QString& path)
{
    m_header = {CRect(), transfer_type::kFile};
    m_strings << path;
}

// ---- CMimeDataSource ----

CMimeDataSource::CMimeDataSource(std::unique_ptr<QMimeData> data) : m_data(std::move(data)) {}

CMimeDataSource::~CMimeDataSource() = default;

// Hands the data over, so it can be taken once; a second call returns null.
std::unique_ptr<QMimeData> CMimeDataSource::Take()
{
    return std::move(m_data);
}

// ---- Receiving ----

namespace {

// A received item of any kind: the kinds differ only in their number.
class CReceivedTransferData : public CTransferData {
  public:
    CReceivedTransferData(int kind, const CTransferHeader& header, STransferBlock block,
                          std::vector<std::unique_ptr<CFolioObj>> objects)
        : m_nKind(kind)
    {
        Fill(header, std::move(block), std::move(objects));
    }
    int GetKind() const override { return m_nKind; }

  private:
    int m_nKind;
};

} // namespace

bool IsFolioDataObject(const QMimeData* data)
{
    return data && data->hasFormat(QLatin1String(transfer_format::kItem));
}

std::unique_ptr<CTransferData> CreateTransferData(const QMimeData* data)
{
    if (!IsFolioDataObject(data))
        return nullptr;
    std::optional<STransferBlock> block =
        STransferBlock::Parse(data->data(QLatin1String(transfer_format::kItem)));
    if (!block)
        return nullptr;
    std::vector<std::unique_ptr<CFolioObj>> objects;
    // The archive is opened only if the block announces objects. An item made of strings alone is
    // complete without it.
    if (block->hasObject || block->hasObjectList) {
        std::optional<std::vector<std::unique_ptr<CFolioObj>>> read =
            LoadObjectList(data->data(QLatin1String(transfer_format::kObjects)));
        // Objects the block promises but that cannot be read: no item at all.
        if (!read || read->empty())
            return nullptr;
        objects = std::move(*read);
    }
    const int kind = static_cast<int>(block->kind);
    // A missing header does not refuse the item; it only gets the default rectangle and type.
    return std::make_unique<CReceivedTransferData>(kind, CTransferHeader::FromData(data), std::move(*block),
                                                   std::move(objects));
}

// Looks at the block alone and loads no objects, which keeps it cheap. A result other than 0 is
// therefore no promise that CreateTransferData will succeed.
int ClassifyDataObject(const QMimeData* data)
{
    if (!IsFolioDataObject(data))
        return 0;
    const std::optional<STransferBlock> block =
        STransferBlock::Parse(data->data(QLatin1String(transfer_format::kItem)));
    if (!block)
        return 0;
    // Kinds 1 and 3 count as the same because ExtractGalleryPicture turns either into a single
    // object.
    if (block->kind == 1 || block->kind == 3)
        return 1;
    return block->kind == 2 ? 2 : 0;
}

namespace services {
// The service slot may be empty, so ExtractGalleryPicture tests it before use.
IMPLEMENT_SERVICE(PackedPictures, InstallPackedPictures, IPackedPictures)
} // namespace services

void services::InstallSelectionTransfer()
{
    transfer_services::InstallSelectionTransferMaker(&g_selectionMaker);
}

void services::UninstallSelectionTransfer()
{
    transfer_services::InstallSelectionTransferMaker(nullptr);
}

// Kind 1 supplies its object and kind 3 a picture file named by its first string; other kinds give
// null. The item's properties, hue and white transparency are then applied to the new object.
std::unique_ptr<CFolioObj> ExtractGalleryPicture(CTransferData& item)
{
    std::unique_ptr<CFolioObj> object;
    if (item.GetKind() == 1) {
        object = item.GetObject();
    } else if (item.GetKind() == 3) {
        QString path = item.GetFirstString();
        QString extracted;
        // Only a path that is not on disk is looked up among the packed pictures. If nothing is
        // extracted, the original path still goes to the loader.
        if (!QFile::exists(path) && services::PackedPictures())
            extracted = services::PackedPictures()->Extract(path);
        // The insertion's own reader: an animated GIF arrives as an animation, the stored
        // path is found in any letter case, and a file that cannot be had is reported.
        const CContentProps props = item.GetContentProps() ? *item.GetContentProps() : CContentProps();
        object = LoadGraphicFromFile(props, item.GetRect(), extracted.isEmpty() ? path : extracted);
        // The extracted copy is removed only after the loader has read it, whether or not loading
        // worked.
        if (!extracted.isEmpty())
            QFile::remove(extracted);
    }
    if (!object)
        return nullptr;
    if (item.GetContentProps())
        object->SetContentProps(*item.GetContentProps());
    // The extra value serves as the hue here, and 0 means the colours stay as they are.
    if (item.GetExtra() != 0)
        object->ChangeHue(static_cast<int>(item.GetExtra()));
    // Only an object still in mode 0 is given white as its transparent colour; one that already
    // has a transparency mode keeps its own.
    if (object->GetTransparencyMode() == 0 && item.GetContentProps() &&
        item.GetContentProps()->HasBehavior(CContentProps::kBehaviorTransparentWhite)) {
        object->SetTransparencyMode(1);
        object->SetTransparentColor(RGB(255, 255, 255));
    }
    return object;
}

// Kind 2 gives its whole list and kinds 1 and 3 one object. For other kinds, or a picture that
// cannot be loaded, the vector is empty, so callers test for that and not for null.
std::vector<std::unique_ptr<CFolioObj>> GetTransferObjects(CTransferData& item)
{
    if (item.GetKind() == 2)
        return item.GetObjectList();
    std::vector<std::unique_ptr<CFolioObj>> objects;
    if (std::unique_ptr<CFolioObj> object = ExtractGalleryPicture(item))
        objects.push_back(std::move(object));
    return objects;
}
