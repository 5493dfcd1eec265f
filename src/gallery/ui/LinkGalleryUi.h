// The Links gallery's menus, dialogs and drop target in Qt: the context menu over the tab
// window, the Add Link and Link Description dialogs, and the drops onto the tab window,
// handed to the contents with the point in the window's coordinates.
#pragma once

#include "gallery/LinkContents.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

class QDialog;
class QWidget;

// Forwards the drags over one tab window to its Links contents.
class CLinkDropTarget : public QObject {
    Q_OBJECT
  public:
    CLinkDropTarget(CLinkContents& contents, QWidget* window);
    ~CLinkDropTarget() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CLinkContents& m_contents;
    QPointer<QWidget> m_window;
};

class CLinkGalleryUi : public link_gallery::ILinkGalleryUi {
  public:
    CLinkGalleryUi();
    ~CLinkGalleryUi() override;
    CLinkGalleryUi(const CLinkGalleryUi&) = delete;
    CLinkGalleryUi& operator=(const CLinkGalleryUi&) = delete;

    UINT TrackMenu(int x, int y, const std::vector<link_gallery::SMenuItem>& items,
                   CContentsSite* site) override;
    bool RunLinkDialog(UINT captionId, QString& title, QString& url, QString& description) override;
    void ShowLinkDescription(const QString& first, const QString& second, const QString& third) override;
    void ShowError(const QString& text) override;
    void RegisterDropTarget(CLinkContents& contents, CContentsSite* site) override;
    void RevokeDropTarget(CLinkContents& contents) override;

    // How dialogs run (default: exec); tests answer them without a modal loop.
    void SetModalRunner(std::function<int(QDialog&)> runner);
    // The drop target of the contents, or nullptr.
    CLinkDropTarget* DropTargetOf(const CLinkContents& contents) const;

  private:
    int RunModal(QDialog& dialog) const;

    std::function<int(QDialog&)> m_runner;
    std::map<const CLinkContents*, std::unique_ptr<CLinkDropTarget>> m_targets;
};

// The tab window of a contents site (the browser host's), or nullptr.
QWidget* LinkGalleryWindow(CContentsSite* site);
