// The preview window's document and view: CWebDoc keeps the address last navigated to;
// CWebView shows the built site in an embedded browser (Qt WebEngine, an off-the-record
// profile, so previews leave no cookies or cache behind).
//
// The browser's notices reach the shell through IPreviewShell:
//     a main-frame navigation      current address := it; status pane 1 shows it
//     a hovered link               status pane 0 shows its address
//     a request for a new window   current address := its address; pane 1; no window opens
//     a title change               the main frame's title is refreshed (reason 6)
// Drops onto the view are refused.
#pragma once

#include "documents/SiteServices.h"
#include "platform/Types.h"

#include <QPrinter>
#include <QString>
#include <QWidget>
#include <memory>

class QDialog;
class QWebEngineProfile;
class QWebEngineView;

// What the preview asks of the shell.
class IPreviewShell {
  public:
    virtual ~IPreviewShell() = default;
    // Pane 0 is the prompt pane, pane 1 the address pane.
    virtual void SetPaneText(int pane, const QString& text) = 0;
    virtual void RefreshTitle(site_services::TitleReason reason) = 0;
    virtual void ShowMessage(const QString& text) = 0;
    // Runs a dialog modally; its result.
    virtual int RunDialog(QDialog& dialog) = 0;
};

class CWebDoc {
  public:
    // Nothing to save: a preview has no data of its own.
    const QString& GetCurrentAddress() const { return m_strCurrentAddress; }
    void SetCurrentAddress(const QString& address) { m_strCurrentAddress = address; }

  private:
    QString m_strCurrentAddress;
};

class CWebView : public QWidget {
    Q_OBJECT
  public:
    static constexpr UINT kNoBrowserStringId = 61464;
    static constexpr UINT kNoStartPathStringId = 61465;
    static constexpr UINT kCantGoBackStringId = 61466;
    static constexpr UINT kCantGoForwardStringId = 61467;
    static constexpr UINT kCantStopStringId = 61468;

    enum : UINT {
        kWebForward = 32823,
        kWebBack = 32824,
        kWebRefresh = 32825,
        kWebStop = 32826,
        kWebBackToPreview = 32992,
        kWebGoTo = 32993,
    };

    // A view on the preview start path; nullptr with the message's string id when there is
    // no start path (no build has run) or no browser can be made.
    static std::unique_ptr<CWebView> Create(IPreviewShell& shell, UINT& errorStringId,
                                            QWidget* parent = nullptr);
    ~CWebView() override;

    CWebDoc& GetDocument() { return m_doc; }
    QWebEngineView* Browser() const { return m_browser; }

    // One of the six Web commands; false for another id.
    bool RunCommand(UINT id);
    static bool IsWebCommand(UINT id);
    // Prints the shown page on the printer (the default printer when none), without asking.
    void PrintPage(std::unique_ptr<QPrinter> printer = nullptr);

  signals:
    void printFinished(bool success);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    explicit CWebView(IPreviewShell& shell, QWidget* parent);
    void OnNavigation(const QString& address);

    class CPage;
    IPreviewShell& m_shell;
    CWebDoc m_doc;
    // The profile outlives the page that uses it (the view and page go first).
    std::unique_ptr<QWebEngineProfile> m_profile;
    QWebEngineView* m_browser = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};
