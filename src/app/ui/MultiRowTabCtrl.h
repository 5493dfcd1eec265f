// A tab control whose tabs wrap into rows by the control's width (the toolkit's tab bar has
// one row). Tabs sit along the top edge above a framed display area; the row that holds the
// selected tab is always the one next to the display area, the others keep their order
// above it. Each tab shows an image of the control's image list and its text; a tab's text
// colour is asked of the owner, so the selected label can be painted apart from the rest.
//
// AdjustRect turns a control rectangle into its display area and back; the number of rows
// depends on the width, and DisplayRectFor works it out for any size without moving the
// control.
#pragma once

#include "platform/ColorRef.h"
#include "platform/Geometry.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class CMultiRowTabCtrl : public QWidget {
    Q_OBJECT
  public:
    explicit CMultiRowTabCtrl(QWidget* parent = nullptr);
    ~CMultiRowTabCtrl() override;

    // Appends a tab; its index.
    int InsertItem(const QString& text, int image, void* data);
    void DeleteAllItems();
    int GetItemCount() const { return int(m_items.size()); }
    void* GetItemData(int index) const;
    QString GetItemText(int index) const;
    int GetItemImage(int index) const;
    void SetItemImage(int index, int image);
    // -1 when no tab is selected.
    int GetCurSel() const { return m_nCurSel; }
    // Selects without the change notices; the previous selection.
    int SetCurSel(int index);
    // Selects as a click does: SelChanging, then (when not refused) the change and SelChange.
    void SelectTab(int index);

    // The image list: every picture of one size.
    void SetImageList(std::vector<QPixmap> images);
    const std::vector<QPixmap>& ImageList() const { return m_images; }
    void SetPadding(CSize padding);
    void SetTabFont(const QFont& font);

    // The owner's colour of a tab's label (index, whether it is the selected one).
    void SetColorSource(std::function<COLORREF(int, bool)> source) { m_colorSource = std::move(source); }

    // Control rectangle to display area (larger false) or back (larger true).
    CRect AdjustRect(bool larger, const CRect& rect) const;
    // The display area of a control of that rectangle, without moving this one.
    CRect DisplayRectFor(const CRect& control) const { return AdjustRect(false, control); }
    int GetRowCount() const { return RowsFor(width()); }
    int RowsFor(int controlWidth) const;
    // The tab's rectangle in the control, or an empty one.
    CRect GetItemRect(int index) const;
    // The tab under the point, or -1.
    int HitTest(const QPoint& point) const;
    int TabHeight() const;

  signals:
    // Before the selection changes; set *allow to false to refuse it.
    void SelChanging(bool* allow);
    void SelChange();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Item {
        QString text;
        int image = -1;
        void* data = nullptr;
    };
    struct Placed {
        int row = 0;
        int left = 0;
        int width = 0;
    };
    int NaturalWidth(int index) const;
    // Rows of tab indexes for the width, in the order they are shown from the top.
    std::vector<std::vector<int>> Rows(int controlWidth) const;
    void Relayout();
    // Lays the tabs out again when the width changed since (a hidden control gets its
    // resize events only once shown).
    void EnsureLayout() const;

    std::vector<Item> m_items;
    std::vector<QPixmap> m_images;
    mutable std::vector<CRect> m_rects;
    mutable int m_layoutWidth = -1;
    int m_nCurSel = -1;
    CSize m_padding{6, 3};
    QFont m_font;
    std::function<COLORREF(int, bool)> m_colorSource;
};
