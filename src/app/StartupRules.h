// The shell's rules that need no window: the command line, the display checks of start-up,
// the private ini ("Lattica.ini") and the CD's "LA.INI", the document templates, the main
// window's stored rectangle, the Help menu's redirect links and page names.
#pragma once

#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The command line as the program reads it. Only an argument that starts with "-" is a
// switch, so an absolute path ("/home/x/a.lsf") is always a file name; a relative file
// name counts from the folder the program was started in.
class CCommandLineInfo {
  public:
    enum ShellCommand {
        FileNew = 0,
        FileOpen = 1,
        FilePrint = 2,
        FilePrintTo = 3,
        FileDDE = 4,
        FileNothing = 5
    };

    // args without the program's own name.
    void ParseCommandLine(const QStringList& args, const QString& startFolder);

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;
    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;

  private:
    void ParseParam(const QString& param, bool isSwitch, const QString& startFolder);
    int m_nPrintToArgs = 0; // -pt takes printer, driver and port after the file
};

namespace startup {

// The string-table text of the id, or the fallback when the table has none.
QString TextOr(UINT id, const char* fallback);

// The string ids of the display warnings start-up shows, in order: 201 for a display of
// 8 bits per pixel or fewer, 202 for a screen smaller than 800 x 600.
constexpr UINT kColorWarning = 201;
constexpr UINT kSizeWarning = 202;
std::vector<UINT> DisplayWarnings(int bitsPerPixel, int screenWidth, int screenHeight);

// [Debug] menu of the private ini (default 0): the Debug menus stay only when it is not 0.
bool KeepDebugMenu();

// The tutorial's path on the CD from "LA.INI" of the program folder ([CDROM] "Tutorial"):
// the stored value loses its first six characters (the drive part the installer wrote);
// without the key the default "Tutorial\Tutorial.exe" is used whole.
QString TutorialPathOnCd(const QString& laIniPath);
// The CD path and the tutorial path, with one separator between them.
QString JoinCdPath(const QString& cdPath, const QString& tutorialPath);

// The host the Help menu's links go to ([Web] "RedirectHost" of the private ini); empty
// when none is set, and then the links are greyed.
QString RedirectHost();
// The address of a redirect link: the host's "/web/redirect" with the target and the
// product number 70824.
QString RedirectUrl(const QString& host, const QString& target);

// Whether a stored main-window rectangle may be used on a screen of that size: a positive
// width and height, and both its top-left and bottom-right corners on the screen (the
// screen's right and bottom edges lie outside it).
bool IsFrameRectUsable(const CRect& rect, CSize screen);

// A page name none of the titles has (compared without regard to case): the base (string
// 119 "Page" when empty) itself first when number is 0, then "base number" with the
// number counting up. Nothing when 1000 tries found no free name.
std::optional<QString> MakePageName(const QStringList& titles, int number, QString base = QString());
constexpr int kMaxPageNameTries = 1000;
// The base of the name a page made from a template gets: the template's file name without
// its extensions, in lower case with the first letter a capital.
QString TemplatePageBase(const QString& documentTitle);

} // namespace startup

// The document kinds the shell opens windows for, by menu and file extension.
struct SDocTemplate {
    UINT resourceId; // also the menu its windows show
    const char* extension;
    const char* filterName;
};

namespace doc_templates {

constexpr UINT kPageTemplate = 129;
constexpr UINT kPreviewTemplate = 131;
constexpr UINT kSiteTemplate = 172;

// The three templates in the order they were registered: page, preview, site.
const std::vector<SDocTemplate>& Templates();
// The template of a file by its extension (any letter case); nullptr when none.
const SDocTemplate* FindByExtension(const QString& path);
// The template of that resource id (one of the three above).
const SDocTemplate& Template(UINT resourceId);
// The site file dialogs' filter: ".lsf" in any letter case.
QString SiteFileFilter();
// A template's file dialog filter, its extension in any letter case:
// "Page Wizard (*.[pP][gG][vV])".
QString FileFilter(const SDocTemplate& kind);
// The filters of every template that has files, in template order (page, site).
QStringList AllFileFilters();
// The name with ".lsf" appended unless it ends in it (in any letter case).
QString WithSiteExtension(const QString& path);

} // namespace doc_templates
