/*
 * Lets the user choose a picture's transparent colour by clicking a pixel or a palette swatch, and
 * writes each pick straight into the graphic object passed in. The constructor lays out the areas,
 * reduces the picture to 256 colours and takes its palette. Clicks reach PickAt through
 * mousePressEvent; it updates the object, the current colour and the selected swatch, then asks
 * the areas to repaint. Swatch and picture rectangles are worked out on first use in dialog
 * coordinates and shared by hit testing and painting.
 */
#include "editor/ui/TransparencyColorDlg.h"

#include "common/ShellUtils.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "objects/ui/DialogUnits.h"

#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <functional>

// A framed area of the dialog that the dialog paints. Clicks go on to the dialog.
class CTransparencyPaintArea : public QFrame {
  public:
    CTransparencyPaintArea(std::function<void(QPainter&, const QRect&)> paint, QWidget* parent)
        : QFrame(parent), m_paint(std::move(paint))
    {
    }

  protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QFrame opens its own, as a widget can have
            // only one active painter at a time. The frame is thus drawn over the content.
            QPainter painter(this);
            m_paint(painter, contentsRect());
        }
        QFrame::paintEvent(event);
    }

  private:
    std::function<void(QPainter&, const QRect&)> m_paint;
};

namespace {

QRect DialogRect(const QWidget& dialog, int x, int y, int w, int h)
{
    // Position and size are both given in dialog units, so the layout scales with the dialog's
    // font.
    const QSize origin = dialog_units::ToPixels(dialog, x, y);
    const QSize size = dialog_units::ToPixels(dialog, w, h);
    return {origin.width(), origin.height(), size.width(), size.height()};
}

CRect ToCRect(const QRect& r)
{
    // CRect's right and bottom are exclusive, while QRect::right() is left + width - 1. For left
    // 10 and width 5 this gives 15, where right() would give 14.
    return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

COLORREF FromRgb(QRgb rgb)
{
    // The two types store red and blue at opposite ends of the value, so the channels are taken
    // apart and put together again.
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void FillColorRect(QPainter& painter, const CRect& r, COLORREF color)
{
    // A small swatch can shrink to nothing once its margin is taken off; such rectangles are
    // skipped.
    if (!r.IsRectEmpty())
        painter.fillRect(r.ToQRect(), ToQColor(color));
}

} // namespace

CTransparencyColorDlg::CTransparencyColorDlg(CGraphicObject* copy, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Select Transparency Color"));
    setFixedSize(dialog_units::ToPixels(*this, 398, 223));

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setGeometry(DialogRect(*this, 330, 10, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("button2"));
    cancel->setGeometry(DialogRect(*this, 330, 30, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* group = new QGroupBox(tr(" Transparent Color "), this);
    group->setObjectName(QStringLiteral("button1123"));
    // The title is wider in this system's dialog font than the box was drawn for: the box
    // grows to the right, up to the buttons, until the whole title shows.
    QRect box = DialogRect(*this, 229, 5, 70, 40);
    // The buttons start at 330 units and the box at 229; keeping 4 units free leaves 97 for the
    // box.
    const int room = DialogRect(*this, 229, 5, 330 - 229 - 4, 40).width();
    // The label stands about a character in from each side of the frame.
    const int wanted = group->fontMetrics().horizontalAdvance(group->title()) +
                       2 * group->fontMetrics().averageCharWidth() + 4;
    // The clamp needs its lower bound to be no larger than the upper one; the drawn width of 70
    // units against 97 keeps that true.
    box.setWidth(std::clamp(wanted, box.width(), room));
    group->setGeometry(box);
    group->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Binds one of the paint methods to a new frame. The frames are direct children of the dialog,
    // so their geometry() is in the same coordinates as the points PickAt receives.
    const auto area = [this](auto member, const char* name, QRect geometry, QFrame::Shadow shadow) {
        auto* frame = new CTransparencyPaintArea(
            [this, member](QPainter& painter, const QRect& r) { (this->*member)(painter, r); }, this);
        frame->setObjectName(QString::fromLatin1(name));
        frame->setFrameStyle(QFrame::Box | shadow);
        frame->setGeometry(geometry);
        return frame;
    };
    m_picture = area(&CTransparencyColorDlg::PaintPicture, "static1193", DialogRect(*this, 5, 7, 215, 210),
                     QFrame::Sunken);
    m_sample = area(&CTransparencyColorDlg::PaintSample, "static1196", DialogRect(*this, 234, 15, 60, 25),
                    QFrame::Plain);
    m_swatchArea = area(&CTransparencyColorDlg::PaintSwatches, "static1199",
                        DialogRect(*this, 226, 55, 165, 162), QFrame::Sunken);
    // The sample lies inside the group box but is its sibling, so the box has to stay beneath it.
    group->lower();

    if (!copy)
        return;
    m_crColor = copy->GetTransparentColor();
    // The eyedropper's source: the picture reduced to 256 colours with a palette of its
    // own, which the copy takes as well.
    std::unique_ptr<CLeadBitmap> working = copy->GetImage();
    // The steps run in order and the first failure stops the setup. m_pCopy is then not set, and
    // PickAt turns every click away.
    if (!working || working->ReduceTo256Colors(false, false) != CLeadBitmap::kSuccess ||
        working->OptimizePalette() != CLeadBitmap::kSuccess ||
        copy->ReplaceImage(*working, true) != CGraphicObject::kSuccess)
        return;
    m_pCopy = copy;
    m_pWorking = std::move(working);
    // The palette comes from the picture as the object now holds it, with the working bitmap's as
    // a fallback.
    if (const std::unique_ptr<CLeadBitmap> shown = copy->GetImage())
        m_palette = shown->Palette();
    else
        m_palette = m_pWorking->Palette();
    // The swatches show the entries the picture uses: a palette grown to 256 entries by
    // the reduction ends after the last one a pixel refers to.
    const QImage& pixels = m_pWorking->Image();
    if (pixels.format() == QImage::Format_Indexed8) {
        int used = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            const uchar* row = pixels.constScanLine(y);
            // Adding 1 turns the highest index into a count: if the largest index used is 17, 18
            // entries are kept. Unused entries below it stay, so indices still match their
            // swatches.
            for (int x = 0; x < pixels.width(); ++x)
                used = std::max(used, int(row[x]) + 1);
        }
        m_palette = m_palette.mid(0, std::min<qsizetype>(used, m_palette.size()));
    }
    // A colour missing from the palette gives -1, and no swatch is framed.
    m_nSelected = FindPaletteIndex(m_crColor);
}

CTransparencyColorDlg::~CTransparencyColorDlg() = default;

COLORREF CTransparencyColorDlg::GetSwatchColor(int n) const
{
    // The grid can have more cells than the shortened palette has entries; numbers past its end
    // give grey.
    if (n < 0 || n >= m_palette.size())
        return kGrey;
    return FromRgb(m_palette[n]);
}

int CTransparencyColorDlg::FindPaletteIndex(COLORREF color) const
{
    // The mask drops the high byte, which in a COLORREF can hold flags and not colour. Among equal
    // entries the first one wins.
    for (int i = 0; i < m_palette.size(); ++i)
        if (FromRgb(m_palette[i]) == (color & 0xFFFFFF))
            return i;
    return -1;
}

CRect CTransparencyColorDlg::GetSwatchArea() const
{
    return ToCRect(m_swatchArea->geometry());
}

CRect CTransparencyColorDlg::GetPictureArea() const
{
    return ToCRect(m_picture->geometry());
}

CRect CTransparencyColorDlg::GetSampleRect() const
{
    return ToCRect(m_sample->geometry());
}

CRect CTransparencyColorDlg::GetSwatchRect(int n)
{
    if (n < 0 || n >= kSwatchCount)
        return {};
    // Each cell is computed once and kept, which is sound because the dialog has a fixed size.
    // Cells run row by row, 16 to a row: n = 37 lands in column 5 of row 2.
    if (m_swatches[n].IsRectEmpty()) {
        const CRect area = GetSwatchArea();
        const int cw = area.Width() / 16;
        const int ch = area.Height() / 16;
        const int left = area.left + 4 + cw * (n % 16);
        const int top = area.top + 4 + ch * (n / 16);
        m_swatches[n] = CRect(left, top, left + cw, top + ch);
    }
    return m_swatches[n];
}

CRect CTransparencyColorDlg::GetPictureRect()
{
    if (m_rectPicture.IsRectEmpty() && m_pCopy) {
        const CRect area = GetPictureArea();
        const CSize natural = m_pCopy->GetNaturalSize();
        // A natural size of 0 is raised to 1 so that the fitting has a real proportion to work
        // with.
        CRect fitted(0, 0, std::max<int>(1, natural.cx), std::max<int>(1, natural.cy));
        FitRectInRect(fitted, area, true);
        // However small the picture and the area, one pixel stays.
        if (fitted.Width() < 1)
            fitted.right = fitted.left + 1;
        if (fitted.Height() < 1)
            fitted.bottom = fitted.top + 1;
        m_rectPicture = fitted;
        // One pixel shown is one pixel of the working bitmap.
        if (m_pWorking)
            m_pWorking->Size(fitted.Width(), fitted.Height(), 0);
    }
    return m_rectPicture;
}

// Takes a point in dialog coordinates and returns true only when the transparent colour really
// changed.
bool CTransparencyColorDlg::PickAt(CPoint point)
{
    if (!m_pCopy)
        return false;
    bool picked = false;
    COLORREF color = 0;
    // A click in the swatch area is settled here, even if it falls in the margin around the cells
    // and picks nothing.
    if (GetSwatchArea().PtInRect(point)) {
        for (int n = 0; n < kSwatchCount && !picked; ++n) {
            if (GetSwatchRect(n).PtInRect(point)) {
                color = GetSwatchColor(n);
                picked = true;
            }
        }
    } else if (m_pWorking && GetPictureRect().PtInRect(point)) {
        const CRect r = GetPictureRect();
        // With the picture at left 20 and top 30, a click at (25, 42) reads column 5, row 12. Note
        // that GetPixelColor takes the row first.
        const int column = point.x - r.left;
        const int row = point.y - r.top;
        // The working bitmap has the fitted size; a point it does not hold picks nothing.
        if (column >= 0 && row >= 0 && column < m_pWorking->Width() && row < m_pWorking->Height()) {
            color = m_pWorking->GetPixelColor(row, column);
            // The pixel may come back as a palette index; it is looked up so that a plain RGB
            // value is stored and compared.
            if (IsPaletteIndex(color))
                color = GetSwatchColor(GetPaletteIndex(color));
            picked = true;
        }
    }
    // Picking the current colour again counts as no pick and saves the repaint.
    if (!picked || color == m_pCopy->GetTransparentColor())
        return false;
    m_pCopy->SetTransparentColor(color);
    m_crColor = color;
    m_nSelected = FindPaletteIndex(color);
    m_swatchArea->update();
    m_sample->update();
    m_picture->update();
    return true;
}

void CTransparencyColorDlg::mousePressEvent(QMouseEvent* event)
{
    // Qt maps the position as an unhandled press moves from a child to its parent, so this point
    // is relative to the dialog even when a frame was clicked.
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && PickAt(CPoint(p.x(), p.y()))) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CTransparencyColorDlg::PaintSample(QPainter& painter, const QRect& area)
{
    FillColorRect(painter, ToCRect(area), m_crColor);
}

void CTransparencyColorDlg::PaintPicture(QPainter& painter, const QRect& area)
{
    FillColorRect(painter, ToCRect(area), kGrey);
    if (!m_pCopy)
        return;
    // The copy is transparent: the grey shows wherever the chosen colour is.
    CRect r = GetPictureRect();
    const QPoint offset = m_picture->geometry().topLeft();
    // The cached rectangle is in dialog coordinates, but the painter's origin is the frame's
    // corner. With the frame at x = 8, a left edge of 20 becomes 12.
    r.OffsetRect(-offset.x(), -offset.y());
    m_pCopy->DrawImage(painter, r, true, 0);
}

void CTransparencyColorDlg::PaintSwatches(QPainter& painter, const QRect&)
{
    const QPoint offset = m_swatchArea->geometry().topLeft();
    for (int n = 0; n < kSwatchCount; ++n) {
        CRect r = GetSwatchRect(n);
        r.OffsetRect(-offset.x(), -offset.y());
        // The white frame goes in first and the colour over its middle, leaving a white ring. It
        // reaches one pixel into the neighbours, which is just the margin they leave unpainted.
        if (n == m_nSelected) {
            CRect frame = r;
            frame.InflateRect(1, 1);
            FillColorRect(painter, frame, 0xFFFFFF);
        }
        r.DeflateRect(1, 1);
        FillColorRect(painter, r, GetSwatchColor(n));
    }
}

void CTransparencyColorDlg::accept()
{
    // The working bitmap serves only for picking and is released at once; the chosen colour is
    // already in the object.
    m_pWorking.reset();
    QDialog::accept();
}

void CTransparencyColorDlg::reject()
{
    // A pick made before cancelling stays set in the object; only the dialog's result tells the
    // caller to disregard it.
    m_pWorking.reset();
    QDialog::reject();
}
