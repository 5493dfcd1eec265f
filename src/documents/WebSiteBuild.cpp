// The site build: page file names, the build into a folder and its progress window.
//
// A built site's folder:
//
//     <page>.htm(l), <page>x.htm(l)   each page's HTML 3.2 and HTML 4.0 files ("index" for
//                                     the home page, see GetPageFileName)
//     <page>/                         each page's pictures and other media
//     SPACER.GIF                      the transparent 1 x 1 picture the layout tables use
//     (the player's classes)          only when a page has sound clips
#include "documents/WebSiteDoc.h"

#include "common/FileUtils.h"
#include "documents/FolioDoc.h"
#include "documents/SiteServices.h"
#include "objects/HTMLObject.h"
#include "platform/Exceptions.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/TempNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

using site_services::CInterfaceSoundsOff;
using site_services::CWaitCursor;

namespace {

constexpr UINT kIdsCancelling = 89;
constexpr UINT kIdsCreatingDirectory = 90;
constexpr UINT kIdsBuildError = 164;
constexpr UINT kIdsFolderError = 169;
constexpr UINT kIdsClassesError = 170;
constexpr UINT kIdsSpacerError = 176;
constexpr UINT kIdsResource = 250;
constexpr UINT kIdsSpacerFile = 251;
constexpr UINT kIdsPlayerFolder = 258;
constexpr UINT kIdsClassesFolder = 259;
constexpr UINT kIdsCancelled = 286;
constexpr UINT kIdsBuildingPage = 287;
constexpr UINT kIdsCopyingSupport = 296;
constexpr UINT kIdsPageUnreadable = 61712;
constexpr UINT kIdsCopyOutsideFiles = 61790;

constexpr int kShortNameLength = 14;
// A renamed page's name leaves room for the HTML 4.0 file's "x".
constexpr int kRenamedLength = kShortNameLength - 1;
const QString kHomeBase = QStringLiteral("index");

// The home page file of the last successful build.
QString g_previewStartPath;

// The HTML 4.0 file's form of a name: its 14th character "x", or "x" appended.
QString XForm(const QString& name)
{
    if (name.size() >= kShortNameLength)
        return name.left(kShortNameLength - 1) + QLatin1Char('x');
    return name + QLatin1Char('x');
}

// Whether `path` lies strictly inside `root`, both taken as they are on disk.
bool IsInside(const QString& path, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonicalPath.isEmpty())
        return false;
    return canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Copies a file over the target, put in place whole. False with the reason in `detail`: a
// full disk as such, else `failure`.
bool CopyFileReplacing(const QString& source, const QString& target, const QString& failure, QString& detail)
{
    QFile in(source);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    if (!in.isOpen() || in.error() != QFileDevice::NoError) {
        detail = failure;
        return false;
    }
    try {
        paths::CAtomicFile out(target);
        out.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        out.Commit();
    } catch (const CFileException& e) {
        detail = BuildFileError(e, failure);
        return false;
    }
    return true;
}

// The attached files of the page's fragments that lie outside the places they may come
// from and that the user has not allowed yet, by canonical path.
void CollectOutsideAttachedFiles(const CFolioDoc& page, const IPageSite& site, QStringList& found)
{
    for (const auto& object : page.GetObjectList()) {
        const auto* fragment = dynamic_cast<const CHTMLObject*>(object.get());
        if (!fragment)
            continue;
        for (const QString& stored : fragment->GetAttachedFiles()) {
            const CHTMLObject::CAttachedSource file = CHTMLObject::ResolveAttachedFile(stored);
            // A file that cannot be copied fails the build by its name anyway.
            if (file.error != 0 || site.MayCopyAttachedFile(file.canonical) || found.contains(file.canonical))
                continue;
            found.append(file.canonical);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Page file names

int CWebSiteDoc::GetHomePageIndex() const
{
    if (m_pages.empty())
        return -1;
    const int stored = m_strHomePage.isEmpty() ? -1 : FindPageByStorageName(m_strHomePage);
    return stored >= 0 ? stored : 0;
}

std::vector<QString> CWebSiteDoc::MakePageShortNames() const
{
    std::vector<QString> names;
    names.reserve(m_pages.size());
    QSet<QString> taken;
    const int home = GetHomePageIndex();
    for (int i = 0; i < GetPageCount(); ++i) {
        const bool isHome = i == home;
        const auto isTaken = [&](const QString& name) {
            const QString folded = name.toCaseFolded();
            return taken.contains(folded) || (!isHome && folded == kHomeBase);
        };
        const auto isFree = [&](const QString& name) { return !isTaken(name) && !isTaken(XForm(name)); };

        QString name = m_pages[static_cast<std::size_t>(i)]->m_strTitle;
        MakeShortFileName(name, kShortNameLength);
        if (!isFree(name)) {
            const QString base = name;
            for (int number = 2;; ++number) {
                const QString suffix = QLatin1Char('_') + QString::number(number);
                name = base.left(kRenamedLength - suffix.size()) + suffix;
                if (isFree(name))
                    break;
            }
        }
        taken.insert(name.toCaseFolded());
        taken.insert(XForm(name).toCaseFolded());
        names.push_back(name);
    }
    return names;
}

QString CWebSiteDoc::GetPageShortName(const QString& storageName) const
{
    const int index = storageName.isEmpty() ? -1 : FindPageByStorageName(storageName);
    if (index < 0)
        return QString();
    if (m_buildNames && static_cast<std::size_t>(index) < m_buildNames->size())
        return (*m_buildNames)[static_cast<std::size_t>(index)];
    return MakePageShortNames()[static_cast<std::size_t>(index)];
}

QString CWebSiteDoc::GetPageFileName(const QString& storageName, int mode) const
{
    const int index = storageName.isEmpty() ? -1 : FindPageByStorageName(storageName);
    if (index < 0)
        return QString();
    if (mode == kFileNameDisplay)
        return QStringLiteral("[ ") + m_pages[static_cast<std::size_t>(index)]->m_strTitle +
               QStringLiteral(" ]");

    const bool isHome = index == GetHomePageIndex();
    const bool oneVersion = (m_bBuildHTML40 != 0) != (m_bBuildHTML32 != 0);
    QString base;
    if (isHome && (oneVersion || mode == kFileNameHTML32)) {
        base = kHomeBase;
    } else {
        base = GetPageShortName(storageName);
        if (mode == kFileNameHTML40 && m_bBuildHTML32)
            base = XForm(base);
    }
    return base + (m_bLongExtension ? QStringLiteral(".html") : QStringLiteral(".htm"));
}

// ---------------------------------------------------------------------------------------
// Preview start path and working folders

QString CWebSiteDoc::GetPreviewStartPath()
{
    return g_previewStartPath;
}

void CWebSiteDoc::SetPreviewStartPath(const QString& path)
{
    g_previewStartPath = path;
}

QString CWebSiteDoc::GetHomePageFileName()
{
    return g_previewStartPath.mid(g_previewStartPath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString CWebSiteDoc::GetWorkingFolderRoot(UINT folderId)
{
    const QString cache = paths::UserFolderPath(paths::UserFolder::Cache);
    if (cache.isEmpty())
        return QString();
    return JoinPath(cache, folderId);
}

// ---------------------------------------------------------------------------------------
// Progress window

void CWebSiteDoc::BeginBuildProgress(int range)
{
    EndBuildProgress();
    m_pBuildProgress = build_services::CreateBuildProgress();
    if (!m_pBuildProgress)
        return;
    m_pBuildProgress->SetRange(0, range, 1);
    m_pBuildProgress->SetText1(QString());
    m_pBuildProgress->SetText2(QString());
    m_pBuildProgress->SetText3(QString());
}

void CWebSiteDoc::SetBuildProgressText(const std::optional<QString>& line1,
                                       const std::optional<QString>& line2,
                                       const std::optional<QString>& line3)
{
    if (!m_pBuildProgress)
        return;
    if (line1)
        m_pBuildProgress->SetText1(*line1);
    if (line2)
        m_pBuildProgress->SetText2(*line2);
    if (line3)
        m_pBuildProgress->SetText3(*line3);
}

void CWebSiteDoc::StepBuildProgress()
{
    if (m_pBuildProgress)
        m_pBuildProgress->StepIt();
}

bool CWebSiteDoc::IsBuildCancelled()
{
    if (!m_pBuildProgress)
        return false;
    m_pBuildProgress->ProcessPendingEvents();
    if (!m_pBuildProgress->IsCancelled())
        return false;
    SetBuildProgressText(LoadString(kIdsCancelling), QString(), QString());
    m_bBuildCancelled = 1;
    return true;
}

void CWebSiteDoc::EndBuildProgress()
{
    m_pBuildProgress.reset();
    m_bBuildCancelled = 0;
}

// ---------------------------------------------------------------------------------------
// The build

bool CWebSiteDoc::PrepareOutputFolder(const QString& folder) const
{
    // Only the program's own working folders hold nothing but an earlier build; a folder
    // the user chose keeps its files.
    for (const UINT id : {kPreviewFolderId, kUploadFolderId}) {
        const QString root = GetWorkingFolderRoot(id);
        if (!root.isEmpty() && IsInside(folder, root)) {
            if (!DeleteFolderTree(folder, root))
                return false;
            break;
        }
    }
    return QDir().mkpath(folder);
}

bool CWebSiteDoc::MayCopyAttachedFile(const QString& canonicalPath) const
{
    const QString siteFolder = m_strPathName.isEmpty() ? QString() : QFileInfo(m_strPathName).absolutePath();
    return IObjectPage::IsAttachedFilePlace(canonicalPath, siteFolder) ||
           m_allowedAttachedFiles.contains(canonicalPath);
}

void CWebSiteDoc::AskForOutsideAttachedFiles()
{
    QStringList outside;
    for (const auto& entry : m_pages) {
        if (entry->m_pDocument) {
            CollectOutsideAttachedFiles(*entry->m_pDocument, *this, outside);
            continue;
        }
        // A page without a window is read for this look and dropped again; its fragments'
        // files are all it is read for, so its text is not laid out.
        try {
            if (m_pStorage)
                if (std::unique_ptr<CFolioDoc> page = ReadPageStream(*m_pStorage, entry->m_strStorageName)) {
                    CollectOutsideAttachedFiles(*page, *this, outside);
                    page->CloseWithoutSite();
                }
        } catch (const CException&) {
            // The build names the page it cannot read.
        }
    }
    if (outside.isEmpty())
        return;
    if (site_services::Shell().AskYesNo(
            LoadString(kIdsCopyOutsideFiles).arg(outside.join(QLatin1Char('\n')))))
        for (const QString& file : outside)
            m_allowedAttachedFiles.insert(file);
}

bool CWebSiteDoc::BuildPage(int index, const QString& folder, bool& hasAudio, QString& detail)
{
    CDocListEntry& entry = *m_pages[static_cast<std::size_t>(index)];
    // A page without a window is read for the build only and dropped afterwards; nothing
    // of it goes back into the site.
    std::unique_ptr<CFolioDoc> windowless;
    CFolioDoc* page = entry.m_pDocument.get();
    if (!page) {
        try {
            if (m_pStorage)
                windowless = LoadPageWindowless(*m_pStorage, entry.m_strStorageName);
        } catch (const CException&) {
            windowless.reset();
        }
        if (!windowless) {
            detail = LoadString(kIdsPageUnreadable).arg(entry.m_strTitle);
            return false;
        }
        windowless->SetWebSiteDoc(this);
        page = windowless.get();
    }

    SetBuildProgressText(LoadString(kIdsBuildingPage) + entry.m_strTitle, QString(), QString());
    const bool siteModified = m_bModified;
    const bool built = page->BuildHTML(folder) == CFolioDoc::kBuildSucceeded;
    if (built)
        hasAudio = hasAudio || page->HasAudioClips();
    else
        detail = page->GetBuildError();
    if (windowless) {
        windowless->SetWebSiteDoc(nullptr);
        windowless->CloseWithoutSite();
        m_bModified = siteModified;
    }
    return built;
}

int CWebSiteDoc::BuildWebSite(bool longExtension, const QString& folder)
{
    m_bLongExtension = longExtension ? 1 : 0;
    const CWaitCursor waitCursor;
    // A built site can be made again: its files are not flushed to disk one by one.
    const paths::CUnsyncedWrites unsynced;
    const int stepsPerPage = GetBuildHTML32() != GetBuildHTML40() ? 6 : 9;
    BeginBuildProgress(stepsPerPage * GetPageCount() + 2);

    bool failed = false;
    QString detail;
    {
        const CInterfaceSoundsOff soundsOff;
        m_strErrorText.clear();
        m_strBuildFolder.clear();
        // The names hold still while the pages are written.
        m_buildNames = MakePageShortNames();
        // The user is asked at most once, before anything is written.
        AskForOutsideAttachedFiles();

        SetBuildProgressText(LoadString(kIdsCreatingDirectory) + folder, QString(), QString());
        if (!PrepareOutputFolder(folder)) {
            detail = LoadString(kIdsFolderError);
            failed = true;
        } else {
            // What a killed build was writing is no part of any site: the folder's and the
            // pages' media folders' own temporary files go.
            paths::RemoveStaleAtomicTemps(folder);
            for (const QString& name : *m_buildNames)
                paths::RemoveStaleAtomicTemps(JoinPath(folder, name));
        }
        if (!failed) {
            StepBuildProgress();
            failed = IsBuildCancelled();
        }

        const int home = GetHomePageIndex();
        QString home32;
        QString home40;
        bool hasAudio = false;
        for (int i = 0; i < GetPageCount() && !failed; ++i) {
            if (i == home) {
                const QString& name = m_pages[static_cast<std::size_t>(i)]->m_strStorageName;
                home32 = GetPageFileName(name, kFileNameHTML32);
                home40 = GetPageFileName(name, kFileNameHTML40);
            }
            failed = !BuildPage(i, folder, hasAudio, detail) || IsBuildCancelled();
        }

        if (!failed) {
            SetBuildProgressText(LoadString(kIdsCopyingSupport), QString(), QString());
            if (!CopyFileReplacing(JoinPath(GetProgramPath(kIdsResource), kIdsSpacerFile),
                                   JoinPath(folder, kIdsSpacerFile), LoadString(kIdsSpacerError), detail)) {
                failed = true;
            } else {
                failed = IsBuildCancelled();
            }
        }
        if (!failed && hasAudio &&
            !CopyFolderTree(JoinPath(GetProgramPath(kIdsResource), kIdsPlayerFolder, kIdsClassesFolder),
                            folder)) {
            const CFileException cause = CFileException::FromErrno(errno, folder);
            detail = BuildFileError(cause, LoadString(kIdsClassesError));
            failed = true;
        }
        if (!failed) {
            failed = IsBuildCancelled();
            StepBuildProgress();
        }
        if (!failed) {
            const bool only40 = GetBuildHTML40() && !GetBuildHTML32();
            SetPreviewStartPath(JoinPath(folder, only40 ? home40 : home32));
            m_strBuildFolder = folder;
        }
        m_buildNames.reset();
    }
    m_bLongExtension = 0;

    if (failed)
        m_strErrorText = m_bBuildCancelled ? LoadString(kIdsCancelled) : LoadString(kIdsBuildError) + detail;
    EndBuildProgress();
    return failed ? kBuildFailed : kBuildSucceeded;
}
