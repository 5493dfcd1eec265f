// CWelcomeDlg: the picture window shown at start-up when no site was named, and when a
// site is closed. It offers a new site, a site to open, a page template and the recent
// sites; while the mouse is over one of the four action buttons a large preview picture
// says what it does. The window is drawn from pictures: the background (470) with the
// title (469) on it, the five previews (474, 452, 473, 471, 472) and the hover buttons.
//
// The choice is carried out through the host (the main frame) once the window is closed;
// opening a page template is done while it is open, and it stays open when that fails.
#pragma once

#include "app/ui/HoverButton.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>

class QListWidget;

// What the welcome window does to the program.
class IWelcomeHost {
  public:
    virtual ~IWelcomeHost() = default;
    virtual void OnFileNew() = 0;
    virtual void OnFileOpen() = 0;
    virtual bool OpenWebSite(const QString& path) = 0;
    virtual bool OpenTemplate(const QString& path) = 0;
    // The recent-file list, most recent first; entries may be empty.
    virtual QStringList RecentFiles() const = 0;
};

class CWelcomeDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 285;
    // Results.
    static constexpr int kResultNewSite = 3;
    static constexpr int kResultTemplateOpened = 4;
    static constexpr int kResultOpenSite = 5;
    static constexpr int kResultOpenRecent = 6;
    // Controls.
    static constexpr int kCancelId = 2;
    static constexpr int kNewSiteId = 1078;
    static constexpr int kOpenSiteId = 1079;
    static constexpr int kOpenTemplateId = 1080;
    static constexpr int kOpenRecentId = 1290;
    static constexpr int kRecentListId = 1291;
    // The preview pictures, by index, and where they are drawn.
    static constexpr std::array<int, 5> kPreviews = {474, 452, 473, 471, 472};
    static constexpr int kPreviewLeft = 349;
    static constexpr int kPreviewTop = 73;
    static constexpr int kPreviewWidth = 235;
    static constexpr int kPreviewHeight = 293;

    CWelcomeDlg(IWelcomeHost& host, QWidget* parent);

    // Runs the window and carries out the choice through the host. Always true.
    bool DoModal();

    // The line of a recent entry: the name after the last "/" or "\" and before ".lsf"
    // (in any letter case); empty when the name has no ".lsf".
    static QString RecentLineText(const QString& path);

    int PreviewIndex() const { return m_nPreview; }
    QRect PreviewRect() const { return QRect(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight); }
    const QImage& PreviewPicture(int index) const { return m_previews[index]; }
    CHoverButton* Button(int id) const;
    QListWidget* RecentList() const { return m_recent; }
    const QString& ChosenRecentPath() const { return m_strRecentPath; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SetPreview(int index);
    void OnHoverEnter(CHoverButton* button);
    void FillRecentList();
    void OnOpenTemplate();
    void OnOpenRecent();

    IWelcomeHost& m_host;
    QImage m_background; // with the title drawn on it
    std::array<QImage, 5> m_previews;
    int m_nPreview = 0;
    std::array<CHoverButton*, 5> m_buttons{};
    QListWidget* m_recent = nullptr;
    QStringList m_recentFiles;
    QString m_strRecentPath;
};
