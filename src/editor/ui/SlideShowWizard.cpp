/*
 * Runs a two-page wizard sheet on a throwaway HTML object and turns the outcome into a plain
 * choice of mode, colour and files. The files page records its list through the pending action
 * group onto that object, while the options page keeps its answers in its own members, to be read
 * after the sheet closes. All results must be copied out before the local objects go away. The
 * service class at the end passes the same choice on to the special items' answer structure.
 */
#include "editor/ui/SlideShowWizard.h"

#include "documents/FolioDoc.h"
#include "documents/SpecialItems.h"
#include "documents/ui/ColorSwatch.h"
#include "editor/ActionGroup.h"
#include "editor/EditorShell.h"
#include "editor/ui/PropertyPages.h"
#include "objects/HTMLObject.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr UINT kSlideShowCaptionId = 216;
constexpr UINT kAddFromGalleryId = 142;
constexpr UINT kSlideShowFilterId = 196;
constexpr UINT kOptionsDialogId = 335;

// Slide Show Options: how the slides change and the applet's background colour.
class CSlideShowOptions : public CObjectPropertyPage {
  public:
    // The page is held by reference and must outlive the sheet that owns this options page.
    CSlideShowOptions(CFolioDoc& page)
        : CObjectPropertyPage(kOptionsDialogId, QStringLiteral("Slide Show Options")), m_page(page)
    {
    }
    // Before the page is first shown there is no button group, and the answer is 0, the same mode
    // the page preselects.
    int GetMode() const { return m_mode ? m_mode->checkedId() : 0; }
    COLORREF GetColor() const { return m_crColor; }

  protected:
    void OnInitDialog() override
    {
        // Sets the colour before the swatch exists, which works because UsePageColor touches only
        // m_crColor; the repaint is left to the button's handler.
        UsePageColor();
        auto* layout = new QVBoxLayout(this);
        auto* box = new QGroupBox(tr("Change slides"), this);
        auto* v = new QVBoxLayout(box);
        m_mode = new QButtonGroup(this);
        const struct {
            int id;
            const char* text;
        } radios[] = {{1079, "&Automatically every ten seconds"},
                      {1080, "By using Next and Previous &buttons"},
                      {1078, "By &Clicking on slides with the mouse"}};
        // The group ids count from 0 in table order, not by control number: 1079 becomes 0, 1080
        // becomes 1 and 1078 becomes 2. Reordering the table would change the meaning of
        // SSlideShowChoice::mode.
        int value = 0;
        for (const auto& r : radios) {
            auto* radio = new QRadioButton(tr(r.text), box);
            radio->setObjectName(QStringLiteral("radio%1").arg(r.id));
            m_mode->addButton(radio, value++);
            v->addWidget(radio);
        }
        m_mode->button(0)->setChecked(true);
        layout->addWidget(box);
        auto* row = new QHBoxLayout;
        m_swatch = new CColorSwatch([this] { return m_crColor; }, this);
        m_swatch->setObjectName(QStringLiteral("static1249"));
        m_swatch->setFrameShape(QFrame::NoFrame);
        m_swatch->setMinimumSize(48, 24);
        auto* pageColor = new QPushButton(tr("Use &Page's Color"), this);
        pageColor->setObjectName(QStringLiteral("button1251"));
        auto* custom = new QPushButton(tr("&Select Custom Color..."), this);
        custom->setObjectName(QStringLiteral("button1250"));
        connect(pageColor, &QPushButton::clicked, this, [this] {
            UsePageColor();
            m_swatch->update();
        });
        connect(custom, &QPushButton::clicked, this, [this] {
            // The dialog works on a local copy that starts at the current colour, so cancelling
            // leaves m_crColor alone.
            COLORREF color = m_crColor;
            if (services::EditorShell().ChooseColor(color)) {
                m_crColor = color;
                m_swatch->update();
            }
        });
        row->addWidget(m_swatch);
        row->addWidget(pageColor);
        row->addWidget(custom);
        layout->addLayout(row);
        layout->addStretch(1);
    }

  private:
    // The page's colour, unless the page shows a picture or is black.
    void UsePageColor()
    {
        // Without a usable page colour the current one stays: white at first, or a custom colour
        // picked earlier.
        if (const std::optional<COLORREF> color = special_items::PageAppletColor(m_page))
            m_crColor = *color;
    }
    CFolioDoc& m_page;
    QButtonGroup* m_mode = nullptr;
    CColorSwatch* m_swatch = nullptr;
    COLORREF m_crColor = 0xFFFFFF;
};

} // namespace

std::optional<SSlideShowChoice> RunSlideShowWizard(CFolioDoc& page, QWidget* parent,
                                                   const std::function<void(CObjectPropertySheet&)>& runner)
{
    // The temporary object carries the picture list through the wizard; the group that
    // records the list's changes is undone and dropped at the end (declared after the
    // object, it goes first).
    CHTMLObject carrier(CRect(0, 0, 100, 100));
    carrier.SetDocument(&page);
    CActionGroup group(&page, LoadString(kAddFromGalleryId));
    CObjectPropertySheet sheet(LoadString(kSlideShowCaptionId), parent, true);
    auto options = std::make_unique<CSlideShowOptions>(page);
    // Ownership moves to the sheet with AddPage, so this plain pointer is kept for reading the
    // answers; it is valid only while the sheet lives.
    CSlideShowOptions* optionsPage = options.get();
    options->SetHasHelp(false);
    auto files = std::make_unique<CPropertyAttachedFiles>(kSlideShowFilterId);
    files->SetHasHelp(false);
    sheet.SetEditedObject(&carrier);
    sheet.SetPendingGroup(&group);
    sheet.AddPage(std::move(options));
    sheet.AddPage(std::move(files));
    // A runner must leave the sheet's result at Accepted to get a choice, just as exec() does on
    // finishing.
    if (runner)
        runner(sheet);
    else
        sheet.exec();
    std::optional<SSlideShowChoice> choice;
    // Finishing alone is not enough: at least one action must have been recorded. The files are
    // read from the carrier here, while the group's changes to it still stand.
    if (sheet.result() == QDialog::Accepted && group.GetCount() > 0) {
        choice =
            SSlideShowChoice{optionsPage->GetMode(), optionsPage->GetColor(), carrier.GetAttachedFiles()};
        // A list that ended up empty counts as no choice, so callers holding a value have at least
        // one file.
        if (choice->files.isEmpty())
            choice.reset();
    }
    // Locals are destroyed in reverse order, the sheet before the group; it is detached first so
    // that it holds no pointer to the group while closing down.
    sheet.SetPendingGroup(nullptr);
    return choice;
}

bool CSlideShowWizardService::RunSlideShowWizard(CFolioDoc& page,
                                                 special_items::SSlideShowAnswers& answers)
{
    // The leading :: is needed, since inside this method the plain name finds the member, which
    // hides the free function.
    const std::optional<SSlideShowChoice> choice =
        ::RunSlideShowWizard(page, QApplication::activeWindow());
    if (!choice)
        return false;
    // The answers are written only after success; on cancel the caller's structure is unchanged.
    answers.mode = choice->mode;
    answers.background = choice->color;
    answers.files = choice->files;
    return true;
}
