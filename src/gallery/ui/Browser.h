// The window of a gallery tab. CBrowser is a tab (CBrowserTab) whose window, a plain white
// child of the tab control without controls of its own, exists only while the tab is shown:
// it is made when the tab is shown and destroyed when it is hidden. Its operations do
// nothing by themselves; CGalleryBrowser hands every one to its CBrowserHost, which owns
// the contents, the layout and the panes.
//
// Lifetime, as the tab control drives it: InitializeContents on insertion; on selection
// HideTabContents on the tab left, then SetOrientation and ShowTabContents on the new one;
// on a docking-side change the three on the current tab; at the end HideTabContents and
// TerminateContents before the browser is deleted.
#pragma once

#include "gallery/BrowserTabInfo.h"
#include "platform/ColorRef.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class CBrowserHost;
class CLinkCommands;
class CPaneWindowRouter;

// The tab's window: white, and painted by its panes' child windows.
class CBrowserWindow : public QWidget {
    Q_OBJECT
  public:
    CBrowserWindow(QWidget* parent, COLORREF background);
};

class CBrowser : public CBrowserTab {
  public:
    static constexpr COLORREF kBackgroundColor = 0xFFFFFF;

    CBrowser(const CBrowserTabInfo& info, QWidget* parent);
    ~CBrowser() override;
    CBrowser(const CBrowser&) = delete;
    CBrowser& operator=(const CBrowser&) = delete;

    // ---- CBrowserTab ----
    // Makes the window (hidden, zero size) in the parent; false when it cannot be made.
    bool CreateTabWindow() override;
    void ShowTabWindow() override;

    void DestroyWindow();
    // The window while the tab is shown, else nullptr.
    QWidget* GetWindow() const { return m_window.get(); }
    QWidget* GetParentWindow() const { return m_parent; }

    virtual void SetOrientation(DWORD /*dockStyle*/) {}
    virtual void HideTabContents() {}
    virtual void ShowTabContents() {}
    virtual void InitializeContents() {}
    virtual void TerminateContents() {}
    virtual void Notify(int /*argument*/) {}
    // The tab control tells every tab whether it is now the current one.
    virtual void NotifyCurrent(bool /*current*/) {}
    virtual CLinkCommands* GetCommandInterface() { return nullptr; }
    // The status-bar prompt for the point (screen coordinates); false when none.
    virtual bool GetPrompt(QWidget* /*window*/, CPoint /*screenPoint*/, QString& /*text*/) { return false; }
    virtual void ResetDrawCaches() {}
    virtual COLORREF GetBackgroundColor() { return kBackgroundColor; }
    virtual COLORREF GetInactiveColor();
    virtual COLORREF GetDialogColor(bool active);
    // A command offered to the tab; true when taken.
    virtual bool OnCmdMsg(UINT /*id*/, int /*code*/) { return false; }

    // Where the prompts of the window's panes go (empty text: clear).
    void SetPromptSink(std::function<void(const QString&)> sink) { m_promptSink = std::move(sink); }

  protected:
    // The window was just made.
    virtual void OnWindowCreated(QWidget& /*window*/) {}
    void ShowPrompt(const QString& text) const
    {
        if (m_promptSink)
            m_promptSink(text);
    }

  private:
    QPointer<QWidget> m_parent;
    std::unique_ptr<QWidget> m_window;
    std::function<void(const QString&)> m_promptSink;
};

class CGalleryBrowser final : public CBrowser {
  public:
    CGalleryBrowser(const CBrowserTabInfo& info, QWidget* parent);
    ~CGalleryBrowser() override;

    CBrowserHost& Host() const { return *m_host; }

    TabSizes GetTabSizes(DWORD dockStyle) override;
    void RelayoutTab() override;

    void SetOrientation(DWORD dockStyle) override;
    void HideTabContents() override;
    void ShowTabContents() override;
    void InitializeContents() override;
    void TerminateContents() override;
    CLinkCommands* GetCommandInterface() override;
    bool GetPrompt(QWidget* window, CPoint screenPoint, QString& text) override;
    void ResetDrawCaches() override;
    bool OnCmdMsg(UINT id, int code) override;

  protected:
    void OnWindowCreated(QWidget& window) override;

  private:
    std::unique_ptr<CBrowserHost> m_host;
    std::unique_ptr<CPaneWindowRouter> m_router;
};

// A gallery browser for the descriptor in the parent; the caller owns it.
std::unique_ptr<CBrowser> CreateGalleryBrowser(const CBrowserTabInfo& info, QWidget* parent);
