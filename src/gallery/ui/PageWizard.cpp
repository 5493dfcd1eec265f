/*
 * Runs the page wizard, which turns a template into a new page through one dialog page per step.
 * CPageWizardSheet::Run receives a CPageWizard from RunWizard, and BuildPages makes a page for
 * each step according to its kind. The pages send the user's choices to that shared CPageWizard
 * and draw their previews from it. Back, Next and the first display end in Activate, which calls
 * OnSetActive on a newly shown page; OnKillActive stores a text page's text and hides a chooser's
 * gallery. Packs have to be set before BuildPages, or the sheet loads its own.
 */
#include "gallery/ui/PageWizard.h"

#include "documents/FolioDoc.h"
#include "documents/SiteServices.h"
#include "editor/EditorShell.h"
#include "editor/TransferData.h"
#include "editor/ui/PictureFileDialog.h"
#include "gallery/ContentPacks.h"
#include "gallery/ui/PaneWindowRouter.h"
#include "imaging/Scanner.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextFormat.h"
#include "text/TextServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace page_wizard;

namespace {

// The preview control's size.
constexpr CSize kPreviewSize(220, 180);
// The gallery area of a chooser.
constexpr int kGalleryHeight = 120;

constexpr UINT kIntroDialogId = 270;
constexpr UINT kChooserDialogId = 414;
constexpr UINT kTextDialogId = 271;
constexpr UINT kPhotoDialogId = 281;
constexpr UINT kDoneDialogId = 272;

QPushButton* AddButton(QLayout* layout, QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    // Id 1174, for example, gives the object name "button1174", by which the button can be found.
    button->setObjectName(QStringLiteral("button%1").arg(id));
    // Otherwise Enter could press this button in place of the sheet's default one.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

} // namespace

// ---- CFOPage ----

CFOPage::CFOPage(CPageWizardSheet& sheet, const SWizardStep& step, UINT dialogId, const QString& caption)
    : CObjectPropertyPage(dialogId, caption), m_sheet(sheet), m_step(step)
{
    SetHasHelp(false);
}

CPageWizard& CFOPage::Wizard() const
{
    return m_sheet.GetWizard();
}

void CFOPage::OnInitDialog()
{
    auto* layout = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    // The prompt label must exist before BuildControls, where derived pages set their own text in
    // it.
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("static1189"));
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(m_prompt);
    auto* area = new QWidget(this);
    column->addWidget(area, 1);
    layout->addLayout(column, 1);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("static1170"));
    m_preview->setFixedSize(kPreviewSize.cx, kPreviewSize.cy);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_preview, 0, Qt::AlignTop);
    BuildControls(area);
    // A chooser's gallery takes a band along the top.
    const QMargins margins = layout->contentsMargins();
    // TopBand is asked only after BuildControls, since a chooser knows there whether it has a
    // gallery. A top margin of 9 then becomes 129 with a gallery and stays 9 without one.
    layout->setContentsMargins(margins.left(), margins.top() + TopBand(), margins.right(), margins.bottom());
    const QString prompt = Wizard().GetPrompt(m_step);
    // A prompt from the wizard replaces the text set by BuildControls; an empty one leaves that
    // text in place.
    if (!prompt.isEmpty())
        m_prompt->setText(prompt);
    RefreshPreview();
}

void CFOPage::OnSetActive()
{
    // A step with title id 0 keeps the title that the sheet already shows.
    if (m_step.titleId)
        m_sheet.OnSetTitle(m_step.titleId);
    RefreshPreview();
}

void CFOPage::RefreshPreview()
{
    // The label is null until OnInitDialog has made it.
    if (m_preview)
        m_preview->setPixmap(QPixmap::fromImage(Wizard().RenderPage(kPreviewSize)));
}

// ---- The intro and done pages ----

CWizTextOnlyPage::CWizTextOnlyPage(CPageWizardSheet& sheet, const SWizardStep& step)
    : CFOPage(sheet, step, step.kind == StepKind::Intro ? kIntroDialogId : kDoneDialogId,
              step.kind == StepKind::Intro ? QStringLiteral("Page Wizard") : QStringLiteral("You're Done!"))
{
}

void CWizTextOnlyPage::BuildControls(QWidget*)
{
    m_prompt->setText(
        m_step.kind == StepKind::Intro
            ? tr("This wizard makes a new page from the template you dropped. Each step changes a part of "
                 "the page: its background, title, buttons, photos, signs and text.\n\nClick Next to begin.")
            : tr("Your new page is ready. Click Finish to add it to your web site, or Back to change it "
                 "again."));
}

// ---- Chooser pages ----

CWizChooserPage::CWizChooserPage(CPageWizardSheet& sheet, const SWizardStep& step)
    : CFOPage(sheet, step, kChooserDialogId, QStringLiteral("Browser Title"))
{
}

CWizChooserPage::~CWizChooserPage()
{
    // The router was given the host's panes, so it goes before the host. The host in turn was
    // given the tab's pointer and is released here, while the tab still exists.
    m_router.reset();
    if (m_host)
        m_host->HideContents();
    m_host.reset();
}

void CWizChooserPage::BuildControls(QWidget*)
{
    const std::optional<CBrowserTabInfo> info = FindChooserTab(m_sheet.GetPacks(), m_step.props);
    if (!info)
        return; // no tab of the kind: the prompt alone
    // The tab comes first because the host is built from its properties and receives a pointer to
    // it.
    m_tab = std::make_unique<CBrowserTab>(*info);
    m_host = std::make_unique<CBrowserHost>(
        m_tab->GetContentPropsInfo(), [this] { return this; }, m_tab.get());
    m_host->BuildPanes(CBrowserLayout::kDockTop);
    m_host->Populate();
    m_router = std::make_unique<CPaneWindowRouter>(this);
    // Installed after the router, this filter sees presses first: a click chooses the item
    // instead of starting its drag.
    installEventFilter(this);
}

int CWizChooserPage::TopBand() const
{
    // The gallery along the top: the parent-folder button and the hue strip at (2, 4), the
    // thumbnails below them, down to the gallery area's bottom.
    return m_host ? kGalleryHeight : 0;
}

bool CWizChooserPage::GetLayoutArea(CRect& area)
{
    if (!m_host)
        return false;
    // The same height that TopBand reserves in the layout margin, so the gallery does not cover
    // the prompt or the preview.
    area = CRect(0, 0, width(), kGalleryHeight);
    return true;
}

void CWizChooserPage::OnSetActive()
{
    if (m_host) {
        m_host->ShowContents();
        // The router is created together with the host in BuildControls, so a host implies a
        // router. It gets the panes at each activation and loses them in OnKillActive, which keeps
        // a hidden page from routing events to them.
        static_cast<CPaneWindowRouter*>(m_router.get())->SetPanes(m_host->RoutedPanes());
        m_host->Relayout();
    }
    CFOPage::OnSetActive();
}

bool CWizChooserPage::OnKillActive()
{
    if (m_host) {
        static_cast<CPaneWindowRouter*>(m_router.get())->SetPanes({});
        m_host->HideContents();
    }
    return true;
}

void CWizChooserPage::resizeEvent(QResizeEvent* event)
{
    CFOPage::resizeEvent(event);
    // A resize may arrive before the panes are built, when there is nothing to lay out.
    if (m_host && m_host->GetPaneCount() > 0)
        m_host->Relayout();
}

bool CWizChooserPage::ClickItem(int item)
{
    if (!m_host || item < 0)
        return false;
    // The wizard reports whether the page changed; the preview is drawn again only then.
    const bool changed = Wizard().ChooseItem(m_step, m_host->Contents(), m_tab.get(), item);
    if (changed)
        RefreshPreview();
    return changed;
}

bool CWizChooserPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && m_host && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            int item = -1;
            int sub = -1;
            const QPoint at = mouse->position().toPoint();
            // The press is taken only if it hits an item numbered 0 or higher; other presses go on
            // to the base class.
            if (m_host->MainPaneHitTest(CPoint(at.x(), at.y()), item, sub) && item >= 0) {
                ClickItem(item);
                // The press is consumed even if the choice changed nothing, so it cannot start a
                // drag.
                return true;
            }
        }
    }
    return CFOPage::eventFilter(watched, event);
}

// ---- Text pages ----

CWizTextPage::CWizTextPage(CPageWizardSheet& sheet, const SWizardStep& step)
    : CFOPage(sheet, step, kTextDialogId, QStringLiteral("Text")), m_text(std::make_unique<CRichTextEngine>())
{
}

CWizTextPage::~CWizTextPage()
{
    // The edit shows the engine's document, which goes before the edit does.
    if (m_edit)
        m_edit->setDocument(new QTextDocument(m_edit));
}

void CWizTextPage::BuildControls(QWidget* area)
{
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a text object for the step's key there is nothing to write to: the edit and its
    // buttons are disabled and ApplyText returns at once.
    m_bHasObject = Wizard().FindTextObject(m_step.key) != nullptr;
    if (m_bHasObject)
        m_text->StreamInRtf(Wizard().GetText(m_step.key));
    else
        m_prompt->setText(tr("Type your text here."));
    m_edit = new QTextEdit(area);
    m_edit->setObjectName(QStringLiteral("edit1171"));
    // The edit works directly on the engine's document, so typed text needs no copying back. The
    // selections remain separate, which is why TakeSelection exists.
    m_edit->setDocument(&m_text->Document());
    m_edit->setEnabled(m_bHasObject);
    layout->addWidget(m_edit, 1);
    auto* buttons = new QHBoxLayout;
    // A click moves the focus to the button; this returns it to the edit so the user can go on
    // typing.
    const auto back = [this] { m_edit->setFocus(); };
    connect(AddButton(buttons, area, tr("&Preview"), 1174), &QPushButton::clicked, this, [this, back] {
        ApplyText();
        back();
    });
    connect(AddButton(buttons, area, tr("&Import..."), 1172), &QPushButton::clicked, this, [this, back] {
        const QString path = QFileDialog::getOpenFileName(
            this, tr("Import Text"), QString(), tr("Text files (*.txt *.rtf *.htm *.html);;All files (*)"));
        if (!path.isEmpty())
            Import(path);
        back();
    });
    connect(AddButton(buttons, area, tr("&Font..."), 1173), &QPushButton::clicked, this, [this, back] {
        ChooseFont();
        back();
    });
    connect(AddButton(buttons, area, tr("&Color..."), 1175), &QPushButton::clicked, this, [this, back] {
        ChooseColor();
        back();
    });
    connect(AddButton(buttons, area, tr("L"), 1176), &QPushButton::clicked, this, [this, back] {
        SetAlignment(1);
        back();
    });
    // The numbers are the rich edit alignment values: 1 is left, 2 is right and 3 is centre. The
    // buttons run left, centre, right, so they pass 1, 3 and 2.
    connect(AddButton(buttons, area, tr("C"), 1177), &QPushButton::clicked, this, [this, back] {
        SetAlignment(3);
        back();
    });
    connect(AddButton(buttons, area, tr("R"), 1178), &QPushButton::clicked, this, [this, back] {
        SetAlignment(2);
        back();
    });
    for (int i = 0; i < buttons->count(); ++i)
        if (QWidget* w = buttons->itemAt(i)->widget())
            w->setEnabled(m_bHasObject);
    layout->addLayout(buttons);
}

void CWizTextPage::TakeSelection()
{
    // The engine formats its own selection, not the one in the edit, so the commands below copy it
    // over first. Characters 3 to 7 selected give SetSel(3, 7); a bare caret at 5 gives SetSel(5,
    // 5).
    const QTextCursor cursor = m_edit->textCursor();
    if (cursor.hasSelection())
        m_text->SetSel(cursor.selectionStart(), cursor.selectionEnd());
    else
        m_text->SetSel(cursor.position(), cursor.position());
}

void CWizTextPage::ApplyText()
{
    if (!m_bHasObject)
        return;
    // The engine's selection is noted here and put back below, so that storing the text does not
    // leave it changed.
    const CHARRANGE kept = m_text->GetSel();
    Wizard().ApplyText(m_step.key, m_text->StreamOutRtf());
    m_text->SetSel(kept.cpMin, kept.cpMax);
    RefreshPreview();
}

bool CWizTextPage::OnKillActive()
{
    // Leaving the page stores the text, so the user need not press Preview first.
    ApplyText();
    return true;
}

void CWizTextPage::RefreshPreview()
{
    // Shows just the group that belongs to this step's key, not the whole page as the base class
    // does.
    if (m_preview)
        m_preview->setPixmap(QPixmap::fromImage(Wizard().RenderGroup(m_step.key, kPreviewSize)));
}

void CWizTextPage::Import(const QString& path)
{
    const QByteArray rtf = CPageWizard::ImportTextFile(path);
    // An import that yields nothing leaves the text and the selection as they were.
    if (rtf.isEmpty())
        return;
    TakeSelection();
    m_text->StreamInRtf(rtf, true);
    // With all the text selected, the next font, colour or alignment command applies to the whole
    // of it.
    m_edit->selectAll();
}

void CWizTextPage::SetAlignment(int alignment)
{
    TakeSelection();
    PARAFORMAT format;
    // The mask limits the change to the alignment; indents and other paragraph settings keep their
    // values.
    format.dwMask = PFM_ALIGNMENT;
    format.wAlignment = static_cast<WORD>(alignment);
    m_text->SetParaFormat(format);
}

void CWizTextPage::SetBold(bool bold)
{
    TakeSelection();
    CHARFORMAT format;
    // With bold in the mask, an effects value of 0 clears bold instead of leaving it alone.
    format.dwMask = CFM_BOLD;
    format.dwEffects = bold ? CFE_BOLD : 0;
    m_text->SetSelectionCharFormat(format);
}

void CWizTextPage::ChooseFont()
{
    text_services::IFontDialog* dialog = text_services::FontDialog();
    if (!dialog)
        return;
    TakeSelection();
    CHARFORMAT current;
    // Asks for every attribute, so the dialog opens with the selection's present format.
    // Cancelling returns before anything is applied.
    current.dwMask = CFM_ALL;
    m_text->GetSelectionCharFormat(current);
    CTextFormat format;
    format.FromCharFormat(current);
    if (!dialog->Run(format, this))
        return;
    CHARFORMAT chosen;
    format.ToCharFormat(chosen);
    m_text->SetSelectionCharFormat(chosen);
}

void CWizTextPage::ChooseColor()
{
    COLORREF color = 0;
    // The dialog gets black as its starting colour, and a cancelled choice leaves the text
    // untouched.
    if (!services::EditorShell().ChooseColor(color))
        return;
    TakeSelection();
    CHARFORMAT format;
    format.dwMask = CFM_COLOR;
    format.crTextColor = color;
    m_text->SetSelectionCharFormat(format);
}

// ---- Photo pages ----

CWizPhotoPage::CWizPhotoPage(CPageWizardSheet& sheet, const SWizardStep& step)
    : CFOPage(sheet, step, kPhotoDialogId, QStringLiteral("Add Photo"))
{
}

void CWizPhotoPage::BuildControls(QWidget* area)
{
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    m_prompt->setText(tr("Click File to put one of your photos in the place of the sample photo."));
    connect(AddButton(layout, area, tr("&File..."), 1186), &QPushButton::clicked, this,
            [this] { ChooseFile(); });
    connect(AddButton(layout, area, tr("&Scan..."), 1187), &QPushButton::clicked, this, [this] {
        // The scanner lives only for this click; its callback asks the user for a source, with the
        // wizard's top-level window as the parent.
        auto scanner = CreateSaneScanner([this](const QStringList& names, const QStringList& descriptions) {
            return ChooseScanSource(window(), names, descriptions);
        });
        Wizard().ReplacePhotosFromScan(m_step.key, *scanner);
        RefreshPreview();
    });
    layout->addStretch(1);
}

bool CWizPhotoPage::ChooseFile()
{
    const QStringList files = m_sheet.FileChooser().ChoosePictureFiles(false);
    if (files.isEmpty())
        return false;
    // Only the first chosen file is used.
    const bool replaced = Wizard().ReplacePhotos(m_step.key, files.front());
    RefreshPreview();
    return replaced;
}

void CWizPhotoPage::RefreshPreview()
{
    if (m_preview)
        m_preview->setPixmap(QPixmap::fromImage(Wizard().RenderGroup(m_step.key, kPreviewSize)));
}

// ---- The sheet ----

CPageWizardSheet::CPageWizardSheet(CPageWizard& wizard, QWidget* parent)
    : CObjectPropertySheet(LoadString(kCaptionId), parent, true), m_wizard(wizard)
{
    // After the sheet's own page change, the new page is activated.
    connect(BackButton(), &QPushButton::clicked, this, [this] { Activate(); });
    connect(NextButton(), &QPushButton::clicked, this, [this] { Activate(); });
}

CPageWizardSheet::~CPageWizardSheet() = default;

void CPageWizardSheet::SetPacks(std::unique_ptr<CContentPackInfo> packs)
{
    m_packs = std::move(packs);
}

void CPageWizardSheet::BuildPages()
{
    // Packs passed in through SetPacks take precedence; without them the set from the preferences
    // is loaded. Chooser pages read the packs while building their galleries.
    if (!m_packs) {
        m_packs = std::make_unique<CContentPackInfo>();
        m_packs->LoadPrefs();
    }
    for (const SWizardStep& step : m_wizard.GetSteps()) {
        switch (step.kind) {
        case StepKind::Intro:
        case StepKind::Done:
            AddPage(std::make_unique<CWizTextOnlyPage>(*this, step));
            break;
        case StepKind::Chooser:
            AddPage(std::make_unique<CWizChooserPage>(*this, step));
            break;
        case StepKind::Text:
            AddPage(std::make_unique<CWizTextPage>(*this, step));
            break;
        case StepKind::Photo:
            AddPage(std::make_unique<CWizPhotoPage>(*this, step));
            break;
        }
    }
    if (GetPageCount() > 0) {
        // No button is clicked for the first page, so Activate has to be called by hand.
        SetActivePage(0);
        Activate();
    }
}

CFOPage* CPageWizardSheet::GetWizardPage(int index) const
{
    // Null for an index without a page and for a page that is not a CFOPage.
    return dynamic_cast<CFOPage*>(GetPage(index));
}

void CPageWizardSheet::OnSetTitle(UINT stringId)
{
    setWindowTitle(LoadString(stringId));
}

bool CPageWizardSheet::GoBack()
{
    // Clicking a disabled button does nothing, so without this test the method would report a move
    // that did not happen. An enabled button takes the same path as a user's click, including
    // Activate.
    if (!BackButton()->isEnabled())
        return false;
    BackButton()->click();
    return true;
}

bool CPageWizardSheet::GoNext()
{
    if (!NextButton()->isEnabled())
        return false;
    NextButton()->click();
    return true;
}

insert_pictures::IPictureFileChooser& CPageWizardSheet::FileChooser()
{
    if (m_chooser)
        return *m_chooser;
    // A chooser set from outside comes first; the sheet's own dialog is made on first use and kept
    // for later calls.
    if (!m_ownChooser)
        m_ownChooser = std::make_unique<CPictureFileDialogChooser>(this);
    return *m_ownChooser;
}

void CPageWizardSheet::Activate()
{
    const int index = GetActiveIndex();
    // The index stays the same when the sheet did not change its page, and the page must not be
    // activated twice.
    if (index == m_nActive)
        return;
    m_nActive = index;
    if (CFOPage* page = GetWizardPage(index)) {
        page->OnSetActive();
        // The page fills its prompt and gallery only now: the wizard grows to hold them.
        if (isVisible())
            FitToPages(false);
    }
}

int CPageWizardSheet::Run(const QString& templatePath, IPageWizardHost& host, QWidget* parent,
                          const Runner& runner, std::unique_ptr<CContentPackInfo> packs)
{
    return RunWizard(templatePath, host, [&](CPageWizard& wizard) {
        CPageWizardSheet sheet(wizard, parent);
        // The sheet takes ownership of the packs. If none are given, BuildPages loads them.
        if (packs)
            sheet.SetPacks(std::move(packs));
        sheet.BuildPages();
        // A runner replaces the modal loop, and its result counts as the user's acceptance or
        // refusal.
        if (runner)
            return runner(sheet);
        return sheet.exec() == QDialog::Accepted;
    });
}

// ---- The service ----

int CPageWizardService::RunPageWizard(CTransferData& item)
{
    // The leading :: is needed because this method's own name hides the free function. The service
    // passes itself as the host, so AddDocToSite and ShowError are the calls the wizard comes back
    // to.
    return ::RunPageWizard(&item, *this, m_parent);
}

bool CPageWizardService::AddDocToSite(std::unique_ptr<CFolioDoc> page, const QString& documentTitle)
{
    // Without an adder the answer is false, and the page is destroyed along with the argument.
    return m_adder && m_adder(std::move(page), documentTitle);
}

void CPageWizardService::ShowError(const QString& text)
{
    site_services::Shell().ShowError(text);
}

int RunPageWizard(CTransferData* item, IPageWizardHost& host, QWidget* parent)
{
    // An item that is null or of a kind other than 5 ends with 0 before a sheet is made; otherwise
    // its first string is the template path.
    if (!item || item->GetKind() != 5)
        return 0;
    return CPageWizardSheet::Run(item->GetFirstString(), host, parent);
}
