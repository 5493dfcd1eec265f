// The page's HTML build: one run writes the page's media folder, its picture files and
// its HTML 3.2 and HTML 4.0 files, then fills the placeholders the files carry.
//
// One HTML file, in this order:
//
//     <!DOCTYPE ...> <HTML>
//       <HEAD> META generator, creation-date, author, description, keywords; TITLE
//         SCRIPT (script errors off, the redirect to the other version)
//         "$dhtmlcss$" (HTML 4.0: the line the style sheet replaces)
//         the page's head HTML
//       </HEAD> the head-to-body HTML
//       <BODY background LINK VLINK body-tag HTML> the body-start HTML
//         the objects (HTML 3.2 through the table layout, HTML 4.0 as positioned blocks)
//       </BODY>
//     </HTML>
//
// One object number runs through the whole page: the BODY tag's background takes the
// first, then every object written, in writing order, the HTML 4.0 file continuing where
// the HTML 3.2 file stopped. The objects use it to name the picture files they write.
#include "documents/FolioDoc.h"

#include "common/FileUtils.h"
#include "common/TextBuffer.h"
#include "documents/AudioClipTable.h"
#include "documents/ImageTable.h"
#include "documents/TableLayout.h"
#include "objects/BackgroundObject.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLStream.h"
#include "objects/HTMLWriter.h"
#include "platform/Exceptions.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace {

constexpr UINT kIdsCreatingDirectory = 90;
constexpr UINT kIdsResource = 250;
constexpr UINT kIdsJavaScript = 261;
constexpr UINT kIdsRedirect32 = 266;
constexpr UINT kIdsRedirect40 = 267;
constexpr UINT kIdsGenerator = 268;
constexpr UINT kIdsLinkFailed = 277;
constexpr UINT kIdsStyleSheetFailed = 278;
constexpr UINT kIdsMerging = 288;
constexpr UINT kIdsMergingPair = 297;
constexpr UINT kIdsImageTable = 289;
constexpr UINT kIdsImageTableMemory = 279;
constexpr UINT kIdsImageTableFiles = 280;
constexpr UINT kIdsImageTableFailed = 281;
constexpr UINT kIdsAudioTable = 290;
constexpr UINT kIdsGenerating32 = 291;
constexpr UINT kIdsGenerating40 = 292;
constexpr UINT kIdsPageHeader = 293;
constexpr UINT kIdsPageBody = 294;
constexpr UINT kIdsResolvingLinks = 295;

// The exception's message is kept as the page's error text, at most this long.
constexpr int kMaxErrorLength = 254;
// Short names of pages, media folders and the site.
constexpr int kShortNameLength = 14;

// The prefixes of the style classes, by kind.
const char* const kStylePrefixes[] = {"parastyle", "iltextstyle", "posstyle"};

// Ends a run whose link pass failed; the pass has set the page's error text.
struct CLinkPassFailed {};

// The tag writer's indentation back at 0 however the run ends.
class CIndentReset {
  public:
    CIndentReset() { ResetHTMLIndent(); }
    ~CIndentReset() { ResetHTMLIndent(); }
    CIndentReset(const CIndentReset&) = delete;
    CIndentReset& operator=(const CIndentReset&) = delete;
};

QString ShortName(QString name)
{
    MakeShortFileName(name, kShortNameLength);
    return name;
}

// What a failed link pass says: a full disk as such, else that the link pass failed.
QString LinkPassError(const CTextBuffer& buffer)
{
    return buffer.IsDiskFull() ? buffer.GetErrorText() : LoadString(kIdsLinkFailed);
}

QString RedirectScriptPath(UINT fileId)
{
    return JoinPath(GetProgramPath(kIdsResource), kIdsJavaScript, fileId);
}

} // namespace

QString BuildFileError(const CFileException& e, const QString& stepMessage)
{
    return e.m_cause == CFileException::diskFull ? e.GetErrorMessage().left(kMaxErrorLength) : stepMessage;
}

// ---------------------------------------------------------------------------------------
// Style classes

QString CFolioDoc::FindStyleClass(const QString& style) const
{
    for (const CStyleClass& entry : m_styleMap)
        if (entry.style == style)
            return entry.name;
    return QString();
}

QString CFolioDoc::GetStyleClass(const QString& style, int kind)
{
    QString name = FindStyleClass(style);
    if (!name.isEmpty())
        return name;
    const int prefix = kind >= 0 && kind < 3 ? kind : 0;
    name = QString::fromLatin1(kStylePrefixes[prefix]) + QString::number(m_nStyleClassCounter);
    m_styleMap.push_back({name, style});
    ++m_nStyleClassCounter;
    return name;
}

// ---------------------------------------------------------------------------------------
// Progress

void CFolioDoc::SetBuildProgress(const std::optional<QString>& line1, const std::optional<QString>& line2,
                                 const std::optional<QString>& line3)
{
    if (!m_pSite)
        return;
    m_pSite->SetBuildProgressText(line1, line2, line3);
    if (m_pSite->IsBuildCancelled())
        throw CUserException();
}

void CFolioDoc::StepBuildProgress()
{
    if (!m_pSite)
        return;
    m_pSite->StepBuildProgress();
    if (m_pSite->IsBuildCancelled())
        throw CUserException();
}

// ---------------------------------------------------------------------------------------
// The run

QString CFolioDoc::GetShortName() const
{
    if (m_pSite) {
        const QString name = m_pSite->GetPageShortName(m_strPageName);
        if (!name.isEmpty())
            return name;
    }
    return ShortName(m_strTitle);
}

int CFolioDoc::BuildHTML(const QString& outputFolder)
{
    m_strError.clear();
    const CIndentReset indent;
    int result = kBuildSucceeded;
    try {
        const QString shortName = GetShortName();
        QString title = m_strTitle;
        RemoveExtension(title);
        const QString mediaFolder = JoinPath(outputFolder, shortName);
        const QString mediaAddress = shortName + QLatin1Char('/');

        SetBuildProgress(std::nullopt, LoadString(kIdsCreatingDirectory) + shortName, std::nullopt);
        // A link in the media folder's place is replaced, never written through: the
        // pictures go into a folder of the site's own.
        if (QFileInfo(mediaFolder).isSymLink() && !QFile::remove(mediaFolder))
            throw CFileException::FromErrno(EACCES, mediaFolder);
        if (!QFileInfo(mediaFolder).isDir() && !QDir().mkpath(mediaFolder))
            throw CFileException::FromErrno(errno != 0 ? errno : EACCES, mediaFolder);
        m_strMediaFolder = mediaFolder;
        StepBuildProgress();

        if (SiteBuildsHTML32()) {
            SetBuildProgress(std::nullopt, LoadString(kIdsMerging), std::nullopt);
            MergeOverlappingObjects();
        }
        SetBuildProgress(std::nullopt, LoadString(kIdsImageTable), std::nullopt);
        BuildImageTable(mediaFolder, mediaAddress);

        SetBuildProgress(std::nullopt, LoadString(kIdsAudioTable), QString());
        if (m_pAudioClipTable->Build(*this, mediaFolder, mediaAddress) != 0) {
            m_strError = m_pAudioClipTable->GetErrorText();
            result = kBuildFailed;
        } else {
            StepBuildProgress();
            int objectNumber = 0;
            if (SiteBuildsHTML32() && result == kBuildSucceeded)
                WriteHTMLFile(outputFolder, kVersionHTML32, title, mediaAddress, objectNumber);
            if (SiteBuildsHTML40() && result == kBuildSucceeded)
                WriteHTMLFile(outputFolder, kVersionHTML40, title, mediaAddress, objectNumber);
        }
    } catch (const CUserException&) {
        // Cancelled: the site reports it with its own message.
        result = kBuildFailed;
    } catch (const CLinkPassFailed&) {
        // The error text was set by the link pass.
        result = kBuildFailed;
    } catch (const CException& e) {
        m_strError = e.GetErrorMessage().left(kMaxErrorLength);
        result = kBuildFailed;
    }
    ReleaseMerges();
    return result;
}

void CFolioDoc::WriteHTMLFile(const QString& outputFolder, int version, const QString& title,
                              const QString& mediaAddress, int& objectNumber)
{
    const bool html40 = version == kVersionHTML40;
    SetBuildProgress(std::nullopt, LoadString(html40 ? kIdsGenerating40 : kIdsGenerating32), QString());
    if (html40)
        ClearStyleMap();
    ResetHTMLIndent();

    const QString path = JoinPath(outputFolder, m_pSite ? m_pSite->GetPageFileName(m_strPageName, version)
                                                        : ShortName(m_strTitle) + QStringLiteral(".htm"));
    {
        CHTMLStream out(path);
        WriteDocType(out, html40 ? QStringLiteral("4.0") : QStringLiteral("3.2"));

        SetBuildProgress(std::nullopt, std::nullopt, LoadString(kIdsPageHeader));
        WriteHeadStart(out);
        WriteMetaTags(out, title);
        WriteScriptBlock(out, version);
        if (html40) {
            WriteHTMLLine(out, LoadString(placeholder::kDynamicCss));
            WriteNewlines(out, 1);
        }
        WriteTextToHTML(out, m_strHeadHTML);
        WriteHeadEnd(out);
        WriteTextToHTML(out, m_strHeadBodyHTML);

        SetBuildProgress(std::nullopt, std::nullopt, LoadString(kIdsPageBody));
        WriteBodyTag(out, m_strMediaFolder, mediaAddress, objectNumber);
        WriteTextToHTML(out, m_strBodyStartHTML);
        StepBuildProgress();

        if (!m_objects.empty()) {
            if (!html40) {
                CTableLayout layout;
                if (layout.Build(this) != CTableLayout::kBuildSucceeded)
                    throw CMemoryException();
                layout.WriteTable(out, m_strMediaFolder, mediaAddress, objectNumber);
            } else {
                // Merges belong to HTML 3.2: every object writes its own block here.
                for (const auto& object : m_objects) {
                    object->WriteHTML40(out, m_strMediaFolder, mediaAddress, objectNumber++, 0);
                    WriteNewlines(out, 1);
                }
            }
        }
        m_pAudioClipTable->WriteApplet(out, *this, html40 ? 1 : 0);
        StepBuildProgress();

        DecHTMLIndent();
        WriteIndent(out);
        out << "</BODY>";
        WriteNewlines(out, 2);
        WriteHTMLEnd(out);
        out.Commit();
    }

    SetBuildProgress(std::nullopt, std::nullopt, LoadString(kIdsResolvingLinks));
    const bool linked = html40 ? ResolveLinks40(path, mediaAddress) : ResolveLinks32(path, mediaAddress);
    if (!linked)
        throw CLinkPassFailed();
    StepBuildProgress();
}

void CFolioDoc::MergeOverlappingObjects()
{
    ReleaseMerges();
    for (const auto& owned : m_objects) {
        CFolioObj* first = owned.get();
        if (first->IsMergedAway() || !first->IsMergeCandidate())
            continue;
        for (const auto& object : m_objects)
            object->ClearMergeMark();
        // The group: every candidate that overlaps the region, which grows with each one.
        CRect region = first->GetBounds(false);
        int count = 0;
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& object : m_objects) {
                CFolioObj* other = object.get();
                if (other == first || !other->IsMergeCandidate() || other->IsMergedAway() ||
                    other->GetMergeMark())
                    continue;
                const CRect bounds = other->GetBounds(false);
                CRect overlap;
                if (!overlap.IntersectRect(bounds, region))
                    continue;
                region.UnionRect(region, bounds);
                other->SetMergeMark();
                ++count;
                grew = true;
            }
        }
        if (count == 0)
            continue;
        first->SetMergeMark();
        MergeMarkedObjects();
    }
}

void CFolioDoc::MergeMarkedObjects()
{
    CFolioObj* base = nullptr;
    for (const auto& owned : m_objects) {
        CFolioObj* member = owned.get();
        if (!member->GetMergeMark())
            continue;
        if (!base) {
            base = member;
            base->ClearMergeMark();
            continue;
        }
        // The pictures of both sides: a merged picture as it is, else a picture made for
        // this step alone, which goes when the step ends.
        std::unique_ptr<CFolioObj> madeP;
        CFolioObj* p = base->GetMergedPicture();
        if (!p) {
            madeP = base->GetAsGraphic();
            p = madeP.get();
        }
        auto* pictureP = dynamic_cast<CGraphicObject*>(p);
        if (!pictureP)
            continue;
        std::unique_ptr<CFolioObj> madeQ;
        CFolioObj* q = member->GetMergedPicture();
        const bool qIsMerged = q != nullptr;
        if (!q) {
            madeQ = member->GetAsGraphic();
            q = madeQ.get();
        }
        auto* pictureQ = dynamic_cast<CGraphicObject*>(q);
        if (!pictureQ)
            continue;
        SetBuildProgress(std::nullopt, std::nullopt,
                         LoadString(kIdsMergingPair) + pictureP->GetName() + QStringLiteral(" / ") +
                             pictureQ->GetName());
        std::unique_ptr<CGraphicObject> merged = pictureP->CreateMergedPicture(pictureQ);
        if (!merged)
            continue;
        member->SetMergedAway();
        member->ClearMergeMark();
        if (qIsMerged)
            member->ReleaseMergedPicture();
        base->SetMergedPicture(std::move(merged));
    }
}

void CFolioDoc::BuildImageTable(const QString& mediaFolder, const QString& mediaAddress)
{
    DeleteImageGroups();
    // Each distinct picture of the page gets one group and one file; entry i of the table
    // belongs to group i.
    std::vector<std::unique_ptr<CImageGroup>> groups;
    std::optional<QString> error;
    try {
        m_pBackground->ResetImageTableIndex();
        for (const auto& object : m_objects)
            if (auto* picture = dynamic_cast<CGraphicObject*>(object.get()))
                picture->ResetImageTableIndex();
        if (m_pBackground->HasImage())
            groups.push_back(std::make_unique<CImageGroup>(m_pBackground.get()));
        // A picture drawn into a merged picture, or carrying one, shows in no file of its
        // own when only HTML 3.2 is built.
        const bool only32 = SiteBuildsHTML32() && !SiteBuildsHTML40();
        for (const auto& owned : m_objects) {
            CFolioObj* object = owned.get();
            if (!object->HasImage() || !dynamic_cast<CGraphicObject*>(object))
                continue;
            if (only32 && (object->IsMergedAway() || object->HasMergedPicture()))
                continue;
            const bool joined = std::any_of(groups.begin(), groups.end(), [object](const auto& group) {
                return group->AddIfSameImage(object);
            });
            if (!joined)
                groups.push_back(std::make_unique<CImageGroup>(object));
        }
        for (std::size_t i = 0; i < groups.size(); ++i)
            groups[i]->SetTableIndex(static_cast<int>(i));
        for (const auto& group : groups)
            if (auto item = group->Render(mediaFolder, mediaAddress))
                m_imageTable.push_back(std::move(item));
    } catch (const CUserException&) {
        throw;
    } catch (const CMemoryException&) {
        error = LoadString(kIdsImageTableMemory);
    } catch (const std::bad_alloc&) {
        error = LoadString(kIdsImageTableMemory);
    } catch (const CFileException& e) {
        error = BuildFileError(e, LoadString(kIdsImageTableFiles));
    } catch (const CException&) {
        error = LoadString(kIdsImageTableFailed);
    }
    if (error) {
        m_strError = *error;
        throw CUserException();
    }
}

void CFolioDoc::ReleaseMerges()
{
    for (const auto& object : m_objects) {
        object->ReleaseMergedPicture();
        object->ClearMergedAway();
        object->ClearMergeMark();
    }
}

// ---------------------------------------------------------------------------------------
// The head and the BODY tag

void CFolioDoc::WriteMetaTags(CHTMLStream& out, const QString& title)
{
    WriteMeta(out, QStringLiteral("generator"), LoadString(kIdsGenerator));
    WriteMeta(out, QStringLiteral("creation-date"), GetGmtTimeString());
    if (m_pSite) {
        // What the user typed into the site's properties cannot end the tag.
        WriteMeta(out, QStringLiteral("author"), EscapeAttributeValue(m_pSite->GetAuthorsText()));
        WriteMeta(out, QStringLiteral("description"), EscapeAttributeValue(m_pSite->GetDescriptionText()));
        WriteMeta(out, QStringLiteral("keywords"), EscapeAttributeValue(m_pSite->GetKeywordsText()));
    }
    WriteNewlines(out, 1);
    WriteTitle(out, title);
}

void CFolioDoc::WriteScriptBlock(CHTMLStream& out, int version)
{
    const bool both = SiteBuildsHTML32() && SiteBuildsHTML40();
    const bool audio = m_pAudioClipTable->HasClips() && m_pAudioClipTable->HasObjectSounds();
    if (!both && !audio)
        return;
    WriteScriptStart(out, QStringLiteral("JavaScript"));
    if (SiteSuppressesScriptErrors()) {
        WriteHTMLLine(out, QStringLiteral("window.onerror = null;"));
        WriteNewlines(out, 1);
    }
    if (both)
        WriteFileToHTML(out, RedirectScriptPath(version == kVersionHTML40 ? kIdsRedirect40 : kIdsRedirect32));
    if (audio)
        m_pAudioClipTable->WriteScript(out);
    WriteScriptEnd(out);
}

void CFolioDoc::WriteBodyTag(CHTMLStream& out, const QString& mediaFolder, const QString& mediaAddress,
                             int& objectNumber)
{
    WriteIndent(out);
    IncHTMLIndent();
    out << "<BODY";
    m_pBackground->WriteHTML32(out, mediaFolder, mediaAddress, objectNumber++);
    out << " LINK=\"" << m_linkColor.GetHTMLText() << "\"";
    out << " VLINK=\"" << m_visitedLinkColor.GetHTMLText() << "\"";
    if (!m_strBodyTagHTML.isEmpty())
        out << " " << m_strBodyTagHTML;
    out << ">";
    WriteNewlines(out, 2);
}

// ---------------------------------------------------------------------------------------
// The link pass

bool CFolioDoc::ResolveLinks(CTextBuffer& buffer, const QString& path, UINT pageUrlId, int pageUrlMode,
                             const QString& mediaAddress)
{
    const QString pageUrl = m_pSite ? m_pSite->GetPageFileName(m_strPageName, pageUrlMode) : QString();
    const QString siteName = ShortName(m_pSite ? m_pSite->GetSiteNameText() : QString());
    if (!buffer.LoadFile(path) || !buffer.ReplaceAll(LoadString(pageUrlId), pageUrl) ||
        !buffer.ReplaceAll(LoadString(placeholder::kThisFolderUrl), mediaAddress) ||
        !buffer.ReplaceAll(LoadString(placeholder::kThisSiteName), siteName)) {
        m_strError = LinkPassError(buffer);
        return false;
    }
    return true;
}

bool CFolioDoc::ResolveLinks32(const QString& path, const QString& mediaAddress)
{
    CTextBuffer buffer;
    if (!ResolveLinks(buffer, path, placeholder::kDynamicPageUrl, kVersionHTML40, mediaAddress))
        return false;
    if (!buffer.SaveFile(path)) {
        m_strError = LinkPassError(buffer);
        return false;
    }
    return true;
}

bool CFolioDoc::ResolveLinks40(const QString& path, const QString& mediaAddress)
{
    CTextBuffer buffer;
    if (!ResolveLinks(buffer, path, placeholder::kStaticPageUrl, kVersionHTML32, mediaAddress))
        return false;
    if (buffer.FindFirst(LoadString(placeholder::kDynamicCss))) {
        QString line;
        if (!buffer.SelectLineAt(buffer.GetSelectionStart()) || !buffer.GetSelectedText(line)) {
            m_strError = LoadString(kIdsStyleSheetFailed);
            return false;
        }
        qsizetype text = 0;
        while (text < line.size() && line[text].isSpace() && line[text] != u'\r' && line[text] != u'\n')
            ++text;
        if (InsertStyleSheet(buffer, static_cast<int>(text) / 2) != 0) {
            m_strError = LoadString(kIdsStyleSheetFailed);
            return false;
        }
    }
    if (!buffer.SaveFile(path)) {
        m_strError = LinkPassError(buffer);
        return false;
    }
    return true;
}

int CFolioDoc::InsertStyleSheet(CTextBuffer& buffer, int depth)
{
    int result = 0;
    if (m_styleMap.empty()) {
        if (!buffer.ReplaceSelection(QString()))
            result = 1;
    } else {
        // The block is written in memory, at the depth of the line it replaces.
        const int previousDepth = GetHTMLIndent();
        CHTMLStream out;
        SetHTMLIndent(depth);
        WriteStyleStart(out, QStringLiteral("text/css"));
        for (const CStyleClass& entry : m_styleMap) {
            WriteIndent(out);
            out << "." << entry.name << " {" << entry.style << "}";
            WriteNewlines(out, 1);
        }
        WriteStyleEnd(out);
        SetHTMLIndent(previousDepth);
        CTextBuffer block;
        if (!block.SetBytes(out.Data()) || !buffer.ReplaceSelection(block))
            result = 1;
    }
    ClearStyleMap();
    return result;
}
