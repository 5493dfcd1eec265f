/*
 * Makes the decisions of program start and of naming files and pages, mostly as plain functions
 * from inputs to a result. The command line is reduced to one shell command plus a file and
 * printer details. Other functions read the ini file or string table and supply a fallback where a
 * text is missing. The document templates are one static table, from which extension lookup and
 * file dialog filters are derived.
 */
#include "app/StartupRules.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

// The arguments must not include the program's own name, since the first one that is not a switch
// becomes the file. A lone "-" counts as a file name.
void CCommandLineInfo::ParseCommandLine(const QStringList& args, const QString& startFolder)
{
    for (const QString& arg : args) {
        const bool isSwitch = arg.startsWith(QLatin1Char('-')) && arg.size() > 1;
        ParseParam(isSwitch ? arg.mid(1) : arg, isSwitch, startFolder);
    }
    // Runs after all arguments, because a file may come before or after its switches. It also
    // precedes the embedding test, so "-Embedding a.lsf" ends as FileOpen, not FileNothing.
    if (m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
    if ((m_bRunEmbedded || m_bRunAutomated) && m_nShellCommand == FileNew)
        m_nShellCommand = FileNothing;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void CCommandLineInfo::ParseParam(const QString& param, bool isSwitch, const QString& startFolder)
{
    if (isSwitch) {
        if (param == QLatin1String("pt")) {
            m_nShellCommand = FilePrintTo;
        } else if (param == QLatin1String("p")) {
            m_nShellCommand = FilePrint;
        } else if (param == QLatin1String("dde")) {
            m_nShellCommand = FileDDE;
        } else if (param.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0) {
            m_bRunEmbedded = true;
        } else if (param.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
            m_bRunAutomated = true;
        }
        // Unknown switches end here without effect and are never taken for file names.
        return;
    }
    if (m_strFileName.isEmpty()) {
        // Relative names are resolved against startFolder: "x/../a.lsf" in "/home" gives
        // "/home/a.lsf".
        m_strFileName = QDir::cleanPath(QDir(startFolder).absoluteFilePath(param));
    } else if (m_nShellCommand == FilePrintTo) {
        // After "-pt a.lsf", the next three arguments are printer, driver and port, by position;
        // later ones are ignored. The switch must come before them, as the command is tested while
        // each argument is read.
        if (m_nPrintToArgs == 0)
            m_strPrinterName = param;
        else if (m_nPrintToArgs == 1)
            m_strDriverName = param;
        else if (m_nPrintToArgs == 2)
            m_strPortName = param;
        ++m_nPrintToArgs;
    }
}

namespace startup {

QString TextOr(UINT id, const char* fallback)
{
    QString text = LoadString(id);
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

std::vector<UINT> DisplayWarnings(int bitsPerPixel, int screenWidth, int screenHeight)
{
    std::vector<UINT> warnings;
    if (bitsPerPixel <= 8)
        warnings.push_back(kColorWarning);
    // One short side is enough: 1024 by 500 warns, 800 by 600 does not.
    if (screenWidth < 800 || screenHeight < 600)
        warnings.push_back(kSizeWarning);
    return warnings;
}

bool KeepDebugMenu()
{
    return CIniFile(paths::PrivateIniPath()).GetInt(QStringLiteral("Debug"), QStringLiteral("menu"), 0) != 0;
}

QString TutorialPathOnCd(const QString& laIniPath)
{
    const CIniFile ini(laIniPath);
    const std::optional<QString> value = ini.Value(QStringLiteral("CDROM"), QStringLiteral("Tutorial"));
    // Only a missing entry gets the default path.
    if (!value)
        return QStringLiteral("Tutorial\\Tutorial.exe");
    return value->mid(6);
}

QString JoinCdPath(const QString& cdPath, const QString& tutorialPath)
{
    const QString relative = paths::ToSlashes(tutorialPath);
    if (cdPath.isEmpty() || cdPath.endsWith(QLatin1Char('/')) || cdPath.endsWith(QLatin1Char('\\')))
        return cdPath + relative;
    return cdPath + QLatin1Char('/') + relative;
}

QString RedirectHost()
{
    return CIniFile(paths::PrivateIniPath())
        .GetString(QStringLiteral("Web"), QStringLiteral("RedirectHost"))
        .trimmed();
}

QString RedirectUrl(const QString& host, const QString& target)
{
    constexpr int kProductNumber = 70824;
    QString base = host;
    if (!base.contains(QStringLiteral("://")))
        base = QStringLiteral("https://") + base;
    // Trailing slashes go, so the path added below is joined by exactly one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/web/redirect?target_id=%1&prod_id=%2").arg(target).arg(kProductNumber);
}

bool IsFrameRectUsable(const CRect& rect, CSize screen)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    // Right and bottom must also lie below the screen size: on an 800 by 600 screen, a right edge
    // of 799 passes and 800 does not.
    const auto inside = [&](LONG x, LONG y) { return x >= 0 && y >= 0 && x < screen.cx && y < screen.cy; };
    return inside(rect.left, rect.top) && inside(rect.right, rect.bottom);
}

std::optional<QString> MakePageName(const QStringList& titles, int number, QString base)
{
    if (base.isEmpty())
        base = LoadString(119);
    if (base.isEmpty())
        base = QStringLiteral("Page");
    // Titles are compared case-folded, so "page 1" blocks "Page 1".
    QSet<QString> taken;
    for (const QString& title : titles)
        taken.insert(title.toCaseFolded());
    // Numbering without a number starts with the bare base, then counts from 1.
    bool bare = number == 0;
    if (bare)
        number = 1;
    // With "Page" and "page 1" taken and number 0, the tries are "Page", "Page 1", then "Page 2",
    // which is returned. The bare name uses up one try.
    for (int tries = 0; tries < kMaxPageNameTries; ++tries) {
        const QString candidate = bare ? base : QStringLiteral("%1 %2").arg(base).arg(number++);
        bare = false;
        if (!taken.contains(candidate.toCaseFolded()))
            return candidate;
    }
    return std::nullopt;
}

QString TemplatePageBase(const QString& documentTitle)
{
    // "My.Site.LSF" becomes "My.site": only the last extension is cut, and only the first letter
    // is upper case.
    QString base = QFileInfo(documentTitle).completeBaseName().toLower();
    if (!base.isEmpty())
        base[0] = base[0].toUpper();
    return base;
}

} // namespace startup

namespace doc_templates {

const std::vector<SDocTemplate>& Templates()
{
    static const std::vector<SDocTemplate> templates = {
        {kPageTemplate, ".pgv", "Page Wizard"},
        {kPreviewTemplate, "", ""},
        {kSiteTemplate, ".lsf", "Web Site"},
    };
    return templates;
}

const SDocTemplate* FindByExtension(const QString& path)
{
    for (const SDocTemplate& t : Templates()) {
        const QString extension = QString::fromLatin1(t.extension);
        // Every path ends with an empty string, so without the first test the preview template
        // would match anything.
        if (!extension.isEmpty() && path.endsWith(extension, Qt::CaseInsensitive))
            return &t;
    }
    return nullptr;
}

const SDocTemplate& Template(UINT resourceId)
{
    const std::vector<SDocTemplate>& templates = Templates();
    const auto it = std::find_if(templates.begin(), templates.end(),
                                 [resourceId](const SDocTemplate& t) { return t.resourceId == resourceId; });
    Q_ASSERT(it != templates.end());
    // Where Q_ASSERT is compiled out, an unknown id yields the first row, the page template.
    return it != templates.end() ? *it : templates.front();
}

QString SiteFileFilter()
{
    return FileFilter(Template(kSiteTemplate));
}

QString FileFilter(const SDocTemplate& kind)
{
    QString pattern = QStringLiteral("*");
    // Spells out both cases of each letter, so the pattern matches whatever the case: ".lsf" gives
    // "*.[lL][sS][fF]".
    for (const QChar c : QString::fromLatin1(kind.extension))
        pattern += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper()) : QString(c);
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kind.filterName), pattern);
}

QStringList AllFileFilters()
{
    QStringList filters;
    // The preview template has no extension and so no filter; the other two keep table order.
    for (const SDocTemplate& t : Templates())
        if (*t.extension)
            filters.append(FileFilter(t));
    return filters;
}

QString WithSiteExtension(const QString& path)
{
    // "a.LSF" stays as it is, while "a.txt" becomes "a.txt.lsf".
    if (path.endsWith(QLatin1String(".lsf"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".lsf");
}

} // namespace doc_templates
