/*
 * Shows the built site in an embedded browser and passes what happens there to the shell. Create
 * looks up the start path, builds the view and loads that path; from then on CPage reports
 * main-frame navigations to OnNavigation, which sets the document's address and the address pane
 * together. RunCommand steers the same browser. The profile must outlive the page, and m_printer
 * both keeps a running print's printer alive and marks the view as busy until a finished signal
 * clears it.
 */
#include "documents/ui/WebView.h"

#include "documents/WebSiteDoc.h"
#include "objects/ui/EnterURLDlg.h"
#include "platform/StringTable.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPrinter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// A leading slash means a path on disk; other text goes through Qt's guess at what a user typed,
// which adds a missing scheme.
QUrl AddressToUrl(const QString& address)
{
    if (address.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(address);
    return QUrl::fromUserInput(address);
}

QString UrlToAddress(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

} // namespace

// Tells the view of every main-frame navigation before it goes on.
class CWebView::CPage : public QWebEnginePage {
  public:
    CPage(QWebEngineProfile* profile, CWebView& view, QObject* parent)
        : QWebEnginePage(profile, parent), m_view(view)
    {
    }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Frames inside a page load through here too, but must not replace the address of the page
        // itself.
        if (isMainFrame)
            m_view.OnNavigation(UrlToAddress(url));
        return true;
    }

  private:
    CWebView& m_view;
};

// errorStringId is written only when nullptr is returned. The start path is tested first, so no
// browser is built when there is nothing to show.
std::unique_ptr<CWebView> CWebView::Create(IPreviewShell& shell, UINT& errorStringId, QWidget* parent)
{
    const QString start = CWebSiteDoc::GetPreviewStartPath();
    if (start.isEmpty()) {
        errorStringId = kNoStartPathStringId;
        return nullptr;
    }
    std::unique_ptr<CWebView> view(new CWebView(shell, parent));
    if (!view->m_browser || !view->m_browser->page()) {
        errorStringId = kNoBrowserStringId;
        return nullptr;
    }
    view->m_browser->setUrl(AddressToUrl(start));
    return view;
}

CWebView::CWebView(IPreviewShell& shell, QWidget* parent)
    : QWidget(parent), m_shell(shell), m_profile(std::make_unique<QWebEngineProfile>())
{
    setAcceptDrops(true);
    m_browser = new QWebEngineView(this);
    // The browser would otherwise take drops itself; switched off, they reach this view's
    // handlers, which refuse them.
    m_browser->setAcceptDrops(false);
    // Owned by the browser, so it goes with it and before the profile.
    auto* page = new CPage(m_profile.get(), *this, m_browser);
    m_browser->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);

    connect(page, &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { m_shell.SetPaneText(0, url); });
    connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // Shown, never opened.
        OnNavigation(UrlToAddress(request.requestedUrl()));
    });
    connect(page, &QWebEnginePage::titleChanged, this,
            [this] { m_shell.RefreshTitle(site_services::TitleReason::PreviewTitle); });
    // Either print path ends here. The printer goes before the signal, so a slot may start the
    // next print at once without PrintPage turning it away.
    const auto finished = [this](bool success) {
        m_printer.reset();
        emit printFinished(success);
    };
    connect(m_browser, &QWebEngineView::printFinished, this, finished);
    connect(page, &QWebEnginePage::pdfPrintingFinished, this,
            [finished](const QString&, bool success) { finished(success); });
}

// Left to QWidget's destructor, the browser child would be deleted only after the members,
// m_profile among them.
CWebView::~CWebView()
{
    // The page goes before its profile.
    delete m_browser;
    m_browser = nullptr;
}

void CWebView::OnNavigation(const QString& address)
{
    m_doc.SetCurrentAddress(address);
    m_shell.SetPaneText(1, address);
}

bool CWebView::IsWebCommand(UINT id)
{
    switch (id) {
    case kWebForward:
    case kWebBack:
    case kWebRefresh:
    case kWebStop:
    case kWebBackToPreview:
    case kWebGoTo:
        return true;
    default:
        return false;
    }
}

// True means the id is one of the commands, even when nothing moved: no history to go to, a
// cancelled dialog or an empty address.
bool CWebView::RunCommand(UINT id)
{
    QWebEnginePage* page = m_browser->page();
    switch (id) {
    case kWebBack:
        if (page->history()->canGoBack())
            page->history()->back();
        else
            m_shell.ShowMessage(LoadString(kCantGoBackStringId));
        return true;
    case kWebForward:
        if (page->history()->canGoForward())
            page->history()->forward();
        else
            m_shell.ShowMessage(LoadString(kCantGoForwardStringId));
        return true;
    case kWebStop:
        page->triggerAction(QWebEnginePage::Stop);
        return true;
    case kWebRefresh:
        page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
        return true;
    case kWebGoTo: {
        CEnterURLDlg dialog(this);
        if (m_shell.RunDialog(dialog) != QDialog::Accepted)
            return true;
        const QString address = dialog.GetURL();
        if (address.isEmpty() || address == QStringLiteral("http://"))
            return true;
        m_doc.SetCurrentAddress(address);
        m_browser->setUrl(AddressToUrl(address));
        return true;
    }
    case kWebBackToPreview: {
        // Asked again on each use, so a start path that has changed since Create is followed.
        const QString start = CWebSiteDoc::GetPreviewStartPath();
        if (!start.isEmpty())
            m_browser->setUrl(AddressToUrl(start));
        return true;
    }
    default:
        return false;
    }
}

void CWebView::PrintPage(std::unique_ptr<QPrinter> printer)
{
    if (m_printer)
        return; // one print at a time
    // Printing goes on after this call returns, so the printer is held in a member, not a local.
    m_printer = printer ? std::move(printer) : std::make_unique<QPrinter>();
    // A PDF file is written by the browser itself, so its text stays text; a real printer
    // gets the pages as the browser paints them.
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty()) {
        m_browser->page()->printToPdf(m_printer->outputFileName(), m_printer->pageLayout());
        return;
    }
    m_browser->print(m_printer.get());
}

void CWebView::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void CWebView::dropEvent(QDropEvent* event)
{
    event->ignore();
}
