/*
 * Builds the ordered list of fonts offered for text and converts a font between its entry, its
 * spec string, its CSS family list and its pitch-and-family byte. Installed families, or reports
 * supplied through InstallFontList, go into the CFontCatalog constructor, which filters,
 * classifies and sorts them. A small table of web fonts drives the classification and supplies
 * missing families and substitute faces. One catalogue is shared by the whole program: it is built
 * at the first Instance call and kept until InstallFontList replaces or drops it.
 */
#include "text/FontCatalog.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <algorithm>
#include <optional>

namespace {

// Tested with >= in both filters, so the longest accepted face has 31 characters.
constexpr int kMaxFaceLength = 32;
// Where the PANOSE bytes lie in the OS/2 table, and which of them are read.
constexpr int kPanoseOffset = 32;
constexpr int kPanoseFamilyType = 0;
constexpr int kPanoseSerifStyle = 1;
constexpr int kPanoseProportion = 3;
constexpr BYTE kPanoseScript = 3;
constexpr BYTE kPanoseDecorative = 4;
constexpr BYTE kPanoseMonospaced = 9;
constexpr BYTE kFixedPitch = 1;
constexpr BYTE kVariablePitch = 2;

// Generic names rather than real faces; SystemFonts leaves them out.
const char* const kAliases[] = {"Serif", "Sans Serif", "Monospace", "Sans", "Mono"};

// The web fonts of the font list: their group, their generic family, and the installed
// face with the same metrics that stands in for them here (none for a font without one).
struct WebFont {
    const char* face;
    CFontEntry::Group group;
    // Numbered as in GetGenericFamilyName: 1 serif, 2 sans-serif, 3 monospace.
    int family;
    const char* standIn;
};
constexpr WebFont kWebFonts[] = {{"Times New Roman", CFontEntry::kWebSafe, 1, "Liberation Serif"},
                                 {"Arial", CFontEntry::kWebSafe, 2, "Liberation Sans"},
                                 {"Courier New", CFontEntry::kWebSafe, 3, "Liberation Mono"},
                                 {"Helvetica", CFontEntry::kReasonablySafe, 2, "Liberation Sans"},
                                 {"Arial Black", CFontEntry::kReasonablySafe, 2, nullptr},
                                 {"Impact", CFontEntry::kReasonablySafe, 2, nullptr},
                                 {"Verdana", CFontEntry::kReasonablySafe, 2, nullptr}};

// The web font of a face, ignoring case unless the case must match.
const WebFont* FindWebFont(const QString& face, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    for (const WebFont& w : kWebFonts)
        if (face.compare(QLatin1String(w.face), cs) == 0)
            return &w;
    return nullptr;
}

// Whether the face is, written exactly so, one of the web fonts of the group.
bool IsWebFontOfGroup(const QString& face, CFontEntry::Group group)
{
    const WebFont* w = FindWebFont(face, Qt::CaseSensitive);
    return w && w->group == group;
}

// Holds the shared catalogue; null means that the next Instance call has to build one.
std::unique_ptr<CFontCatalog>& Program()
{
    static std::unique_ptr<CFontCatalog> catalog;
    return catalog;
}

// A missing character or a non-digit counts as 0, so a short or damaged spec still parses and each
// field falls back to its own default.
int Digit(const QString& spec, int at)
{
    if (at >= spec.size())
        return 0;
    const QChar c = spec[at];
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------

int FamilyFromPitchAndFamily(BYTE pitchAndFamily)
{
    // The high four bits carry the family and the low ones the pitch: 0x22 gives 2, while 0x60 is
    // beyond the known families and gives 0.
    const int high = pitchAndFamily & 0xF0;
    return high >= 0x10 && high <= 0x50 ? high >> 4 : 0;
}

QString GetGenericFamilyName(int family, const QString& prefix)
{
    static const char* const names[] = {"", "serif", "sans-serif", "monospace", "cursive", "fantasy"};
    // Out of range, the result is empty even when a prefix was given; family 0 returns the prefix
    // alone.
    if (family < 0 || family > 5)
        return QString();
    return prefix + QLatin1String(names[family]);
}

bool IsWebSafeFont(const QString& face)
{
    return IsWebFontOfGroup(face, CFontEntry::kWebSafe);
}

bool IsReasonablySafeFont(const QString& face)
{
    return IsWebFontOfGroup(face, CFontEntry::kReasonablySafe);
}

int ListedFamily(const QString& face, int family)
{
    // A known family wins; the web font table only fills in a missing one, ignoring case.
    if (family != 0)
        return family;
    const WebFont* w = FindWebFont(face);
    return w ? w->family : 0;
}

QString StandInFace(const QString& face)
{
    const WebFont* w = FindWebFont(face);
    return w && w->standIn ? QLatin1String(w->standIn) : QString();
}

QStringList EngineFamilies(const QString& face)
{
    QStringList families{face};
    const QString standIn = StandInFace(face);
    if (!standIn.isEmpty())
        families << standIn;
    return families;
}

QString CssFamilyList(const QString& face, int family)
{
    // Arial with family 0 becomes family 2 here, and the result is "Arial,Liberation
    // Sans,sans-serif". An empty face with family 0 gives an empty list.
    family = ListedFamily(face, family);
    QStringList names;
    if (!face.isEmpty())
        names << EngineFamilies(face);
    if (family >= 1 && family <= 5)
        names << GetGenericFamilyName(family);
    return names.join(u',');
}

CFontEntry::CFontEntry(const QString& face, BYTE pitchAndFamily) : m_strFace(face)
{
    // Must be set before the group below, which tests the natural family.
    m_nNaturalFamily = m_nFamilyInUse = ListedFamily(face, FamilyFromPitchAndFamily(pitchAndFamily));
    // The group needs the exact spelling, unlike the family lookup. "arial" with no family in its
    // byte still gets family 2, but matches neither web group and so becomes kCautionary.
    m_nGroup = IsWebSafeFont(face)          ? kWebSafe
               : IsReasonablySafeFont(face) ? kReasonablySafe
               : m_nNaturalFamily != 0      ? kCautionary
                                            : kGraphicOnly;
    m_nSafetyClass = m_nGroup <= kReasonablySafe ? 1 : 2;
}

// Stores the values as given, without deriving or checking them; ParseFontSpec limits them
// beforehand.
CFontEntry::CFontEntry(int group, int naturalFamily, int familyInUse, int safetyClass, const QString& face)
    : m_nGroup(group), m_nNaturalFamily(naturalFamily), m_nFamilyInUse(familyInUse),
      m_nSafetyClass(safetyClass), m_strFace(face)
{
}

COLORREF CFontEntry::GetGroupColor() const
{
    switch (m_nGroup) {
    case kWebSafe:
        return RGB(0, 0, 0);
    case kReasonablySafe:
        return RGB(0, 0, 128);
    case kCautionary:
        return RGB(192, 128, 0);
    default:
        return RGB(128, 0, 0);
    }
}

BYTE CFontEntry::GetPitchAndFamily() const
{
    // A face of the font list carries its family even from a font spec without one.
    const int family = ListedFamily(m_strFace, m_nFamilyInUse);
    // The pitch bits stay zero: family 3 gives 0x30.
    return family >= 1 && family <= 5 ? BYTE(family << 4) : 0;
}

// ---------------------------------------------------------------------------------------

CFontEntry ParseFontSpec(const QString& spec)
{
    // The character at position 0 is ignored and the group is stored one higher than its value.
    // "01221Arial" reads as group 0, natural family 2, family in use 2, safety class 1 and face
    // "Arial". A group digit of 0 or above 4 falls back to kGraphicOnly.
    int group = Digit(spec, 1) - 1;
    if (group < 0 || group > 3)
        group = CFontEntry::kGraphicOnly;
    int natural = Digit(spec, 2);
    if (natural > 5)
        natural = 0;
    int inUse = Digit(spec, 3);
    if (inUse > 5)
        inUse = 0;
    int safety = Digit(spec, 4);
    if (safety > 2)
        safety = 0;
    return CFontEntry(group, natural, inUse, safety, spec.mid(5));
}

CFontEntry ParseFontSpec()
{
    return CFontCatalog::Instance().GetDefaultEntry();
}

QString FormatFontSpec(const CFontEntry& entry)
{
    // Each field must remain a single digit, since ParseFontSpec reads by position. The face is
    // added after the substitutions, so a percent sign in it is never taken for a placeholder.
    return QStringLiteral("0%1%2%3%4")
               .arg(entry.GetGroup() + 1)
               .arg(entry.GetNaturalFamily())
               .arg(entry.GetFamilyInUse())
               .arg(entry.GetSafetyClass()) +
           entry.GetFace();
}

// ---------------------------------------------------------------------------------------

CFontCatalog& CFontCatalog::Instance()
{
    std::unique_ptr<CFontCatalog>& catalog = Program();
    // A first call made before the GUI application exists finds no system fonts, and the resulting
    // catalogue with its one fallback entry stays until InstallFontList is called.
    if (!catalog)
        catalog = std::make_unique<CFontCatalog>(SystemFonts());
    return *catalog;
}

void CFontCatalog::InstallFontList(const std::vector<CFontReport>* reports)
{
    // Destroys the previous catalogue, so references and entry pointers obtained from it become
    // invalid. A null argument makes the next Instance call read the system fonts again.
    Program() = reports ? std::make_unique<CFontCatalog>(*reports) : nullptr;
}

BYTE CFontCatalog::PitchAndFamilyOf(const QString& family)
{
    QFont font(family);
    font.setPixelSize(16);
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    const BYTE pitch = QFontDatabase::isFixedPitch(family) ? kFixedPitch : kVariablePitch;
    // The ten PANOSE bytes must all be present; otherwise only the pitch is known and the family
    // stays 0.
    if (os2.size() < kPanoseOffset + 10)
        return pitch;
    auto panose = [&](int i) { return static_cast<BYTE>(os2[kPanoseOffset + i]); };
    int generic = 0;
    // The order matters. Script and decorative faces are settled first, because the later PANOSE
    // bytes have other meanings for them. Monospaced comes before the serif test, so a fixed-pitch
    // face with serif style 2 gets family 3 and the byte 0x31.
    if (panose(kPanoseFamilyType) == kPanoseScript)
        generic = 4;
    else if (panose(kPanoseFamilyType) == kPanoseDecorative)
        generic = 5;
    else if (panose(kPanoseProportion) == kPanoseMonospaced)
        generic = 3;
    else if (panose(kPanoseSerifStyle) >= 2 && panose(kPanoseSerifStyle) <= 10)
        generic = 1;
    else if (panose(kPanoseSerifStyle) >= 11 && panose(kPanoseSerifStyle) <= 15)
        generic = 2;
    return BYTE(generic << 4 | pitch);
}

std::vector<CFontReport> CFontCatalog::SystemFonts()
{
    std::vector<CFontReport> reports;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return reports; // no font database without the GUI application
    const QStringList symbols = QFontDatabase::families(QFontDatabase::Symbol);
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
        // Qt puts the foundry in square brackets when several foundries share a family name; such
        // names are not plain faces and are skipped.
        if (family.size() >= kMaxFaceLength || family.contains(u'[') || symbols.contains(family) ||
            QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isSmoothlyScalable(family))
            continue;
        if (std::any_of(std::begin(kAliases), std::end(kAliases),
                        [&](const char* alias) { return family == QLatin1String(alias); }))
            continue;
        reports.push_back({family, PitchAndFamilyOf(family)});
    }
    // A web font without a face of its name is offered when the face that stands in for it
    // is installed: the page view draws it in that face, as the browser does.
    for (const WebFont& w : kWebFonts) {
        const QString face = QLatin1String(w.face);
        if (!w.standIn ||
            std::any_of(reports.begin(), reports.end(), [&](const CFontReport& r) { return r.face == face; }))
            continue;
        const QString standIn = QLatin1String(w.standIn);
        if (QFontDatabase::hasFamily(standIn))
            reports.push_back(
                {face, BYTE(w.family << 4 |
                            (QFontDatabase::isFixedPitch(standIn) ? kFixedPitch : kVariablePitch))});
    }
    return reports;
}

CFontCatalog::CFontCatalog(const std::vector<CFontReport>& reports)
{
    std::vector<QString> seen;
    for (const CFontReport& r : reports) {
        // For a repeated face the first report wins. The comparison is case-sensitive, so
        // spellings that differ only in case both remain.
        if (r.face.isEmpty() || r.face.size() >= kMaxFaceLength ||
            std::find(seen.begin(), seen.end(), r.face) != seen.end())
            continue;
        seen.push_back(r.face);
        auto entry = std::make_unique<CFontEntry>(r.face, r.pitchAndFamily);
        // Finds the first entry that belongs after the new one, which keeps the list sorted by
        // group and then by face at every insertion.
        const auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) {
            return e->GetGroup() > entry->GetGroup() ||
                   (e->GetGroup() == entry->GetGroup() && e->GetFace() > entry->GetFace());
        });
        m_entries.insert(at, std::move(entry));
    }
    // Guarantees that the default index always refers to an entry. The byte 0x12 means family 1
    // with variable pitch.
    if (m_entries.empty()) {
        // Text needs a font even where none passes the rules.
        m_entries.push_back(std::make_unique<CFontEntry>(QStringLiteral("Times New Roman"), BYTE(0x12)));
    }
    std::optional<int> times, arial;
    // Stops at the first entry of another group, which relies on the web-safe ones being sorted to
    // the front.
    for (int i = 0; i < GetCount() && m_entries[i]->GetGroup() == CFontEntry::kWebSafe; ++i) {
        if (!times && m_entries[i]->GetFace() == u"Times New Roman")
            times = i;
        if (!arial && m_entries[i]->GetFace() == u"Arial")
            arial = i;
    }
    // Times New Roman is preferred, then Arial, then whatever is first in the list.
    m_nDefault = times.value_or(arial.value_or(0));
}

const CFontEntry* CFontCatalog::GetAt(int index) const
{
    // The entry still belongs to the catalogue; an index outside the list gives null.
    return index >= 0 && index < GetCount() ? m_entries[static_cast<std::size_t>(index)].get() : nullptr;
}

const CFontEntry* CFontCatalog::FindFontByFace(const QString& face) const
{
    // Where faces differ only in case, the first in list order is returned.
    for (const auto& e : m_entries)
        if (e->GetFace().compare(face, Qt::CaseInsensitive) == 0)
            return e.get();
    return nullptr;
}
