// CTransparencyColorDlg: Select Transparency Color. The user picks the colour of a
// picture that is drawn transparent, from the picture's palette or by clicking into the
// picture, and sees the result at once. The dialog works on a working copy that the
// caller prepares (a clone with transparency on): the copy takes the picture reduced to
// 256 colours and the chosen colour; the caller compares it with the page's object.
#pragma once

#include "platform/ColorRef.h"
#include "platform/Geometry.h"

#include <QDialog>
#include <QList>
#include <QRgb>
#include <memory>

class CGraphicObject;
class CLeadBitmap;
class QFrame;

class CTransparencyColorDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kSwatchCount = 256;
    static constexpr COLORREF kGrey = 0x808080;

    // The copy is not owned and may be nullptr (the dialog then offers nothing to pick).
    explicit CTransparencyColorDlg(CGraphicObject* copy, QWidget* parent = nullptr);
    ~CTransparencyColorDlg() override;

    // Whether the picture could be prepared (reduced to 256 colours).
    bool HasWorkingCopy() const { return m_pCopy != nullptr; }
    COLORREF GetColor() const { return m_crColor; }
    int GetSelectedSwatch() const { return m_nSelected; }
    // The colour of swatch n: palette entry n, grey beyond the palette.
    COLORREF GetSwatchColor(int n) const;
    // The first palette entry of exactly that colour, or -1.
    int FindPaletteIndex(COLORREF color) const;
    // Swatch n, the picture fitted into its area (at least 1 x 1) and the areas, in
    // dialog client coordinates.
    CRect GetSwatchRect(int n);
    CRect GetPictureRect();
    CRect GetSwatchArea() const;
    CRect GetPictureArea() const;
    CRect GetSampleRect() const;
    // A click at a dialog client point; true when it picked a new colour.
    bool PickAt(CPoint point);

    void accept() override;
    void reject() override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    friend class CTransparencyPaintArea;
    void PaintPicture(QPainter& painter, const QRect& area);
    void PaintSwatches(QPainter& painter, const QRect& area);
    void PaintSample(QPainter& painter, const QRect& area);

    CGraphicObject* m_pCopy = nullptr; // not owned; nullptr when preparing failed
    std::unique_ptr<CLeadBitmap> m_pWorking;
    QList<QRgb> m_palette;
    COLORREF m_crColor = 0xFFFFFF;
    int m_nSelected = -1;
    CRect m_rectPicture; // computed on first use
    CRect m_swatches[kSwatchCount];
    QFrame* m_picture;
    QFrame* m_sample;
    QFrame* m_swatchArea;
};
