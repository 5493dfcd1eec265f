/*
 * Shows a picture beside a copy reduced to 256 colours and gives the copy to the object on OK.
 * RebuildPreview makes the copy in m_pPreview, on first show and after each click of a check box;
 * the two panes only draw what they find when they paint. Until accept runs the object keeps its
 * own picture, and both ways of closing drop the copy.
 */
#include "objects/ui/Convert256Dlg.h"

#include "common/ShellUtils.h"
#include "imaging/LeadBitmap.h"
#include "objects/GraphicObject.h"
#include "objects/ui/DialogUnits.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

namespace {

const QColor kGround(0x80, 0x80, 0x80);

// A grey frame with a picture object drawn into it, fitted and centred.
class CPicturePane : public QFrame {
  public:
    // Takes a function instead of a pointer because the preview object is replaced at each
    // rebuild, and a stored pointer would dangle. The parent must not be null, as its font sets
    // the minimum size.
    CPicturePane(std::function<CGraphicObject*()> object, QWidget* parent)
        : QFrame(parent), m_object(std::move(object))
    {
        setMinimumSize(dialog_units::ToPixels(*parent, 165, 165));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The ground is painted first, so a pane without a picture shows plain grey and a fitted
        // picture has grey margins.
        painter.fillRect(rect(), kGround);
        CGraphicObject* object = m_object();
        if (!object || !object->HasImage())
            return;
        const CSize natural = object->GetNaturalSize();
        CRect area(0, 0, natural.cx, natural.cy);
        FitRectInRect(area, CRect(0, 0, width(), height()), true);
        // A picture with no extent leaves nothing to draw.
        if (!area.IsRectEmpty())
            object->DrawImage(painter, area, false, 0);
    }

  private:
    std::function<CGraphicObject*()> m_object;
};

} // namespace

CConvert256Dlg::CConvert256Dlg(CGraphicObject* object, QWidget* parent)
    : QDialog(parent), m_pObject(object), m_dither(new QCheckBox(tr("&Dither Image"), this)),
      m_netscape(new QCheckBox(tr("Use &Netscape Palette"), this))
{
    setWindowTitle(tr("Convert Graphic To 256 Colors"));
    m_dither->setObjectName(QStringLiteral("check1214"));
    m_netscape->setObjectName(QStringLiteral("check1215"));

    auto* newBox = new QGroupBox(tr(" New Image "), this);
    auto* oldBox = new QGroupBox(tr(" Original Image "), this);
    // The function reads m_pPreview at each paint, so the pane needs only an update after a
    // rebuild.
    m_previewFrame = new CPicturePane([this] { return m_pPreview.get(); }, this);
    m_previewFrame->setObjectName(QStringLiteral("frame1217"));
    m_originalFrame = new CPicturePane([this] { return m_pObject; }, this);
    m_originalFrame->setObjectName(QStringLiteral("frame1218"));
    (new QVBoxLayout(newBox))->addWidget(m_previewFrame);
    (new QVBoxLayout(oldBox))->addWidget(m_originalFrame);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(m_dither);
    top->addWidget(m_netscape);
    top->addStretch(1);
    top->addWidget(buttons);
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(newBox);
    pictures->addWidget(oldBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(pictures, 1);

    // clicked is sent for the user's clicks but not for setChecked, so code that sets a box must
    // call RebuildPreview itself.
    connect(m_dither, &QCheckBox::clicked, this, [this] { RebuildPreview(); });
    connect(m_netscape, &QCheckBox::clicked, this, [this] { RebuildPreview(); });
    resize(dialog_units::ToPixels(*this, 398, 223));
}

CConvert256Dlg::~CConvert256Dlg() = default;

// Drops the old copy first, so after any failure there is no preview, the pane is grey and OK
// leaves the object unchanged.
bool CConvert256Dlg::RebuildPreview()
{
    m_pPreview.reset();
    // Only schedules a repaint; the painting happens once control is back in the event loop, when
    // the new copy is already in place.
    m_previewFrame->update();
    if (!m_pObject)
        return false;
    // Always from the object's picture, never from the previous copy.
    std::unique_ptr<CLeadBitmap> copy = m_pObject->GetImage();
    if (!copy ||
        copy->ReduceTo256Colors(m_netscape->isChecked(), m_dither->isChecked()) != CLeadBitmap::kSuccess)
        return false;
    auto preview = std::make_unique<CGraphicObject>();
    if (preview->SetImage(std::move(copy)) != CGraphicObject::kSuccess)
        return false;
    // Stored only after every step has succeeded, so a preview that exists always holds a reduced
    // picture.
    m_pPreview = std::move(preview);
    return true;
}

void CConvert256Dlg::showEvent(QShowEvent* event)
{
    // Closing drops the copy, so a dialog shown again builds a new one; one that is still there is
    // kept.
    if (!m_pPreview)
        RebuildPreview();
    QDialog::showEvent(event);
}

// Without a preview the dialog still closes as accepted, but the object is not touched.
void CConvert256Dlg::accept()
{
    if (m_pPreview && m_pObject)
        m_pObject->CopyImageFrom(*m_pPreview);
    m_pPreview.reset();
    QDialog::accept();
}

void CConvert256Dlg::reject()
{
    m_pPreview.reset();
    QDialog::reject();
}
