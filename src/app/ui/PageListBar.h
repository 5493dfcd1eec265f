// CPageListBar: the docked bar that lists the open site's pages in site order, marks the
// home page, and carries the Site Properties, Add Page and Delete Page buttons. A click on
// a page opens it, a right click sets or clears the home page, a slow second click edits
// the page's name. The main frame handles what these mean for the site; the bar keeps the
// list's contents, names and layout.
#pragma once

#include "app/ui/DockedBar.h"

#include <QListWidget>
#include <QString>
#include <functional>
#include <optional>

class QPushButton;

// The list of the bar: it tells about clicks, right clicks and finished label edits, and
// never writes an edited label itself (its owner decides).
class CPageList : public QListWidget {
    Q_OBJECT
  public:
    explicit CPageList(QWidget* parent);

  signals:
    void PageClicked(int index);
    void PageRightClicked(int index);
    void LabelEdited(int index, const QString& text);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool m_bLeftPress = false;
};

class CPageListBar : public CFODockedBar {
    Q_OBJECT
  public:
    static constexpr UINT kViewCommand = 32814;
    static constexpr UINT kSitePropertiesId = 1192;
    static constexpr UINT kAddPageId = 1049;
    static constexpr UINT kDeletePageId = 1281;
    static constexpr UINT kListId = 1006;
    static constexpr UINT kCloseBoxPromptId = 125;
    static constexpr UINT kNameTakenStringId = 181;
    static constexpr int kHomeImage = 0;
    static constexpr int kPageImage = 1;

    explicit CPageListBar(CDockedBarHost& host);
    ~CPageListBar() override;

    UINT GetViewCommandId() const override { return kViewCommand; }
    DWORD DockTo(DWORD side, bool force) override;
    CSize GetDockedSize(DWORD side) const override { return GetSizeForSide(side); }
    CSize GetSizeForSide(DWORD side) const override;
    CRect GetContentRect() const override;
    void LayoutControls();

    // A name no item has (in any case): the base itself first for number 0, then
    // "base n" with n rising. The base defaults to "Page".
    // Nothing when no free name was found.
    std::optional<QString> MakePageName(int number, const QString& base = QString()) const;
    bool IsNameUnique(const QString& name, int skipIndex) const;
    // The edit to apply, from a finished label edit: the item, new and old text. Nothing
    // for an unchanged or empty text; a name another item has shows the error first.
    struct SEditedName {
        int index;
        QString newText;
        QString oldText;
    };
    std::optional<SEditedName> GetEditedName(int index, const QString& text);

    void AddPage(int index, const QString& title, int image);
    // Appends; the new item's index.
    int InsertPage(const QString& title, int image);
    void DeletePageAt(int index);
    void DeleteAllPages();
    void SetPageText(int index, const QString& title);
    // Gives the item at the index the home image and every other item the page image
    // (-1: none).
    void MarkHomePage(int index);
    // The item that shows the home image, or -1.
    int MarkedHomePage() const;
    QStringList PageTitles() const;

    // The update pass: the list follows the site and the active page.
    void UpdateState(bool siteOpen, int activePage);

    CPageList* List() const { return m_list; }
    QPushButton* SitePropertiesButton() const { return m_siteProperties; }
    QPushButton* AddPageButton() const { return m_addPage; }
    QPushButton* DeletePageButton() const { return m_deletePage; }
    CSize ButtonSize() const { return CSize(m_nButtonWidth, m_nButtonHeight); }

  signals:
    // A button was pressed (its id).
    void ButtonCommand(UINT id);

  protected:
    void OnBarGeometryChanged() override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPushButton* MakeButton(UINT id, UINT captionId, const char* caption);

    int m_nButtonWidth = 0;
    int m_nButtonHeight = 0;
    QPushButton* m_siteProperties;
    QPushButton* m_addPage;
    QPushButton* m_deletePage;
    CPageList* m_list;
    QIcon m_images[2];
};
