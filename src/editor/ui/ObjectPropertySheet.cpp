/*
 * Runs a tabbed or wizard-style dialog that edits one object through pages and gathers the changes
 * as a single undo step. Registered factories turn page references into pages, which the sheet
 * owns while its tab widget displays them. A page builds its fields only when it is first shown,
 * and from then on it takes part in validation, OK and Cancel. The sheet keeps its own index of
 * the shown page and a switching flag, so that tab changes made by code aren't handled as clicks.
 * BeginForObject must come before the dialog runs and EndForObject after it, because page actions
 * go into the undo group that lives between the two calls.
 */
#include "editor/ui/ObjectPropertySheet.h"

#include "documents/FolioDoc.h"
#include "editor/ActionGroup.h"
#include "editor/ArrangeCommands.h"
#include "editor/EditorShell.h"
#include "editor/PageSelection.h"
#include "editor/UndoManager.h"
#include "editor/ui/TransparencyColorDlg.h"
#include "objects/FolioObj.h"
#include "objects/ui/Convert256Dlg.h"
#include "platform/StringTable.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>

// ---- CObjectPropertyPage ----

CObjectPropertyPage::CObjectPropertyPage(UINT dialogId, const QString& caption)
    : m_nDialogId(dialogId), m_strCaption(caption)
{
    setObjectName(QStringLiteral("page%1").arg(dialogId));
}

CObjectPropertyPage::~CObjectPropertyPage() = default;

// Safe to call repeatedly, as only the first call builds the page. The sheet pointer is set before
// OnInitDialog so that Object() and AddAction() already work while the fields are being made.
void CObjectPropertyPage::Initialize(CObjectPropertySheet* sheet)
{
    if (m_bInitialized)
        return;
    m_pSheet = sheet;
    OnInitDialog();
    m_bInitialized = true;
}

CFolioObj* CObjectPropertyPage::Object() const
{
    return m_pSheet ? m_pSheet->GetEditedObject() : nullptr;
}

void CObjectPropertyPage::AddAction(std::unique_ptr<CUndoAction> action)
{
    // Without a sheet the action is destroyed when this function returns.
    if (m_pSheet)
        m_pSheet->AddAction(std::move(action));
}

// The range isn't enforced while typing, nor checked against the initial value; Validate() applies
// it later. The page is the field's parent, so the raw pointer kept in m_ranges stays good as long
// as the field isn't deleted separately.
QLineEdit* CObjectPropertyPage::AddIntField(const QString& name, int value, int min, int max)
{
    auto* edit = new QLineEdit(QString::number(value), this);
    edit->setObjectName(name);
    m_ranges.push_back({edit, min, max});
    return edit;
}

// Text that isn't a number gives 0, the same as a real 0, so call Validate() first where the
// difference matters.
int CObjectPropertyPage::IntValue(const QLineEdit* edit)
{
    return edit ? edit->text().trimmed().toInt() : 0;
}

// The id only forms the object name, while value becomes the button's id in the group, which
// checkedId() returns. Avoid -1 as a value: QButtonGroup then assigns an id of its own.
QRadioButton* CObjectPropertyPage::Radio(QWidget* parent, QButtonGroup* group, const QString& text, int id,
                                         int value)
{
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QStringLiteral("radio%1").arg(id));
    group->addButton(radio, value);
    return radio;
}

// Stops at the first bad field, reports it and selects its text for retyping. Both limits are
// allowed: with 1 to 100, "100" passes, while "101", "2.5" and an empty field fail.
bool CObjectPropertyPage::Validate()
{
    for (const SRange& range : m_ranges) {
        bool ok = false;
        const int value = range.edit->text().trimmed().toInt(&ok);
        if (ok && value >= range.min && value <= range.max)
            continue;
        services::EditorShell().ReportError(
            QStringLiteral("Please enter an integer between %1 and %2.").arg(range.min).arg(range.max));
        range.edit->setFocus();
        range.edit->selectAll();
        return false;
    }
    return true;
}

// ---- CObjectPropertySheet ----

CObjectPropertySheet::CObjectPropertySheet(const QString& caption, QWidget* parent, bool wizard)
    : QDialog(parent), m_bWizard(wizard), m_tabs(new QTabWidget(this))
{
    setWindowTitle(caption);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [this, buttons](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
        // then press one of them. Here only OK reacts to Enter, and a wizard has no default button
        // at all.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    if (wizard) {
        m_tabs->tabBar()->hide();
        m_back = button(tr("< &Back"), "back");
        m_next = button(tr("&Next >"), "next");
        m_finish = button(tr("Finish"), "finish");
        m_cancel = button(tr("Cancel"), "cancel");
        connect(m_back, &QPushButton::clicked, this, [this] { SetActivePage(GetActiveIndex() - 1); });
        connect(m_next, &QPushButton::clicked, this, [this] { SetActivePage(GetActiveIndex() + 1); });
        connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
    } else {
        m_ok = button(tr("OK"), "ok");
        m_cancel = button(tr("Cancel"), "cancel");
        m_apply = button(tr("&Apply"), "apply");
        m_ok->setDefault(true);
        connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CObjectPropertySheet::OnTabChanged);
}

CObjectPropertySheet::~CObjectPropertySheet()
{
    // The tab widget must not delete the pages the sheet owns; taking them out is no
    // change of page.
    m_bSwitching = true;
    disconnect(m_tabs, nullptr, this, nullptr);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    // removeTab leaves a page as a child of the tab widget's internal stack, so clearing the
    // parent makes m_pages the sole owner.
    for (auto& page : m_pages)
        page->setParent(nullptr);
}

// Pages and tabs are both appended, so an index means the same page in each. A null page is
// ignored. The first page becomes the shown one, but if no object is set yet, its fields wait for
// BeginForObject.
void CObjectPropertySheet::AddPage(std::unique_ptr<CObjectPropertyPage> page)
{
    if (!page)
        return;
    CObjectPropertyPage* raw = page.get();
    m_pages.push_back(std::move(page));
    // Adding the first tab makes the tab widget emit currentChanged, which must not count as a
    // user's switch.
    m_bSwitching = true;
    m_tabs->addTab(raw, raw->GetCaption());
    m_bSwitching = false;
    if (m_nShown < 0) {
        m_nShown = 0;
        if (m_pObject)
            raw->Initialize(this);
    }
    UpdateWizardButtons();
}

CObjectPropertyPage* CObjectPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)].get() : nullptr;
}

CObjectPropertyPage* CObjectPropertySheet::FindPage(UINT dialogId) const
{
    for (const auto& page : m_pages)
        if (page->GetDialogId() == dialogId)
            return page.get();
    return nullptr;
}

int CObjectPropertySheet::GetActiveIndex() const
{
    return m_nShown;
}

// Leaving a page requires it to be valid in either direction, so a wizard's Back can be refused
// just like Next. False means the shown page hasn't changed.
bool CObjectPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return false;
    if (index == m_nShown) {
        GetPage(index)->Initialize(this);
        return true;
    }
    if (CObjectPropertyPage* current = GetPage(m_nShown);
        current && current->IsInitialized() && !current->Validate())
        return false;
    m_nShown = index;
    m_bSwitching = true;
    m_tabs->setCurrentIndex(index);
    m_bSwitching = false;
    InitializeShownPage(*GetPage(index));
    UpdateWizardButtons();
    return true;
}

void CObjectPropertySheet::InitializeShownPage(CObjectPropertyPage& page)
{
    // Read before Initialize, which sets the flag. A sheet that is still hidden needs no refit
    // here, since setVisible does that.
    const bool made = !page.IsInitialized();
    page.Initialize(this);
    if (made && isVisible())
        FitToPages(false);
}

void CObjectPropertySheet::OnTabChanged(int index)
{
    if (m_bSwitching || index == m_nShown)
        return;
    // A click on a tab: the page being left must be valid, else it stays.
    const int previous = m_nShown;
    CObjectPropertyPage* current = GetPage(previous);
    if (current && current->IsInitialized() && !current->Validate()) {
        m_bSwitching = true;
        m_tabs->setCurrentIndex(previous);
        m_bSwitching = false;
        return;
    }
    m_nShown = index;
    if (CObjectPropertyPage* page = GetPage(index))
        InitializeShownPage(*page);
    UpdateWizardButtons();
}

void CObjectPropertySheet::UpdateWizardButtons()
{
    if (!m_bWizard)
        return;
    // With three pages last is 2: page 0 enables only Next, page 1 Back and Next, page 2 Back and
    // Finish. A single page enables only Finish.
    const int last = GetPageCount() - 1;
    m_back->setEnabled(m_nShown > 0);
    m_next->setEnabled(m_nShown < last);
    m_finish->setEnabled(m_nShown == last);
}

bool CObjectPropertySheet::AddAction(std::unique_ptr<CUndoAction> action)
{
    if (!m_pGroup || !action)
        return false;
    return m_pGroup->AddAction(std::move(action), true);
}

// All built pages are validated before any OnOK runs, so a bad field on one page keeps the others
// from applying their changes. Pages never shown have no fields yet and are skipped.
bool CObjectPropertySheet::Apply()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CObjectPropertyPage* page = GetPage(i);
        if (page->IsInitialized() && !page->Validate()) {
            if (i != m_nShown) {
                m_nShown = i;
                m_bSwitching = true;
                m_tabs->setCurrentIndex(i);
                m_bSwitching = false;
                UpdateWizardButtons();
                page->Validate(); // puts the focus on the field again, now visible
            }
            return false;
        }
    }
    for (const auto& page : m_pages)
        if (page->IsInitialized())
            page->OnOK();
    return true;
}

// An installed chooser takes the place of the dialog. Either way the choice is made on the copy,
// and true means it was accepted.
bool CObjectPropertySheet::RunTransparencyChooser(CGraphicObject& copy)
{
    if (m_transparencyChooser)
        return m_transparencyChooser(copy, this);
    CTransparencyColorDlg dialog(&copy, this);
    return dialog.exec() == QDialog::Accepted;
}

bool CObjectPropertySheet::RunConvertChooser(CGraphicObject& copy)
{
    if (m_convertChooser)
        return m_convertChooser(copy, this);
    CConvert256Dlg dialog(&copy, this);
    return dialog.exec() == QDialog::Accepted;
}

// Both accept() and reject() end up here. When Apply() fails, QDialog::done isn't called, so the
// sheet stays open on the invalid page.
void CObjectPropertySheet::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!Apply())
            return;
    } else {
        for (const auto& page : m_pages)
            if (page->IsInitialized())
                page->OnCancel();
    }
    QDialog::done(result);
}

void CObjectPropertySheet::setVisible(bool visible)
{
    // WA_Resized is set once the window has been given an explicit size; from then on the sheet
    // may only grow. FitToPages sets it too through resize().
    if (visible && !isVisible())
        FitToPages(!testAttribute(Qt::WA_Resized));
    QDialog::setVisible(visible);
}

// When first is false the current size is a lower bound: a 400x300 sheet whose hint is 350x500
// becomes 400x500. The screen's available area caps the result in both cases.
void CObjectPropertySheet::FitToPages(bool first)
{
    if (m_bFitting)
        return;
    m_bFitting = true;
    const auto done = qScopeGuard([this] { m_bFitting = false; });
    // A page lays itself out when it is made (OnInitDialog), after it joined the tabs; the
    // tabs would learn its size only from the layout request it posts, after the sheet was
    // shown at the size of empty pages.
    for (const auto& page : m_pages)
        if (page->IsInitialized() && page->layout()) {
            page->layout()->activate();
            page->updateGeometry();
        }
    m_tabs->updateGeometry();
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    // Not adjustSize: it keeps a window within two thirds of the screen, and the layout
    // then makes the shown sheet grow to its minimum.
    QSize wanted = first ? sizeHint() : size().expandedTo(sizeHint());
    if (const QScreen* display = screen())
        wanted = wanted.boundedTo(display->availableSize());
    resize(wanted);
}

// Only the object's address is kept, so it must outlive the editing. Object and group are set
// before the shown page is initialized, because its OnInitDialog may use them.
void CObjectPropertySheet::BeginForObject(CFolioObj& object, const QString& title)
{
    m_pObject = &object;
    m_ownedGroup = std::make_unique<CActionGroup>(object.GetDocument(), title);
    m_pGroup = m_ownedGroup.get();
    if (CObjectPropertyPage* first = GetPage(m_nShown))
        first->Initialize(this);
}

// The return value only tells how the sheet was closed: Apply followed by Cancel gives Rejected,
// although the group is still stored. Without a document or its undo manager the group is
// discarded.
int CObjectPropertySheet::EndForObject()
{
    CFolioDoc* page = m_pObject ? m_pObject->GetDocument() : nullptr;
    CUndoManager* history = page ? CUndoManager::Of(*page) : nullptr;
    // What was applied stays, as one step, however the sheet was closed.
    // An object placed past the page's edge: the page grows to hold it, and a shift that
    // keeps the margins is part of the step.
    if (m_ownedGroup && history)
        arrange::StoreGroup(*page, std::move(m_ownedGroup), true, nullptr);
    m_ownedGroup.reset();
    m_pGroup = nullptr;
    return result();
}

int CObjectPropertySheet::DoModalForObject(CFolioObj& object, const QString& title)
{
    BeginForObject(object, title);
    exec();
    return EndForObject();
}

// ---- Page registry and the sheets service ----

namespace {

std::map<UINT, PropertyPageFactory>& Factories()
{
    // Created on first use, so registering from another file's static initializer works in any
    // order.
    static std::map<UINT, PropertyPageFactory> factories;
    return factories;
}

} // namespace

void RegisterEditorPropertyPages(std::map<UINT, PropertyPageFactory>& factories);

// A second factory for the same id replaces the first, and an empty factory removes the entry.
void RegisterPropertyPage(UINT dialogId, PropertyPageFactory factory)
{
    if (factory)
        Factories()[dialogId] = std::move(factory);
    else
        Factories().erase(dialogId);
}

std::unique_ptr<CObjectPropertyPage> CreatePropertyPage(const CPropertyPageRef& ref)
{
    // Runs once, at the first page request, on the same map that RegisterPropertyPage changes, so
    // it can alter entries set earlier.
    static const bool registered = [] {
        RegisterEditorPropertyPages(Factories());
        return true;
    }();
    (void)registered;
    const auto it = Factories().find(ref.GetDialogId());
    if (it == Factories().end())
        return nullptr;
    std::unique_ptr<CObjectPropertyPage> page = it->second(ref);
    if (page)
        page->SetHasHelp(ref.HasHelp());
    return page;
}

// References of another type and ids without a factory add no page. If none remain, the result is
// Rejected and no undo group is ever created.
int CObjectPropertySheets::DoModalForObject(CFolioObj& object, UINT captionId, const QString& title,
                                            PropertyPageArray& pages, QWidget* parent)
{
    CObjectPropertySheet sheet(LoadString(captionId), parent);
    for (const auto& entry : pages)
        if (const auto* ref = dynamic_cast<const CPropertyPageRef*>(entry.get()))
            sheet.AddPage(CreatePropertyPage(*ref));
    if (sheet.GetPageCount() == 0)
        return QDialog::Rejected;
    sheet.BeginForObject(object, title);
    // A runner replaces the modal loop. If it returns without closing the sheet, result() is still
    // QDialog's initial 0, which equals Rejected.
    if (m_runner)
        m_runner(sheet);
    else
        sheet.exec();
    return sheet.EndForObject();
}

CObjectPropertySheets& ObjectPropertySheets()
{
    static CObjectPropertySheets sheets;
    return sheets;
}

void InstallObjectPropertySheets()
{
    services::InstallPropertySheets(&ObjectPropertySheets());
}
