/*
 * Keeps registry-like keys and typed values in ini files through QSettings. A key is a list of
 * files plus a path; reads go through the files in order and the first that has the name decides,
 * while writes and deletions go to the writable file. Paths are resolved against the files at the
 * time of each call, without regard to case, so a key object holds no values of its own. Values
 * pass through Encode on the way to a file and Decode on the way back. The profile calls are thin
 * wrappers that open or create a section's key and use it once.
 */
#include "platform/Profile.h"

#include "platform/Codec1252.h"
#include "platform/Paths.h"
#include "platform/ServiceSlot.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

// Debug and info messages of this category are off by default; the save warning in Sync gets
// through.
Q_LOGGING_CATEGORY(lcProfile, "lattica.profile", QtWarningMsg)

namespace {

// Encode writes these tags and Decode recognises them. They are part of the file format: with a
// changed tag, values already stored would read back as plain strings.
const QString kDwordTag = QStringLiteral("dword:");
const QString kStringTag = QStringLiteral("sz:");
const QString kBinaryTag = QStringLiteral("hex:");

// A key path ("\" or "/" separated) as a QSettings group: "/" separated, no empty parts.
QString ToGroupPath(const QString& path)
{
    // For example "\Tip\\Sub/" becomes "Tip/Sub", and a path of separators alone becomes empty,
    // which stands for the root.
    QString p = path;
    p.replace(u'\\', u'/');
    return p.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// An empty part stands for the root, so joining it must not leave a leading or trailing "/".
QString JoinGroup(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + u'/' + b;
}

// Enters a group of the settings for the lifetime of the scope.
class GroupScope {
  public:
    // Remembers whether a group was entered, so that endGroup is called exactly when beginGroup
    // was. An empty group leaves the settings at their root.
    GroupScope(QSettings& s, const QString& group) : s_(s), entered_(!group.isEmpty())
    {
        if (entered_)
            s_.beginGroup(group);
    }
    ~GroupScope()
    {
        if (entered_)
            s_.endGroup();
    }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

  private:
    QSettings& s_;
    bool entered_;
};

QStringList ChildGroups(QSettings& s, const QString& group)
{
    // The scope closes on return, which puts the long-lived QSettings back at its root; later
    // calls pass full paths and rely on that.
    GroupScope scope(s, group);
    return s.childGroups();
}

QStringList ChildKeys(QSettings& s, const QString& group)
{
    GroupScope scope(s, group);
    return s.childKeys();
}

// The stored spelling of a name: the exact one, else the first that differs only in case.
QString FindName(const QStringList& names, const QString& want)
{
    // The exact spelling wins even when another case variant comes earlier in the list. An empty
    // result means no match.
    if (names.contains(want))
        return want;
    for (const QString& n : names)
        if (n.compare(want, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// The stored path of a group, each part matched without regard to case.
std::optional<QString> ResolveGroup(QSettings& s, const QString& group)
{
    // Walks down from the root one part at a time, listing the groups at each level. An empty path
    // gives an empty string, the root, which counts as found; nullopt means that some part is
    // missing.
    QString current;
    for (const QString& part : group.split(u'/', Qt::SkipEmptyParts)) {
        const QString name = FindName(ChildGroups(s, current), part);
        if (name.isEmpty())
            return std::nullopt;
        current = JoinGroup(current, name);
    }
    return current;
}

// The path to write a group at: the stored spelling of the parts that exist, the rest
// as asked.
QString ResolveGroupForWrite(QSettings& s, const QString& group)
{
    QString current;
    // Once one part is missing nothing below it can exist, so the lookups stop. With "Tip" in the
    // file, "tip/New/Sub" gives "Tip/New/Sub".
    bool exists = true;
    for (const QString& part : group.split(u'/', Qt::SkipEmptyParts)) {
        QString name;
        if (exists) {
            name = FindName(ChildGroups(s, current), part);
            exists = !name.isEmpty();
        }
        current = JoinGroup(current, exists ? name : part);
    }
    return current;
}

// Writes go through a fresh QSettings of the same file: it shares the in-memory data
// with the long-lived reader, and its status tells about this save only (the status of
// a QSettings object keeps the first error it ever met).
bool Sync(QSettings& s)
{
    // The status is only meaningful after sync, which does the actual writing; setValue and remove
    // just change memory.
    s.sync();
    if (s.status() != QSettings::NoError) {
        qCWarning(lcProfile) << "cannot save" << s.fileName() << "status" << s.status();
        return false;
    }
    return true;
}

QString Encode(const CRegValue& v)
{
    switch (v.type) {
    case RegType::Dword:
        // Eight digits, padded with zeros: 300 is stored as "dword:0000012c".
        return kDwordTag + QStringLiteral("%1").arg(v.AsDword().value_or(0), 8, 16, QLatin1Char('0'));
    case RegType::String:
        return kStringTag + v.text;
    case RegType::Binary:
        // Two digits for each byte, so the bytes 01 FF become "hex:01ff".
        return kBinaryTag + QString::fromLatin1(v.bytes.toHex());
    case RegType::None:
        break;
    }
    return {};
}

// True for empty text, so "hex:" alone is a valid empty binary value; the DWORD branch of Decode
// tests for empty digits itself.
bool IsHexDigits(QStringView s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

// Turns stored text back into a typed value; nullopt means that a tag was recognised but the
// digits after it are malformed.
std::optional<CRegValue> Decode(const QVariant& stored)
{
    // QSettings has its own notation for byte arrays and returns such an entry as a QByteArray,
    // which needs no tag.
    if (stored.typeId() == QMetaType::QByteArray)
        return CRegValue::Binary(stored.toByteArray());
    // An unquoted comma in a hand-written file makes QSettings split the text.
    const QString s = stored.typeId() == QMetaType::QStringList
                          ? stored.toStringList().join(QStringLiteral(", "))
                          : stored.toString();
    if (s.startsWith(kDwordTag)) {
        const QStringView digits = QStringView(s).mid(kDwordTag.size());
        // The digits are checked first because toUInt would also accept forms such as a leading
        // sign. Shorter numbers are fine: "dword:2a" reads as 42. More than eight digits would not
        // fit 32 bits.
        if (digits.isEmpty() || digits.size() > 8 || !IsHexDigits(digits))
            return std::nullopt;
        bool ok = false;
        const uint value = digits.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return CRegValue::Dword(value);
    }
    if (s.startsWith(kStringTag))
        return CRegValue::String(s.mid(kStringTag.size()));
    if (s.startsWith(kBinaryTag)) {
        const QStringView digits = QStringView(s).mid(kBinaryTag.size());
        // fromHex skips characters that are not hex digits, so damaged text has to be refused
        // before it gets there. An odd count would leave half a byte.
        if (digits.size() % 2 != 0 || !IsHexDigits(digits))
            return std::nullopt;
        return CRegValue::Binary(QByteArray::fromHex(digits.toLatin1()));
    }
    return CRegValue::String(s);
}

void SetStatus(ProfileStatus* status, ProfileStatus value)
{
    if (status)
        *status = value;
}

// Set through Install and asked by App before it falls back to the default profile.
CServiceSlot<CProfile> g_installed;

} // namespace

// ---- CRegValue

CRegValue CRegValue::Dword(DWORD value)
{
    CRegValue v;
    v.type = RegType::Dword;
    v.bytes.resize(4);
    // Lowest byte first: 300 (0x12C) becomes 2C 01 00 00. AsDword reads the bytes in the same
    // order.
    for (int i = 0; i < 4; ++i)
        v.bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return v;
}

CRegValue CRegValue::String(const QString& text)
{
    CRegValue v;
    v.type = RegType::String;
    v.text = text;
    v.bytes = codec1252::Encode(text);
    // The zero is counted in the size, so "AB" has three bytes. Saving uses the text field, so
    // characters outside the code page are not lost in the file.
    v.bytes.append('\0');
    return v;
}

CRegValue CRegValue::Binary(const QByteArray& data)
{
    CRegValue v;
    v.type = RegType::Binary;
    v.bytes = data;
    return v;
}

std::optional<DWORD> CRegValue::AsDword() const
{
    if (type != RegType::Dword || bytes.size() != 4)
        return std::nullopt;
    DWORD value = 0;
    // The cast to BYTE comes first because char may be signed: 0xFF would otherwise widen to
    // 0xFFFFFFFF and overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<DWORD>(static_cast<BYTE>(bytes[i])) << (8 * i);
    return value;
}

// ---- CRegKey

CRegKey::CRegKey(std::vector<Layer> layers, QString path, bool created)
    : layers_(std::move(layers)), path_(std::move(path)), created_(created)
{
}

QString CRegKey::Path() const
{
    // Works on a copy, since replace changes its string in place and path_ has to stay "/"
    // separated for the lookups.
    QString p = path_;
    return p.replace(u'/', u'\\');
}

bool CRegKey::IsOpen() const
{
    // A default-made key has no files and is closed. A root or created key is open without a look
    // at the files. Any other key is looked up again on each call, so one that was deleted after
    // it was opened reports closed.
    if (layers_.empty())
        return false;
    if (created_ || path_.isEmpty())
        return true;
    for (const Layer& l : layers_)
        if (ResolveGroup(*l.settings, path_))
            return true;
    return false;
}

// The list function chooses between sub-keys and values. Since the files are taken in layer order,
// the first spelling stays: "Alpha" in the user's file hides "alpha" in the program's. A file
// without the key adds nothing.
QStringList CRegKey::MergedNames(QStringList (*list)(QSettings&, const QString&)) const
{
    QStringList names;
    for (const Layer& l : layers_) {
        const auto group = ResolveGroup(*l.settings, path_);
        if (!group)
            continue;
        for (const QString& n : list(*l.settings, *group))
            if (!names.contains(n, Qt::CaseInsensitive))
                names.append(n);
    }
    return names;
}

QStringList CRegKey::SubKeyNames() const
{
    return MergedNames(ChildGroups);
}

std::optional<QString> CRegKey::StoredPath(const QString& path) const
{
    // The spelling of the first file that has the key, so that all files agree on it.
    for (const Layer& l : layers_)
        if (auto group = ResolveGroup(*l.settings, path))
            return group;
    return std::nullopt;
}

CRegKey CRegKey::OpenSubKey(const QString& path) const
{
    if (layers_.empty())
        return {};
    // An empty path resolves to this key itself. The new key takes over the whole layer list, even
    // when just one of the files has the group.
    const auto stored = StoredPath(JoinGroup(path_, ToGroupPath(path)));
    if (!stored)
        return {};
    return CRegKey(layers_, *stored, false);
}

// Nothing is written here: an ini file gets the group with the first SetValue. The key is marked
// as created so that it counts as open until then.
CRegKey CRegKey::CreateSubKey(const QString& path) const
{
    bool writable = false;
    for (const Layer& l : layers_)
        writable = writable || l.writable;
    if (!writable)
        return {};
    const QString wanted = JoinGroup(path_, ToGroupPath(path));
    // An existing key keeps its stored spelling; a new one takes the spelling that was asked for.
    return CRegKey(layers_, StoredPath(wanted).value_or(wanted), true);
}

QStringList CRegKey::ValueNames() const
{
    return MergedNames(ChildKeys);
}

std::optional<CRegValue> CRegKey::QueryValue(const QString& name) const
{
    for (const Layer& l : layers_) {
        const auto group = ResolveGroup(*l.settings, path_);
        if (!group)
            continue;
        const QString stored = FindName(ChildKeys(*l.settings, *group), name);
        if (stored.isEmpty())
            continue;
        // The first file with the name settles the result. If its text is damaged the answer is
        // nothing, and the layers below are not tried.
        return Decode(l.settings->value(JoinGroup(*group, stored)));
    }
    return std::nullopt;
}

std::optional<DWORD> CRegKey::QueryDword(const QString& name, ProfileStatus* status) const
{
    const auto v = QueryValue(name);
    // Text that Decode refuses ends up here too, so a damaged value is reported as Missing, not as
    // WrongType.
    if (!v) {
        SetStatus(status, ProfileStatus::Missing);
        return std::nullopt;
    }
    const auto d = v->AsDword();
    SetStatus(status, d ? ProfileStatus::Ok : ProfileStatus::WrongType);
    return d;
}

namespace {

// The value when it is of the asked type; status tells what was found.
std::optional<CRegValue> OfType(std::optional<CRegValue> value, RegType type, ProfileStatus* status)
{
    if (!value) {
        SetStatus(status, ProfileStatus::Missing);
        return std::nullopt;
    }
    if (value->type != type) {
        SetStatus(status, ProfileStatus::WrongType);
        return std::nullopt;
    }
    SetStatus(status, ProfileStatus::Ok);
    return value;
}

} // namespace

std::optional<QString> CRegKey::QueryString(const QString& name, ProfileStatus* status) const
{
    const auto v = OfType(QueryValue(name), RegType::String, status);
    // Returns the text, not the bytes, so there is no terminating zero and no loss to the code
    // page.
    return v ? std::optional<QString>(v->text) : std::nullopt;
}

std::optional<QByteArray> CRegKey::QueryBinary(const QString& name, ProfileStatus* status) const
{
    const auto v = OfType(QueryValue(name), RegType::Binary, status);
    return v ? std::optional<QByteArray>(v->bytes) : std::nullopt;
}

// Saves into the first writable layer and stops there. The result is that of the save, so true
// means that the file was written.
bool CRegKey::SetValue(const QString& name, const CRegValue& value) const
{
    // Separators in a value name would make QSettings store a sub-key instead.
    if (value.type == RegType::None || name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
        return false;
    for (const Layer& l : layers_) {
        if (!l.writable)
            continue;
        QSettings s(l.settings->fileName(), QSettings::IniFormat);
        // Resolved in the file being written, because path_ may carry the spelling of another
        // layer.
        const QString group = ResolveGroupForWrite(s, path_);
        // Reusing the stored spelling replaces the old value; writing "count" beside "Count" would
        // otherwise leave two entries that differ only in case.
        QString stored = FindName(ChildKeys(s, group), name);
        if (stored.isEmpty())
            stored = name;
        s.setValue(JoinGroup(group, stored), Encode(value));
        return Sync(s);
    }
    return false;
}

// A value that is not there counts as deleted, and the file is then not saved. Read-only layers
// are left alone, so after a deletion a read may find the program's value of the same name.
bool CRegKey::DeleteValue(const QString& name) const
{
    for (const Layer& l : layers_) {
        if (!l.writable)
            continue;
        QSettings s(l.settings->fileName(), QSettings::IniFormat);
        const auto group = ResolveGroup(s, path_);
        if (!group)
            return true;
        const QString stored = FindName(ChildKeys(s, *group), name);
        if (stored.isEmpty())
            return true;
        s.remove(JoinGroup(*group, stored));
        return Sync(s);
    }
    return false;
}

bool CRegKey::DeleteKey() const
{
    for (const Layer& l : layers_) {
        if (!l.writable)
            continue;
        QSettings s(l.settings->fileName(), QSettings::IniFormat);
        const auto group = ResolveGroup(s, path_);
        if (!group)
            return true;
        // An empty path is the root key, which has no group name to remove, so the whole content
        // of the file goes.
        if (group->isEmpty())
            s.clear();
        else
            s.remove(*group);
        return Sync(s);
    }
    return false;
}

// ---- CProfile

CProfile::CProfile(const QString& userFolder, const QString& programFolder)
    : userFolder_(userFolder), programFolder_(programFolder)
{
    const QDir user(userFolder_);
    // The file need not exist yet; QSettings then starts out empty. Keys hold plain pointers to
    // these objects, which is why they must not outlive the profile.
    app_ = std::make_unique<QSettings>(user.filePath(QLatin1String(kAppProfileFile)), QSettings::IniFormat);
    packs_ =
        std::make_unique<QSettings>(user.filePath(QLatin1String(kContentPacksFile)), QSettings::IniFormat);
    if (!programFolder_.isEmpty())
        machinePacks_ = std::make_unique<QSettings>(
            QDir(programFolder_).filePath(QLatin1String(kContentPacksFile)), QSettings::IniFormat);
}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
CProfile::~CProfile() = default;

QString CProfile::DefaultUserFolder()
{
    const QString folder = paths::UserFolderPath(paths::UserFolder::Config);
    if (!folder.isEmpty())
        return folder;
    // The folder could not be made; writes there will fail and say so.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/HalvardMedia/Lattica 2.0");
}

CRegKey CProfile::AppKey() const
{
    // The empty path makes this the root key, which is open even before the file exists.
    return CRegKey({{app_.get(), true}}, QString(), false);
}

CRegKey CProfile::ContentPacksKey() const
{
    // The order sets the precedence: the user's file comes first, so its values hide those of the
    // program's file, which is added as not writable.
    std::vector<CRegKey::Layer> layers{{packs_.get(), true}};
    if (machinePacks_)
        layers.push_back({machinePacks_.get(), false});
    return CRegKey(std::move(layers), QString(), false);
}

int CProfile::GetProfileInt(const QString& section, const QString& entry, int defaultValue,
                            ProfileStatus* status) const
{
    // A missing section gives a closed key without layers; the query then finds nothing, sets
    // Missing and the default is returned.
    const auto v = AppKey().OpenSubKey(section).QueryDword(entry, status);
    return v ? static_cast<int>(*v) : defaultValue;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    // Negative numbers survive the round trip: -1 is stored as "dword:ffffffff" and GetProfileInt
    // casts it back to -1.
    return AppKey().CreateSubKey(section).SetValue(entry, CRegValue::Dword(static_cast<DWORD>(value)));
}

QString CProfile::GetProfileString(const QString& section, const QString& entry, const QString& defaultValue,
                                   ProfileStatus* status) const
{
    // The default stands in both for a missing entry and for one of another type; only the status
    // tells them apart.
    return AppKey().OpenSubKey(section).QueryString(entry, status).value_or(defaultValue);
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return AppKey().CreateSubKey(section).SetValue(entry, CRegValue::String(value));
}

std::optional<QByteArray> CProfile::GetProfileBinary(const QString& section, const QString& entry,
                                                     ProfileStatus* status) const
{
    return AppKey().OpenSubKey(section).QueryBinary(entry, status);
}

bool CProfile::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    return AppKey().CreateSubKey(section).SetValue(entry, CRegValue::Binary(value));
}

bool CProfile::RemoveProfileEntry(const QString& section, const QString& entry)
{
    const CRegKey key = AppKey().OpenSubKey(section);
    // A section that does not exist has nothing to remove, which counts as success. Without the
    // IsOpen test DeleteValue would return false, as a closed key has no writable layer.
    return !key.IsOpen() || key.DeleteValue(entry);
}

bool CProfile::RemoveProfileSection(const QString& section)
{
    // An empty name, or one of separators alone, would open the root key, and DeleteKey would then
    // clear the whole profile.
    if (ToGroupPath(section).isEmpty())
        return false;
    const CRegKey key = AppKey().OpenSubKey(section);
    return !key.IsOpen() || key.DeleteKey();
}

// ---- the application's profile

namespace profile_service {

CProfile& App()
{
    // The slot is asked on every call, so a newly installed profile takes effect at the next one;
    // a reference obtained earlier still points to the former profile.
    if (CProfile* installed = g_installed.Get())
        return *installed;
    // Built on the first call that finds nothing installed, and kept until the program ends. A
    // test that installs its own profile beforehand therefore never creates the user's config
    // folder through this line.
    static CProfile defaultProfile(CProfile::DefaultUserFolder(), paths::ProgramFolder());
    return defaultProfile;
}

IMPLEMENT_SERVICE_INSTALLER(g_installed, Install)

} // namespace profile_service
