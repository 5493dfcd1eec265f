// The item pane of list-box galleries: a multi-column, owner-drawn list whose rows run
// top to bottom and wrap into columns, one row per item (the row is the item index). The
// owner draws each row; a press on a row starts dragging its item, a double-click opens it.
#pragma once

#include "gallery/ui/BrowserPane.h"
#include "gallery/ui/PaneGroup.h"

#include <QListView>
#include <memory>

class CBrowserListModel;
class CBrowserListDelegate;

class CBrowserListBox : public QListView {
  public:
    CBrowserListBox(CBrowserItemSource* owner, QWidget* parent);
    ~CBrowserListBox() override;

    // Rows 0 to count - 1.
    void ResetContent(int count);
    int RowCount() const;
    // Sets the column width and row height; the row height is kept from the first call.
    void SetColumnWidth(int width);
    int GetColumnWidth() const { return m_columnWidth; }
    // How often a new column width was set.
    int ColumnWidthChanges() const { return m_columnWidthChanges; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    int RowAt(const QPoint& point) const;

    CBrowserItemSource* m_pOwner; // not owned
    std::unique_ptr<CBrowserListModel> m_model;
    std::unique_ptr<CBrowserListDelegate> m_delegate;
    int m_columnWidth = 0;
    int m_rowHeight = 0;
    int m_columnWidthChanges = 0;
};

class CListBoxPane : public CChildPane {
  public:
    CListBoxPane(CBrowserItemSource* owner, int orientation);
    ~CListBoxPane() override;
    CListBoxPane(const CListBoxPane&) = delete;
    CListBoxPane& operator=(const CListBoxPane&) = delete;

    // Makes the list box (one control id).
    int Create(QWidget* parent, CPoint origin, int firstId) override;
    void Destroy() override;
    void GetRect(CRect& rect) override;
    // Rebuilds one row per item; the arguments are not used.
    void Refresh(int item, int hint) override;
    // Keeps the pane's top-left corner and ends 2 pixels inside the area.
    bool Layout(QWidget* parent, const CRect& area) override;
    void InvalidateAll() override;

    CBrowserListBox* ListBox() const { return m_listBox.get(); }

    // Size requests for any dock side.
    static PaneSizes GetSizes(int thumbnailSize);

  private:
    void UpdateColumnWidth();

    std::unique_ptr<CBrowserListBox> m_listBox;
};
