/*
 * Runs a chain of pages, each holding an untouched input picture, a working picture and the
 * settings belonging to both. ShowPage fills a step from the one before it, the controls change
 * only the working side, and the last step's working side is the result. Sliders and Undo go
 * through Remake, which starts again from the input, while the Try button builds on what is
 * already there. The previews only borrow the working pictures, so replacing one must be followed
 * by SetPicture. Run shows the dialog and lets Conclude copy the result out.
 */
#include "gallery/ui/PhotoWizard.h"

#include "common/ShellUtils.h"
#include "imaging/LeadBitmap.h"
#include "platform/StringTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr UINT kCaptionId = 61454;

QSlider* MakeSlider(int low, int high, int start, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The range comes first because setValue clamps to the range in force.
    slider->setRange(low, high);
    slider->setValue(start);
    return slider;
}

} // namespace

CPhotoPreview::CPhotoPreview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 150);
    // Leaves Qt to clear the background, since a fitted picture may not cover the whole control.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CPhotoPreview::SetPicture(const CLeadBitmap* picture)
{
    // Only the pointer is kept, so the picture must outlive its use here or be replaced by another
    // call before the next paint.
    m_picture = picture;
    update();
}

void CPhotoPreview::paintEvent(QPaintEvent*)
{
    if (!m_picture || m_picture->Width() <= 0 || m_picture->Height() <= 0)
        return;
    QPainter painter(this);
    CRect picture(0, 0, m_picture->Width(), m_picture->Height());
    const CRect control(0, 0, width(), height());
    // Fitted and centred: the picture never paints outside its control.
    FitRectInRect(picture, control, true);
    m_picture->Paint(painter, nullptr, nullptr, picture, nullptr, CLeadBitmap::kSrcCopy);
}

CPhotoWizard::CPhotoWizard(const CLeadBitmap& picture, QWidget* parent)
    : QDialog(parent), m_stack(new QStackedWidget(this)),
      m_back(new QPushButton(QStringLiteral("< &Back"), this)),
      m_next(new QPushButton(QStringLiteral("&Next >"), this)),
      m_finish(new QPushButton(QStringLiteral("Finish"), this))
{
    setWindowTitle(LoadString(kCaptionId));
    // Step 0 has no step before it, so it is filled here. Both are clones, which leaves the
    // caller's picture alone while the dialog runs.
    m_steps[0].input = picture.Clone();
    m_steps[0].working = picture.Clone();

    const auto addPage = [this](const QString& title, const QString& text, QWidget* controls) {
        auto* page = new QWidget(m_stack);
        auto* layout = new QVBoxLayout(page);
        auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title), page);
        auto* note = new QLabel(text, page);
        note->setWordWrap(true);
        layout->addWidget(heading);
        layout->addWidget(note);
        auto* preview = new CPhotoPreview(page);
        layout->addWidget(preview, 1);
        if (controls)
            layout->addWidget(controls);
        // The page count before addWidget is the index of the new page, so the order of the
        // addPage calls ties pages to steps. The Try handler relies on its page being number 1,
        // and more than kPageCount calls would run past the array.
        m_steps[static_cast<size_t>(m_stack->count())].preview = preview;
        m_stack->addWidget(page);
    };
    const auto labelled = [](QWidget* parent, std::initializer_list<std::pair<QString, QSlider*>> rows) {
        auto* box = new QWidget(parent);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        int row = 0;
        for (const auto& [name, slider] : rows) {
            auto* label = new QLabel(name, box);
            // The buddy makes the label's mnemonic key move the focus to the slider.
            label->setBuddy(slider);
            // The sliders were created with the dialog as parent and move into the box, so they
            // show and hide with their page.
            slider->setParent(box);
            grid->addWidget(label, row, 0);
            grid->addWidget(slider, row, 1);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        return box;
    };

    addPage(QStringLiteral("Introduction"),
            QStringLiteral("This wizard helps you improve a photograph: it can correct the colours "
                           "automatically, and you can change the brightness, contrast, hue and sharpness. "
                           "Click Next to begin."),
            nullptr);

    auto* tryBox = new QWidget(this);
    auto* tryRow = new QHBoxLayout(tryBox);
    tryRow->setContentsMargins(0, 0, 0, 0);
    m_try = new QPushButton(QStringLiteral("&Give It a Try"), tryBox);
    m_undo = new QPushButton(QStringLiteral("&Undo"), tryBox);
    tryRow->addWidget(m_try);
    tryRow->addWidget(m_undo);
    tryRow->addStretch();
    addPage(
        QStringLiteral("Auto Correct"),
        QStringLiteral("Click Give It a Try to balance the picture's colours automatically; click it again "
                       "for a stronger change, or Undo to start over."),
        tryBox);

    m_brightness = MakeSlider(1, 100, 50, this);
    m_contrast = MakeSlider(1, 100, 50, this);
    addPage(
        QStringLiteral("Brightness and Contrast"),
        QStringLiteral("Move the sliders to make the picture lighter or darker, and to change its contrast."),
        labelled(this, {{QStringLiteral("B&rightness:"), m_brightness},
                        {QStringLiteral("&Contrast:"), m_contrast}}));

    m_hue = MakeSlider(0, 180, 90, this);
    addPage(QStringLiteral("Hue"), QStringLiteral("Move the slider to shift the picture's colours."),
            labelled(this, {{QStringLiteral("&Hue:"), m_hue}}));

    m_sharpness = MakeSlider(0, 100, 50, this);
    addPage(QStringLiteral("Sharpness"),
            QStringLiteral("Move the slider to the right to sharpen the picture, to the left to soften it. "
                           "Click Finish to use the corrected picture."),
            labelled(this, {{QStringLiteral("&Sharpness:"), m_sharpness}}));

    connect(m_try, &QPushButton::clicked, this, [this] {
        // Works on the current picture and not on the input, so clicks accumulate, and the count
        // lets the same number be replayed. The preview already holds this bitmap's pointer and
        // only needs repainting.
        m_steps[1].working->Equalize();
        ++m_steps[1].workingSettings.equalizations;
        m_steps[1].preview->update();
    });
    connect(m_undo, &QPushButton::clicked, this,
            [this] { Remake([](CLeadBitmap&, photo_wizard::SPhotoSettings&) {}); });
    const auto brightnessContrast = [this] {
        // Both sliders are read whichever one moved: Remake starts from the input, so applying
        // just one would lose the other's effect.
        Remake([this](CLeadBitmap& bitmap, photo_wizard::SPhotoSettings& s) {
            s.brightness = m_brightness->value();
            s.contrast = m_contrast->value();
            photo_wizard::ApplyBrightnessContrast(bitmap, s.brightness, s.contrast);
        });
    };
    // valueChanged fires only when a value really changes, so a page whose sliders are never moved
    // passes its input on unaltered, settings included.
    connect(m_brightness, &QSlider::valueChanged, this, brightnessContrast);
    connect(m_contrast, &QSlider::valueChanged, this, brightnessContrast);
    connect(m_hue, &QSlider::valueChanged, this, [this] {
        Remake([this](CLeadBitmap& bitmap, photo_wizard::SPhotoSettings& s) {
            s.hue = m_hue->value();
            photo_wizard::ApplyHue(bitmap, s.hue);
        });
    });
    connect(m_sharpness, &QSlider::valueChanged, this, [this] {
        Remake([this](CLeadBitmap& bitmap, photo_wizard::SPhotoSettings& s) {
            s.sharpness = m_sharpness->value();
            photo_wizard::ApplySharpness(bitmap, s.sharpness);
        });
    });

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(m_back, &QPushButton::clicked, this, &CPhotoWizard::Back);
    connect(m_next, &QPushButton::clicked, this, &CPhotoWizard::Next);
    connect(m_finish, &QPushButton::clicked, this, &CPhotoWizard::Finish);
    connect(cancel, &QPushButton::clicked, this, &CPhotoWizard::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_finish);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
    resize(460, 420);
    // Comes last because it uses the first step's preview and pictures as well as the stack and
    // buttons.
    ShowPage(0);
}

// Defined here, where CLeadBitmap is a complete type, as the unique_ptr members of SStep need for
// deleting it.
CPhotoWizard::~CPhotoWizard() = default;

void CPhotoWizard::ShowPage(int page)
{
    SStep& step = m_steps[static_cast<size_t>(page)];
    // The page before must have been shown already, which holds because Next moves one page at a
    // time. After two Tries on page 1, page 2 starts from the twice equalized picture with the
    // count raised by two. On later visits the input exists and the step's own work is kept.
    if (page > 0 && !step.input) {
        // The first time: this step's input is the step before's result.
        const SStep& before = m_steps[static_cast<size_t>(page - 1)];
        step.input = before.working->Clone();
        step.inputSettings = before.workingSettings;
        step.working = step.input->Clone();
        step.workingSettings = step.inputSettings;
    }
    m_nPage = page;
    m_stack->setCurrentIndex(page);
    step.preview->SetPicture(step.working.get());
    m_back->setVisible(page > 0);
    m_next->setVisible(page < kPageCount - 1);
    m_finish->setVisible(page == kPageCount - 1);
    (page == kPageCount - 1 ? m_finish : m_next)->setDefault(true);
}

void CPhotoWizard::Remake(const std::function<void(CLeadBitmap&, photo_wizard::SPhotoSettings&)>& change)
{
    SStep& step = m_steps[static_cast<size_t>(m_nPage)];
    // A step that was never shown has no input to start from.
    if (!step.input)
        return;
    // Starting from the input keeps slider moves from compounding: going from 60 to 70 gives the
    // effect of 70 alone. The assignment destroys the bitmap the preview points to, so SetPicture
    // below has to run before control returns to the event loop and a repaint.
    step.working = step.input->Clone();
    step.workingSettings = step.inputSettings;
    change(*step.working, step.workingSettings);
    step.preview->SetPicture(step.working.get());
}

void CPhotoWizard::Next()
{
    if (m_nPage < kPageCount - 1)
        ShowPage(m_nPage + 1);
}

void CPhotoWizard::Back()
{
    if (m_nPage > 0)
        ShowPage(m_nPage - 1);
}

void CPhotoWizard::Finish()
{
    // Accepting only on the last page ensures that the last step has a working picture when the
    // result is read.
    if (m_nPage == kPageCount - 1)
        accept();
}

const CLeadBitmap& CPhotoWizard::Result() const
{
    const SStep& last = m_steps[kPageCount - 1];
    // Until the last page has been shown, this falls back to the first step's uncorrected copy.
    // The reference holds only until that step is remade or the wizard is destroyed.
    return last.working ? *last.working : *m_steps[0].working;
}

const photo_wizard::SPhotoSettings& CPhotoWizard::ResultSettings() const
{
    const SStep& last = m_steps[kPageCount - 1];
    return last.working ? last.workingSettings : m_steps[0].workingSettings;
}

const CLeadBitmap* CPhotoWizard::Shown(int page) const
{
    // The page must lie between 0 and kPageCount - 1, as the index is not checked.
    return m_steps[static_cast<size_t>(page)].working.get();
}

int CPhotoWizard::Run(QWidget* parent, CLeadBitmap* picture, photo_wizard::SPhotoSettings* settings)
{
    if (!picture)
        return 0;
    CPhotoWizard wizard(*picture, parent);
    wizard.exec();
    // Called while the wizard still exists, because the result is a reference into its steps.
    return wizard.Conclude(*picture, settings);
}

int CPhotoWizard::Conclude(CLeadBitmap& picture, photo_wizard::SPhotoSettings* settings) const
{
    if (result() != QDialog::Accepted)
        return 0;
    // Freeing the caller's bitmap does not touch the source of the copy, which belongs to the
    // wizard.
    picture.Free();
    picture.Init(1, 1, 1);
    picture.Copy(Result());
    if (settings)
        *settings = ResultSettings();
    return 1;
}
