#include "documents/WebSiteDoc.h"

#include "common/FileUtils.h"
#include "documents/FolioDoc.h"
#include "documents/SiteServices.h"
#include "objects/FolioObj.h"
#include "objects/HTMLWriter.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

using site_services::CInterfaceSoundsOff;
using site_services::CWaitCursor;
using site_services::Shell;

namespace {

// Storage names compare the way the storage layer compares them.
bool SameElementName(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// Two paths name the same file when they reach the same inode, whatever their spelling.
bool IsSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The characters at which a proposed file name is cut.
bool EndsProposedName(QChar c)
{
    static const QString kStops = QStringLiteral(" !@#$%^*()-=+{}[];/\\");
    return kStops.contains(c);
}

QString FormatMessage(UINT id, const QString& fallback, const QString& argument)
{
    QString text = LoadString(id);
    if (text.isEmpty())
        text = fallback;
    return text.arg(argument);
}

// Ends the status-bar progress when the loop is left, also by an exception.
class CStatusProgressScope {
  public:
    CStatusProgressScope(CWebSiteDoc& site, int count) : m_site(site) { m_site.BeginStatusProgress(count); }
    ~CStatusProgressScope() { m_site.EndStatusProgress(); }
    CStatusProgressScope(const CStatusProgressScope&) = delete;
    CStatusProgressScope& operator=(const CStatusProgressScope&) = delete;

  private:
    CWebSiteDoc& m_site;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Construction and defaults

CWebSiteDoc::CWebSiteDoc()
{
    ResetDefaults();
}

CWebSiteDoc::~CWebSiteDoc()
{
    // The pages go first: they call back into the site while they close.
    DeleteContents();
    m_pStorage.reset();
}

void CWebSiteDoc::ResetDefaults()
{
    m_nCloseResult = 0;
    m_pStorage.reset();
    m_strSiteInfoName = QString::fromLatin1(kSiteRecordName);
    m_nVersion = kVersion;
    m_strSiteName = LoadString(kUntitledStringId);
    m_strTitle = m_strSiteName;
    m_strErrorText.clear();
    m_strBuildFolder.clear();
    m_pages.clear();
    m_nPageCounter = 0;
    m_strAuthors.clear();
    m_strKeywords.clear();
    m_strDescription.clear();
    m_bBuildHTML40 = 1;
    m_bBuildHTML32 = 1;
    m_bUsePNG = 0;
    m_bSuppressScriptErrors = 1;
    m_nUploadPlacement = kPlaceAsRoot;
    m_bLongExtension = 0;
    m_sizeMinPage = CSize(kDefaultMinWidth, kDefaultMinHeight);
    m_sizeMargins = CSize(kDefaultMargin, kDefaultMargin);
    m_bAutoResize = 1;
    m_linkColor.SetColor(kDefaultLinkColor);
    m_visitedLinkColor.SetColor(kDefaultVisitedLinkColor);
    m_strHomePage.clear();
    m_pStatusProgress.reset();
    m_bBuildCancelled = 0;
    m_bConvertOldPages = 0;
}

// ---------------------------------------------------------------------------------------
// The site record

void CWebSiteDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_strSiteName << static_cast<DWORD>(m_nPageCounter);
        ar << m_strAuthors << m_strKeywords << m_strDescription;
        // The PNG flag sits between the two HTML flags.
        ar << static_cast<DWORD>(m_bBuildHTML40) << static_cast<DWORD>(m_bUsePNG)
           << static_cast<DWORD>(m_bBuildHTML32) << static_cast<DWORD>(m_bSuppressScriptErrors)
           << static_cast<DWORD>(m_nUploadPlacement);
        ar << m_sizeMinPage << m_sizeMargins << static_cast<DWORD>(m_bAutoResize);
        m_linkColor.Serialize(ar);
        m_visitedLinkColor.Serialize(ar);
        ar << m_strHomePage;
        ar.WriteCount(static_cast<DWORD>(m_pages.size()));
        for (const auto& entry : m_pages)
            ar.WriteObject(entry.get());
        return;
    }

    DWORD version = 0;
    ar >> version;
    // A later layout cannot be told from damage: refuse it rather than misread it.
    if (version > kVersion)
        throw CArchiveException(
            CArchiveException::badSchema,
            QStringLiteral("the site record is of version %1, newer than %2").arg(version).arg(kVersion));
    DWORD pageCounter = 0;
    DWORD build40 = 0;
    DWORD usePNG = 0;
    DWORD build32 = 0;
    DWORD suppress = 0;
    DWORD placement = kPlaceInFolder;
    DWORD autoResize = 0;
    ar >> m_strSiteName >> pageCounter >> m_strAuthors >> m_strKeywords >> m_strDescription;
    ar >> build40 >> usePNG >> build32 >> suppress;
    if (version >= kVersionUploadPlacement)
        ar >> placement;
    ar >> m_sizeMinPage >> m_sizeMargins >> autoResize;
    m_linkColor.Serialize(ar);
    m_visitedLinkColor.Serialize(ar);
    ar >> m_strHomePage;
    m_strTitle = m_strSiteName;
    m_nPageCounter = static_cast<int>(pageCounter);
    m_bBuildHTML40 = static_cast<int>(build40);
    m_bUsePNG = static_cast<int>(usePNG);
    m_bBuildHTML32 = static_cast<int>(build32);
    m_bSuppressScriptErrors = static_cast<int>(suppress);
    m_nUploadPlacement = static_cast<int>(placement);
    m_bAutoResize = static_cast<int>(autoResize);
    if (version < kVersionStorageNames)
        m_bConvertOldPages = 1;

    // Each entry takes at least its tag (2 bytes).
    const DWORD count = ar.ReadCount(2);
    m_pages.clear();
    m_pages.reserve(count);
    for (DWORD i = 0; i < count; ++i)
        if (std::unique_ptr<CDocListEntry> entry = ar.ReadObject<CDocListEntry>())
            m_pages.push_back(std::move(entry));
    m_nVersion = kVersion;
}

// ---------------------------------------------------------------------------------------
// Properties

void CWebSiteDoc::SetSiteName(const QString& name)
{
    QString cleaned = name;
    RemoveSpecialChars(cleaned, true);
    m_strSiteName = cleaned;
    m_strTitle = cleaned;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetAuthors(const QString& text)
{
    m_strAuthors = text;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetKeywords(const QString& text)
{
    m_strKeywords = text;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetDescription(const QString& text)
{
    m_strDescription = text;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetBuildHTML40(bool build)
{
    m_bBuildHTML40 = build ? 1 : 0;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetBuildHTML32(bool build)
{
    m_bBuildHTML32 = build ? 1 : 0;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetUsePNG(bool use)
{
    m_bUsePNG = use ? 1 : 0;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetSuppressScriptErrors(bool suppress)
{
    m_bSuppressScriptErrors = suppress ? 1 : 0;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetUploadPlacement(int placement)
{
    m_nUploadPlacement = placement;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetMinPageSize(int width, int height)
{
    if (width > 0 && height > 0)
        m_sizeMinPage = CSize(width, height);
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetResizeMargins(int x, int y)
{
    if (x >= 0 && y >= 0)
        m_sizeMargins = CSize(x, y);
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetAutoResize(bool autoResize)
{
    m_bAutoResize = autoResize ? 1 : 0;
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetLinkColor(COLORREF color)
{
    m_linkColor.SetColor(color);
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetVisitedLinkColor(COLORREF color)
{
    m_visitedLinkColor.SetColor(color);
    SetModifiedFlag(true);
}

void CWebSiteDoc::SetHomePage(const QString* storageName)
{
    if (!storageName || storageName->isEmpty())
        m_strHomePage.clear();
    else if (FindPageByStorageName(*storageName) >= 0)
        m_strHomePage = *storageName;
    SetModifiedFlag(true);
}

// ---------------------------------------------------------------------------------------
// Page entries and the modified state

CDocListEntry* CWebSiteDoc::GetPageEntry(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<std::size_t>(index)].get();
}

QString CWebSiteDoc::GetPageTitle(int index) const
{
    const CDocListEntry* entry = GetPageEntry(index);
    return entry ? entry->m_strTitle : QString();
}

QString CWebSiteDoc::GetPageStorageName(int index) const
{
    const CDocListEntry* entry = GetPageEntry(index);
    return entry ? entry->m_strStorageName : QString();
}

int CWebSiteDoc::FindPageByTitle(const QString& title) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (StrEqual(m_pages[static_cast<std::size_t>(i)]->m_strTitle, title))
            return i;
    return -1;
}

int CWebSiteDoc::FindPageByStorageName(const QString& storageName) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (StrEqual(m_pages[static_cast<std::size_t>(i)]->m_strStorageName, storageName))
            return i;
    return -1;
}

int CWebSiteDoc::FindPageIndexOfDocument(const CFolioDoc* document) const
{
    if (!document)
        return -1;
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<std::size_t>(i)]->m_pDocument.get() == document)
            return i;
    return -1;
}

bool CWebSiteDoc::IsModified() const
{
    if (m_bModified)
        return true;
    return std::any_of(m_pages.begin(), m_pages.end(), [](const auto& entry) { return entry->m_bModified; });
}

void CWebSiteDoc::SetPageModified(CFolioDoc* page, bool modified)
{
    if (CDocListEntry* entry = GetPageEntry(FindPageIndexOfDocument(page)))
        entry->m_bModified = modified;
}

bool CWebSiteDoc::IsPageModified(const CFolioDoc* page) const
{
    const CDocListEntry* entry = GetPageEntry(FindPageIndexOfDocument(page));
    return entry ? entry->m_bModified : true;
}

bool CWebSiteDoc::ClosePageDocument(CFolioDoc* page)
{
    CDocListEntry* entry = GetPageEntry(FindPageIndexOfDocument(page));
    if (!entry)
        return false;
    if (entry->m_bModified) {
        QString detail;
        bool written = false;
        try {
            written = m_pStorage && SavePageToStorage(*m_pStorage, entry->m_strStorageName);
        } catch (const CException& e) {
            detail = e.GetErrorMessage();
        }
        if (!written) {
            // The window stays open with the page in it; the user is told why.
            QString text = FormatMessage(
                kPageNotWrittenStringId,
                QStringLiteral("The page \"%1\" could not be written into the web site."), entry->m_strTitle);
            if (!detail.isEmpty())
                text += QStringLiteral("\n\n") + detail;
            Shell().ShowError(text);
            return false;
        }
    }
    m_closedPages.push_back(std::move(entry->m_pDocument));
    entry->m_pView = nullptr;
    // The set of open pages is part of the site record.
    SetModifiedFlag(true);
    return true;
}

bool CWebSiteDoc::ClosePageWindow(CFolioDoc* page)
{
    if (FindPageIndexOfDocument(page) < 0)
        return false;
    const bool closed = page->OnCloseDocument();
    ReleaseClosedPages();
    return closed;
}

void CWebSiteDoc::ReleaseClosedPages()
{
    std::vector<std::unique_ptr<CFolioDoc>> closed = std::move(m_closedPages);
    m_closedPages.clear();
    for (auto& page : closed)
        page->SetWebSiteDoc(nullptr);
}

// ---------------------------------------------------------------------------------------
// Status-bar progress

void CWebSiteDoc::BeginStatusProgress(int count)
{
    EndStatusProgress();
    m_pStatusProgress = services::CreateProgressBar(0, count, 1);
}

void CWebSiteDoc::StepStatusProgress()
{
    if (m_pStatusProgress)
        m_pStatusProgress->StepIt();
}

void CWebSiteDoc::EndStatusProgress()
{
    m_pStatusProgress.reset();
}

// ---------------------------------------------------------------------------------------
// Reading and writing records and pages

bool CWebSiteDoc::WriteSiteInfo(CStorage& storage)
{
    // The record is made before anything is replaced, so a failure leaves the old one.
    CArchive ar(CArchive::store, {}, this);
    Serialize(ar);
    const QByteArray bytes = ar.TakeBuffer();
    try {
        auto sub = storage.CreateStorage(m_strSiteInfoName, kModeWriteElement);
        sub->CreateStream(m_strSiteInfoName, kModeWriteElement)->Write(bytes);
    } catch (const COleException&) {
        return false;
    }
    // The commit that follows clears it.
    SetModifiedFlag(true);
    return true;
}

bool CWebSiteDoc::ReadSiteInfo(CStorage& storage)
{
    QByteArray bytes;
    try {
        auto sub = storage.OpenStorage(m_strSiteInfoName, kModeReadElement);
        bytes = sub->OpenStream(m_strSiteInfoName, kModeReadElement)->ReadToEnd();
    } catch (const COleException&) {
        return false;
    }
    CArchive ar(CArchive::load, bytes, this);
    Serialize(ar);
    return true;
}

bool CWebSiteDoc::WritePageStream(CStorage& storage, CFolioDoc* page)
{
    if (!page)
        return false;
    // Stored first: a page that cannot be stored throws before its element is replaced.
    CArchive ar(CArchive::store);
    page->Serialize(ar);
    const QByteArray bytes = ar.TakeBuffer();
    const QString name = page->GetPageName();
    try {
        auto sub = storage.CreateStorage(name, kModeWriteElement);
        sub->CreateStream(name, kModeWriteElement)->Write(bytes);
    } catch (const COleException&) {
        return false;
    }
    return true;
}

std::unique_ptr<CFolioDoc> CWebSiteDoc::ReadPageStream(CStorage& storage, const QString& name)
{
    QByteArray bytes;
    try {
        auto sub = storage.OpenStorage(name, kModeReadElement);
        bytes = sub->OpenStream(name, kModeReadElement)->ReadToEnd();
    } catch (const COleException&) {
        return nullptr;
    }
    auto page = std::make_unique<CFolioDoc>();
    CArchive ar(CArchive::load, bytes, page.get());
    page->Serialize(ar);
    return page;
}

bool CWebSiteDoc::SavePageToStorage(CStorage& storage, const QString& storageName)
{
    CFolioDoc* page = GetPageDocumentByStorageName(storageName, true);
    if (!page || !WritePageStream(storage, page))
        return false;
    page->SetModifiedFlag(false);
    page->ResetUndoManager();
    SetModifiedFlag(true);
    return true;
}

bool CWebSiteDoc::ConvertOldPage(const QString& title)
{
    if (!m_pStorage || FindPageByTitle(title) < 0)
        return false;
    std::unique_ptr<CFolioDoc> page = ReadPageStream(*m_pStorage, title);
    if (!page)
        return false;
    // The new element first: when it cannot be written the page stays where it was.
    if (!WritePageStream(*m_pStorage, page.get()))
        return false;
    if (!SameElementName(title, page->GetPageName())) {
        try {
            m_pStorage->DestroyElement(title);
        } catch (const COleException&) {
            // The page is safe under its new name; a leftover element harms nothing.
        }
    }
    SetModifiedFlag(true);
    return true;
}

// ---------------------------------------------------------------------------------------
// Saving and loading the site

int CWebSiteDoc::SaveToStorage(CRootStorage& storage, bool full)
{
    m_strErrorText.clear();
    // A save that fails leaves every page that had changes marked, so none is dropped
    // later as if it had been written.
    std::vector<bool> wasModified;
    wasModified.reserve(m_pages.size());
    for (const auto& entry : m_pages)
        wasModified.push_back(entry->m_bModified);

    bool error = false;
    QString detail;
    {
        CInterfaceSoundsOff sounds;
        CWaitCursor wait;
        CStatusProgressScope progress(*this, GetPageCount());
        try {
            for (int i = 0; i < GetPageCount() && !error; ++i) {
                CDocListEntry& entry = *m_pages[static_cast<std::size_t>(i)];
                if (entry.IsOpen() && entry.m_pDocument) {
                    if (!SavePageToStorage(storage, entry.m_strStorageName))
                        error = true;
                } else if (full && m_pStorage) {
                    // Read from the site's own storage, written into the new one.
                    std::unique_ptr<CFolioDoc> page = LoadPageWindowless(*m_pStorage, entry.m_strStorageName);
                    if (page) {
                        if (WritePageStream(storage, page.get()))
                            SetModifiedFlag(true);
                        else
                            error = true;
                    }
                }
                StepStatusProgress();
            }
        } catch (const CException& e) {
            error = true;
            detail = e.GetErrorMessage();
        }
    }

    if (!error) {
        try {
            if (!WriteSiteInfo(storage)) {
                error = true;
            } else {
                storage.Commit(STGC_DEFAULT);
                SetModifiedFlag(false);
            }
        } catch (const CException& e) {
            error = true;
            detail = e.GetErrorMessage();
        }
    }

    if (error) {
        for (std::size_t i = 0; i < m_pages.size() && i < wasModified.size(); ++i)
            if (wasModified[i])
                m_pages[i]->m_bModified = true;
        SetModifiedFlag(true);
        m_strErrorText = detail;
        return kSaveFailed;
    }
    return kSaveSucceeded;
}

bool CWebSiteDoc::LoadFromStorage(CStorage& storage)
{
    const bool shiftHeld = Shell().IsShiftKeyDown();
    CInterfaceSoundsOff sounds;
    DeleteContents();
    m_bChangedWhileLoading = 0;

    if (!ReadSiteInfo(storage)) {
        SetModifiedFlag(false);
        return false;
    }
    {
        CWaitCursor wait;
        CStatusProgressScope progress(*this, GetPageCount());
        for (int i = 0; i < GetPageCount(); ++i) {
            CDocListEntry* entry = m_pages[static_cast<std::size_t>(i)].get();
            const bool windowless = !entry->m_bWasOpen || (shiftHeld && i != 0);
            if (m_bConvertOldPages && ConvertOldPage(entry->m_strTitle))
                m_bChangedWhileLoading = 1;
            const QString storageName = entry->m_strStorageName;
            if (!windowless) {
                if (CFolioDoc* page = GetPageDocumentByStorageName(storageName, true))
                    page->UpdateObjectLinks();
            } else if (std::unique_ptr<CFolioDoc> page = ReadPageStream(storage, storageName)) {
                page->UpdateObjectLinks();
                // An older page was upgraded while it was read: the file gets the new form,
                // but only in its own element; a damaged page that names another page's
                // element would write over that page.
                if (page->IsPageModified() && SameElementName(page->GetPageName(), storageName) &&
                    WritePageStream(storage, page.get()))
                    m_bChangedWhileLoading = 1;
            }
            entry->m_bWasOpen = false;
            StepStatusProgress();
        }
    }
    SetModifiedFlag(m_bChangedWhileLoading != 0);
    return true;
}

// ---------------------------------------------------------------------------------------
// Document operations

void CWebSiteDoc::DeleteContents()
{
    for (auto& entry : m_pages) {
        if (std::unique_ptr<CFolioDoc> page = std::move(entry->m_pDocument)) {
            entry->m_pView = nullptr;
            // Closed unsaved: the site is being emptied or replaced.
            page->CloseWithoutSite();
            page->SetWebSiteDoc(nullptr);
            SetModifiedFlag(true);
        }
    }
    m_pages.clear();
    ReleaseClosedPages();
}

bool CWebSiteDoc::OnNewDocument()
{
    m_nCloseResult = 0;
    DeleteContents();
    m_strPathName.clear();
    m_pStorage.reset();
    ResetDefaults();
    SetModifiedFlag(false);
    try {
        m_pStorage = StgCreateDocfile(QString(), kModeNewTemporary);
    } catch (const COleException&) {
        return false;
    }
    return true;
}

bool CWebSiteDoc::OnOpenDocument(const QString& path)
{
    DeleteContents();
    m_pStorage.reset();
    ResetDefaults();
    m_strPathName.clear();
    SetModifiedFlag(true);

    bool opened = false;
    bool noSite = false;
    try {
        // Read-write, else read-only when writing is refused.
        m_pStorage = OpenCompoundFile(path);
        // A compound file without a site record is someone else's file: not a site, and
        // never to be saved into.
        noSite = !LoadFromStorage(*m_pStorage);
        if (noSite)
            throw COleException(STG_E_INVALIDHEADER, QStringLiteral("the file holds no web site"));
        m_strPathName = QFileInfo(path).absoluteFilePath();
        opened = true;
    } catch (const CException& e) {
        DeleteContents();
        m_pStorage.reset();
        ResetDefaults();
        m_strPathName.clear();
        SetModifiedFlag(false);
        // Bytes that do not even begin as a compound file, or a compound file without a
        // site, are some other program's file: say so in words rather than by a storage
        // status. A compound file whose header is damaged is said to be damaged.
        const auto* ole = dynamic_cast<const COleException*>(&e);
        const bool badHeader = !noSite && ole && ole->m_sc == STG_E_INVALIDHEADER;
        QString detail = e.GetErrorMessage();
        if (noSite || (badHeader && !BeginsAsCompoundFile(path)))
            detail = LoadString(kNotASiteFileStringId);
        else if (badHeader)
            detail = COleException(STG_E_DOCFILECORRUPT, ole->m_detail).GetErrorMessage();
        ReportFailure(kFailedToOpenStringId, path, detail);
    }
    if (opened)
        Shell().AddToRecentFileList(m_strPathName);
    Shell().RefreshTitle(site_services::TitleReason::Opened);
    return opened;
}

bool CWebSiteDoc::OnSaveDocument(const QString& path)
{
    const bool sameFile = m_pStorage && !m_pStorage->IsTemporary() && IsSameFile(m_pStorage->GetPath(), path);
    std::unique_ptr<CRootStorage> created;
    try {
        if (!sameFile) {
            created = StgCreateDocfile(path, kModeCreate);
            if (SaveToStorage(*created, true) != kSaveSucceeded)
                throw COleException(STG_E_CANTSAVE, m_strErrorText);
            m_pStorage = std::move(created);
        } else if (!m_pStorage || SaveToStorage(*m_pStorage, false) != kSaveSucceeded) {
            throw COleException(STG_E_CANTSAVE, m_strErrorText);
        }
    } catch (const CException& e) {
        created.reset();
        const COleException* ole = dynamic_cast<const COleException*>(&e);
        const QString detail = ole && ole->m_sc == STG_E_CANTSAVE ? ole->m_detail : e.GetErrorMessage();
        m_strErrorText = detail;
        SetModifiedFlag(true);
        ReportFailure(kFailedToSaveStringId, path, detail);
        return false;
    }
    return true;
}

bool CWebSiteDoc::DoSave(const QString* path, bool replace)
{
    site_services::ISiteShell& shell = Shell();
    const bool prompt = path == nullptr;
    QString newName = prompt ? m_strPathName : *path;
    if (prompt && replace && newName.isEmpty()) {
        newName = m_strSiteName;
        const auto stop = std::find_if(newName.begin(), newName.end(), EndsProposedName);
        newName.truncate(stop - newName.begin());
        newName += QString::fromLatin1(kSiteExtension);
    }
    if (!newName.contains(QLatin1Char('/')) && !newName.contains(QLatin1Char('\\')))
        newName = shell.GetLastDir() + QLatin1Char('/') + newName;

    if (prompt) {
        if (!shell.PromptForSaveFileName(newName, !replace))
            return false;
        shell.SetLastDir(newName, true);
        // Asked here rather than by the dialog: saving into the site's own file (by any
        // spelling) replaces nothing.
        const bool ownFile =
            m_pStorage && !m_pStorage->IsTemporary() && IsSameFile(m_pStorage->GetPath(), newName);
        if (QFileInfo::exists(newName) && !ownFile &&
            !shell.AskYesNo(FormatMessage(kReplaceFileStringId,
                                          QStringLiteral("%1 already exists.\nDo you want to replace it?"),
                                          QDir::toNativeSeparators(newName))))
            return false;
    }

    const QString oldSiteName = m_strSiteName;
    const QString oldTitle = m_strTitle;
    if (prompt) {
        QString title = newName;
        GetFileTitleOf(title);
        SetSiteName(title);
    }

    bool saved = false;
    {
        CWaitCursor wait;
        saved = OnSaveDocument(newName);
    }
    if (!saved) {
        // The failed save changed nothing: not the file, not the site's name.
        m_strSiteName = oldSiteName;
        m_strTitle = oldTitle;
        return false;
    }
    const QString savedPath = QFileInfo(newName).absoluteFilePath();
    if (replace)
        m_strPathName = savedPath;
    shell.AddToRecentFileList(savedPath);
    shell.RefreshTitle(site_services::TitleReason::Saved);
    return true;
}

bool CWebSiteDoc::DoFileSave()
{
    const QString path = m_strPathName;
    const QFileInfo file(path);
    if (!path.isEmpty() && file.isFile() && file.isWritable())
        return DoSave(&path, true);
    return DoSave(nullptr, true);
}

bool CWebSiteDoc::OnCloseDocument()
{
    bool result = true;
    if (IsModified()) {
        QString text = LoadString(kSaveBeforeClosingStringId);
        if (text.isEmpty())
            text = QStringLiteral("Save the web site \"%s\" before closing?");
        text.replace(QStringLiteral("%s"), m_strSiteName);
        switch (Shell().AskYesNoCancel(text)) {
        case site_services::Answer::Yes:
            result = DoFileSave();
            break;
        case site_services::Answer::No:
            break;
        case site_services::Answer::Cancel:
            result = false;
            break;
        }
    }
    if (result) {
        DeleteContents();
        // An unnamed site's storage lived in memory only and goes with it.
        m_pStorage.reset();
        ResetDefaults();
        m_strPathName.clear();
        SetModifiedFlag(false);
    }
    m_nCloseResult = result ? 1 : 0;
    Shell().RefreshTitle(site_services::TitleReason::Closed);
    return result;
}

void CWebSiteDoc::ReportFailure(UINT stringId, const QString& path, const QString& detail) const
{
    const QString fallback = stringId == kFailedToOpenStringId
                                 ? QStringLiteral("The web site %1 could not be opened.")
                                 : QStringLiteral("The web site could not be saved to %1.");
    QString text = FormatMessage(stringId, fallback, QDir::toNativeSeparators(path));
    if (!detail.isEmpty())
        text += QStringLiteral("\n\n") + detail;
    Shell().ShowError(text);
}

// ---------------------------------------------------------------------------------------
// Pages: reaching and opening

bool CWebSiteDoc::IsPageOpen(int index) const
{
    const CDocListEntry* entry = GetPageEntry(index);
    return entry && entry->IsOpen();
}

bool CWebSiteDoc::IsPageOpenByName(const QString& storageName) const
{
    return IsPageOpen(FindPageByStorageName(storageName));
}

CFolioDoc* CWebSiteDoc::GetPageDocument(int index, bool open)
{
    CDocListEntry* entry = GetPageEntry(index);
    if (!entry)
        return nullptr;
    if (open && !entry->IsOpen())
        OpenPageWindowByName(entry->m_strStorageName);
    // Opening may have replaced nothing but the entry's members; the entry stays.
    return entry->m_pDocument.get();
}

site_services::IPageWindow* CWebSiteDoc::GetPageView(int index, bool open)
{
    CDocListEntry* entry = GetPageEntry(index);
    if (!entry)
        return nullptr;
    if (open && !entry->IsOpen())
        OpenPageWindowByName(entry->m_strStorageName);
    return entry->m_pView;
}

CFolioDoc* CWebSiteDoc::GetPageDocumentByStorageName(const QString& storageName, bool open)
{
    if (storageName.isEmpty())
        return nullptr;
    const int index = FindPageByStorageName(storageName);
    return index < 0 ? nullptr : GetPageDocument(index, open);
}

bool CWebSiteDoc::OpenPageWindowAt(int index)
{
    if (index < 0)
        return false;
    return OpenPageWindow(index, GetPageStorageName(index));
}

bool CWebSiteDoc::OpenPageWindowByName(const QString& storageName)
{
    if (storageName.isEmpty())
        return false;
    return OpenPageWindow(FindPageByStorageName(storageName), storageName);
}

bool CWebSiteDoc::OpenPageWindow(int index, const QString& storageName)
{
    if (IsPageOpen(index))
        return true;
    if (!m_pStorage || !OpenPageFromStorage(*m_pStorage, storageName))
        return false;
    CDocListEntry* entry = GetPageEntry(index);
    if (!entry || !entry->IsOpen())
        return false;
    entry->m_pView->ClearSelection();
    return true;
}

bool CWebSiteDoc::OpenPageFromStorage(CStorage& storage, const QString& storageName)
{
    std::unique_ptr<CFolioDoc> page = LoadPageWindowless(storage, storageName);
    if (!page)
        return false;
    BindPage(std::move(page), FindPageByStorageName(storageName));
    return true;
}

std::unique_ptr<CFolioDoc> CWebSiteDoc::LoadPageWindowless(CStorage& storage, const QString& storageName)
{
    std::unique_ptr<CFolioDoc> page = ReadPageStream(storage, storageName);
    if (page)
        PreparePageAfterLoad(*page);
    return page;
}

void CWebSiteDoc::PreparePageAfterLoad(CFolioDoc& page)
{
    // Text objects lay their text out and no text is edited; text objects without text
    // go, keeping the others in their z-order. Neither marks the page modified: the
    // empty objects leave the file when the page is written again.
    page.EndAllTextEditing();
    page.DeleteEmptyTextObjects();
}

void CWebSiteDoc::BindPage(std::unique_ptr<CFolioDoc> page, int index)
{
    CFolioDoc* bound = page.get();
    CDocListEntry* entry = GetPageEntry(index);
    if (entry) {
        if (std::unique_ptr<CFolioDoc> previous = std::move(entry->m_pDocument)) {
            previous->CloseWithoutSite();
            previous->SetWebSiteDoc(nullptr);
        }
        // Later writes go by the page's own name: the entry must find them there. A page
        // that names another page's element (a damaged file) gets a name of its own, or its
        // writes would replace that page.
        if (!StrEqual(entry->m_strStorageName, bound->GetPageName())) {
            while (!SameElementName(entry->m_strStorageName, bound->GetPageName()) &&
                   !IsStorageNameUsable(bound->GetPageName(), bound))
                bound->MakeUniqueName();
        }
        if (!StrEqual(entry->m_strStorageName, bound->GetPageName())) {
            if (StrEqual(m_strHomePage, entry->m_strStorageName))
                m_strHomePage = bound->GetPageName();
            entry->m_strStorageName = bound->GetPageName();
        }
        entry->m_strTitle = bound->GetTitleText();
        entry->m_pDocument = std::move(page);
        entry->m_pView = nullptr;
    } else {
        m_pages.push_back(std::make_unique<CDocListEntry>(bound->GetTitleText(), bound->GetPageName(),
                                                          std::move(page), nullptr));
        entry = m_pages.back().get();
    }
    bound->SetWebSiteDoc(this);
    entry->m_pView = site_services::PageWindows().OpenPageWindow(*bound);
    // A page just read or added has nothing unsaved in it yet.
    entry->m_bModified = false;
}

// ---------------------------------------------------------------------------------------
// Pages: adding, creating, deleting, renaming

bool CWebSiteDoc::IsStorageNameUsable(const QString& name, const CFolioDoc* except) const
{
    // What the storage takes as an element name.
    static const QString kForbidden = QStringLiteral("/\\:!");
    if (name.isEmpty() || name.size() > 31 ||
        std::any_of(name.begin(), name.end(), [](QChar c) { return kForbidden.contains(c); }))
        return false;
    if (SameElementName(name, m_strSiteInfoName))
        return false;
    return std::none_of(m_pages.begin(), m_pages.end(), [&](const auto& entry) {
        return entry->m_pDocument.get() != except && SameElementName(entry->m_strStorageName, name);
    });
}

bool CWebSiteDoc::AddPage(std::unique_ptr<CFolioDoc> page, bool write)
{
    if (!page)
        return false;
    ReleaseClosedPages();
    // A page from a template or a file carries the name it was saved with, which another
    // page of the site may have (or which no storage takes): it gets a name of its own
    // rather than replace that page.
    while (!IsStorageNameUsable(page->GetPageName(), page.get()))
        page->MakeUniqueName();
    CFolioDoc* added = page.get();
    const QString name = added->GetPageName();
    BindPage(std::move(page), -1);
    const int index = FindPageIndexOfDocument(added);
    if (!IsPageOpen(index)) {
        // No window could be made: the page lives in the site file only.
        bool written = false;
        try {
            written = m_pStorage && WritePageStream(*m_pStorage, added);
        } catch (const CException&) {
            written = false;
        }
        SetModifiedFlag(true);
        if (!written) {
            GetPageEntry(index)->m_bModified = true;
            return false;
        }
        if (std::unique_ptr<CFolioDoc> closed = DetachPageDocument(index)) {
            closed->CloseWithoutSite();
            closed->SetWebSiteDoc(nullptr);
        }
        return write;
    }
    if (!write)
        return false;
    bool written = false;
    try {
        written = m_pStorage && SavePageToStorage(*m_pStorage, name);
    } catch (const CException&) {
        written = false;
    }
    // A page that could not be written stays in the site with its changes marked.
    if (!written)
        added->SetModifiedFlag(true);
    SetModifiedFlag(true);
    return written;
}

void CWebSiteDoc::CopyPageSettingsInto(CFolioDoc& page) const
{
    page.SetAutoResize(m_bAutoResize != 0);
    page.SetMinPageSize(m_sizeMinPage.cx, m_sizeMinPage.cy);
    page.SetResizeMargins(m_sizeMargins.cx, m_sizeMargins.cy);
    page.SetLinkColor(m_linkColor);
    page.SetVisitedLinkColor(m_visitedLinkColor);
}

bool CWebSiteDoc::NewPage(const QString& title)
{
    auto page = std::make_unique<CFolioDoc>();
    page->SetPageTitle(title);
    page->SetAutoResize(m_bAutoResize != 0);
    page->SetMinPageSize(m_sizeMinPage.cx, m_sizeMinPage.cy);
    page->SetPageSize(m_sizeMinPage.cx, m_sizeMinPage.cy);
    page->SetResizeMargins(m_sizeMargins.cx, m_sizeMargins.cy);
    page->SetLinkColor(m_linkColor);
    page->SetVisitedLinkColor(m_visitedLinkColor);
    AddPage(std::move(page), true);
    return true;
}

bool CWebSiteDoc::DeletePage(const QString& title)
{
    return DeletePageAt(FindPageByTitle(title));
}

bool CWebSiteDoc::DeletePageAt(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    ReleaseClosedPages();
    CDocListEntry& entry = *m_pages[static_cast<std::size_t>(index)];
    const QString storageName = entry.m_strStorageName;
    // Its content is of no use any more: a loaded page is closed unsaved, a closed one
    // need not be read at all.
    if (std::unique_ptr<CFolioDoc> page = DetachPageDocument(index)) {
        page->CloseWithoutSite();
        page->SetWebSiteDoc(nullptr);
    }
    RemovePageEntry(index);

    bool removed = false;
    if (m_pStorage) {
        try {
            m_pStorage->DestroyElement(storageName);
            removed = true;
        } catch (const COleException& e) {
            removed = e.m_sc == STG_E_FILENOTFOUND;
        }
    }
    SetModifiedFlag(true);
    if (StrEqual(m_strHomePage, storageName))
        m_strHomePage.clear();
    return removed;
}

bool CWebSiteDoc::RenamePage(const QString& oldTitle, const QString& newTitle)
{
    const int index = FindPageByTitle(oldTitle);
    if (index < 0)
        return false;
    // The page's own title in other letter case is no other page's.
    for (int i = 0; i < GetPageCount(); ++i)
        if (i != index && StrEqual(GetPageTitle(i), newTitle))
            return false;
    CDocListEntry& entry = *m_pages[static_cast<std::size_t>(index)];
    entry.m_strTitle = newTitle;
    if (entry.m_pDocument) {
        entry.m_pDocument->SetPageTitle(newTitle);
        SetModifiedFlag(true);
    } else if (m_pStorage) {
        // A closed page keeps its title in its own archive too: without this the next
        // opening would bring the old title back.
        try {
            if (std::unique_ptr<CFolioDoc> page = LoadPageWindowless(*m_pStorage, entry.m_strStorageName)) {
                page->SetPageTitle(newTitle);
                WritePageStream(*m_pStorage, page.get());
            }
        } catch (const CException&) {
            // A page that cannot be read keeps what it has; the entry has the new title.
        }
        SetModifiedFlag(true);
    }
    return true;
}

void CWebSiteDoc::RemovePageEntry(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    // A page still loaded closes first, so that its windows go with it.
    if (std::unique_ptr<CFolioDoc> page = DetachPageDocument(index)) {
        page->CloseWithoutSite();
        page->SetWebSiteDoc(nullptr);
    }
    m_pages.erase(m_pages.begin() + index);
}

std::unique_ptr<CFolioDoc> CWebSiteDoc::DetachPageDocument(int index)
{
    CDocListEntry* entry = GetPageEntry(index);
    if (!entry)
        return nullptr;
    entry->m_pView = nullptr;
    return std::move(entry->m_pDocument);
}

// ---------------------------------------------------------------------------------------
// Site-wide page updates

void CWebSiteDoc::ApplyPageSettingsToAllPages()
{
    CInterfaceSoundsOff sounds;
    CWaitCursor wait;
    CStatusProgressScope progress(*this, GetPageCount());
    for (int i = 0; i < GetPageCount(); ++i) {
        CDocListEntry& entry = *m_pages[static_cast<std::size_t>(i)];
        if (entry.IsOpen() && entry.m_pDocument) {
            CFolioDoc& page = *entry.m_pDocument;
            CopyPageSettingsInto(page);
            page.RecalcPageSize(nullptr, nullptr);
            page.SetModifiedFlag(true);
        } else if (m_pStorage) {
            // Read, changed and written back, as a window opened and closed again would.
            // A page that cannot be read or written is skipped, as one without a document.
            try {
                if (std::unique_ptr<CFolioDoc> page =
                        LoadPageWindowless(*m_pStorage, entry.m_strStorageName)) {
                    CopyPageSettingsInto(*page);
                    page->RecalcPageSize(nullptr, nullptr);
                    if (WritePageStream(*m_pStorage, page.get()))
                        SetModifiedFlag(true);
                }
            } catch (const CException&) {
            }
        }
        StepStatusProgress();
    }
}

void CWebSiteDoc::UpdateAllPages()
{
    for (const auto& entry : m_pages)
        if (entry->IsOpen() && entry->m_pDocument)
            entry->m_pDocument->RefreshPageRect();
}
