// The cell of the Sounds and Links galleries: one named list, a bold centred title over
// an owner-drawn list box whose rows are the list's entries. Rows carry only the entry's
// value (its number within the list) and are placed by the owner's comparison, as in a
// sorted list box; texts are fetched from the owner whenever a row is drawn.
//
// The three list fonts (regular, bold, italic; "Arial 8 pt", which is Liberation Sans of
// 11 pixels at 96 dpi) and the row metrics are made once, on first use, and kept.
#pragma once

#include "gallery/ListDrawInfo.h"
#include "gallery/ui/BrowserPane.h"

#include <QFont>
#include <QLabel>
#include <QListView>
#include <memory>
#include <vector>

struct ListMetrics {
    ListFont fonts[3];
    int textWidth = 0;   // the widest of the three fonts' sample widths
    int rowHeight = 0;   // the tallest of their heights
    int titleHeight = 0; // the bold font's height
    int titleGap = 0;
};

const ListMetrics& GetListMetrics();

// The height of a list box of n rows, and the pane sizes for a "ThumnailSize" value.
int ListBoxHeight(int rows);
CSize GetListPaneSize(int thumbnailSize);
CSize GetListPaneMinSize(int thumbnailSize);

class CItemListPane;
class CItemListModel;
class CItemListDelegate;

class CItemListBox : public QListView {
  public:
    CItemListBox(CItemListPane* pane, QWidget* parent);
    ~CItemListBox() override;

    // The values in row order.
    const std::vector<int>& Rows() const;
    void ResetContent();
    // Inserts a row of that value where the owner's comparison puts it; its row.
    int AddRow(int value);
    int RowCount() const;
    // -1 clears the selection.
    void SetCurSel(int row);
    int GetCurSel() const;
    // The row under a point of the viewport; -1 (outside true) off the viewport, -1
    // (outside false) past the last row.
    int RowFromPoint(const QPoint& point, bool& outside) const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    CItemListPane* m_pPane; // not owned
    std::unique_ptr<CItemListModel> m_model;
    std::unique_ptr<CItemListDelegate> m_delegate;
};

class CItemListPane : public CBrowserPane, public CBrowserCell {
  public:
    explicit CItemListPane(CBrowserItemSource* owner);
    ~CItemListPane() override;
    CItemListPane(const CItemListPane&) = delete;
    CItemListPane& operator=(const CItemListPane&) = delete;

    // Menus and prompts over the pane: on a row they go to the owner with the row's
    // value; anywhere else over the pane they are swallowed.
    bool OnContextMenu(QWidget* window, CPoint screenPoint) override;
    bool GetPrompt(QWidget* window, CPoint screenPoint, QString& text) override;

    // The same index changes nothing; -1 reloads the list shown. The hint's low 16 bits
    // (0xFFFF: none) and high 16 bits are SelectEntry's value and by-row flag.
    void SetIndex(int index, int hint) override;
    void Move(const CRect& rect) override;
    bool Create(int x, int y, int cx, int cy, QWidget* parent, int id) override;
    void Invalidate() override {}
    void GetWindowRect(CRect& rect) override;
    void ScreenToParent(CRect& rect) override;
    void Show(bool show) override;
    int HitTest(CPoint point, bool& outside) override;
    void ClearIndex() override;

    void SelectEntry(int value, bool byRow);
    int FindRow(int value) const;
    int GetRowData(int row) const;

    // The list box's calls.
    void DrawRow(QPainter& painter, const CRect& rect, int value);
    int CompareRows(int value1, int value2);
    void OnRowDrag(int value);
    void OnRowActivate(int value);

    QLabel* Title() const { return m_pTitle.get(); }
    CItemListBox* ListBox() const { return m_pListBox.get(); }

    // The title's and the list box's parts of a pane rectangle.
    static void SplitRect(const CRect& rect, CRect& title, CRect& list);

  private:
    void Reload(int hint);

    std::unique_ptr<QLabel> m_pTitle;
    std::unique_ptr<CItemListBox> m_pListBox;
};
