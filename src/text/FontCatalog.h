// The font catalogue: the installed fonts text objects may use, each classified by how
// safe it is on the web and by its generic family; and the font spec, the short text in
// which a font choice travels between galleries, dropped items, the format toolbar and
// new text objects.
//
// Font spec, character by character: "0"; group + 1 ("1" to "4"); natural family ("0" to
// "5"); family in use ("0" to "5"); safety class ("0" to "2"); the face name from the
// sixth character on. Times New Roman, a serif font of the web-safe group, is
// "01111Times New Roman".
//
// The catalogue is built on first use from the system's fonts: Latin families that scale
// smoothly, without symbol fonts, without fontconfig's generic aliases ("Serif", "Sans
// Serif", "Monospace") and with faces under 32 characters; and the web fonts that
// have an installed stand-in with the same metrics (Times New Roman, Arial, Courier
// New and Helvetica: Liberation Serif, Sans, Mono and Sans). The generic family comes from
// the font's PANOSE classification; the web fonts of the list have theirs whatever the
// system says. Tests inject their own list.
#pragma once

#include "platform/ColorRef.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CFontEntry {
  public:
    enum Group { kWebSafe = 0, kReasonablySafe = 1, kCautionary = 2, kGraphicOnly = 3 };

    CFontEntry() = default;
    // Classifies a font by its face and the system's pitch-and-family byte.
    CFontEntry(const QString& face, BYTE pitchAndFamily);
    CFontEntry(int group, int naturalFamily, int familyInUse, int safetyClass, const QString& face);

    int GetGroup() const { return m_nGroup; }
    int GetNaturalFamily() const { return m_nNaturalFamily; }
    int GetFamilyInUse() const { return m_nFamilyInUse; }
    int GetSafetyClass() const { return m_nSafetyClass; }
    const QString& GetFace() const { return m_strFace; }
    // The list colour of the group (a group outside 0..2 gets group 3's).
    COLORREF GetGroupColor() const;
    // The family in use as a pitch-and-family byte (0x10 .. 0x50, else 0); pitch bits 0.
    // A web font of the list without a family in use has its listed family.
    BYTE GetPitchAndFamily() const;

    bool operator==(const CFontEntry&) const = default;

  private:
    int m_nGroup = kGraphicOnly;
    int m_nNaturalFamily = 0;
    int m_nFamilyInUse = 0;
    int m_nSafetyClass = 0;
    QString m_strFace;
};

// Generic family 0..5 from the high four bits of a pitch-and-family byte.
int FamilyFromPitchAndFamily(BYTE pitchAndFamily);
// "serif", "sans-serif", "monospace", "cursive", "fantasy" for 1..5, prefixed; only the
// prefix for family 0, and nothing for a family outside 0..5.
QString GetGenericFamilyName(int family, const QString& prefix = QString());
// Whether a face, written exactly as the font list writes it, is one of its web-safe
// fonts (Times New Roman, Arial, Courier New) or of its reasonably safe ones (Helvetica,
// Arial Black, Impact, Verdana).
bool IsWebSafeFont(const QString& face);
bool IsReasonablySafeFont(const QString& face);
// The generic family of a face: the given one, or for 0 the family the font list gives
// its web fonts (Times New Roman serif, Arial sans-serif, ...; face ignoring case), else 0.
// Whether text is HTML depends on this, never on which fonts are installed.
int ListedFamily(const QString& face, int family);
// The installed face with the same metrics that stands in for a web font ("Liberation
// Serif" for "Times New Roman"); empty for other faces.
QString StandInFace(const QString& face);
// The families the page view's engine asks for, in order: the face, then its stand-in.
QStringList EngineFamilies(const QString& face);
// The CSS font-family list of a face: the face, its stand-in, its generic family
// ("Times New Roman,Liberation Serif,serif"), so that a browser draws the face the page
// view draws. Empty when there is neither face nor family.
QString CssFamilyList(const QString& face, int family);

// One font as the system reports it.
struct CFontReport {
    QString face;
    BYTE pitchAndFamily = 0;
};

class CFontCatalog {
  public:
    // The program's catalogue, built from the system's fonts on first use.
    static CFontCatalog& Instance();
    // Replaces the program's catalogue by one of these fonts (tests); nullptr goes back to
    // the system's fonts at the next use.
    static void InstallFontList(const std::vector<CFontReport>* reports);
    // The system's fonts as the catalogue takes them (needs the GUI application).
    static std::vector<CFontReport> SystemFonts();
    // Reads the generic family of an installed family from its PANOSE classification.
    static BYTE PitchAndFamilyOf(const QString& family);

    // A catalogue of the reports, in order; the first report of a face wins. An empty
    // list gives a catalogue holding only a built-in Times New Roman.
    explicit CFontCatalog(const std::vector<CFontReport>& reports);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const CFontEntry* GetAt(int index) const;
    int GetDefaultIndex() const { return m_nDefault; }
    const CFontEntry& GetDefaultEntry() const { return *m_entries[static_cast<std::size_t>(m_nDefault)]; }
    // The first entry whose face equals the text ignoring case; nullptr when none.
    const CFontEntry* FindFontByFace(const QString& face) const;

  private:
    std::vector<std::unique_ptr<CFontEntry>> m_entries;
    int m_nDefault = 0;
};

// An entry from a font spec; missing or non-digit characters read as 0, values out of range
// take their fall-backs (group 3, families and class 0).
CFontEntry ParseFontSpec(const QString& spec);
// The catalogue's default entry (a null font spec).
CFontEntry ParseFontSpec();
QString FormatFontSpec(const CFontEntry& entry);
