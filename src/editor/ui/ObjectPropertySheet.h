// CObjectPropertySheet: the tabbed sheet in which the user edits one page object (or the
// page) and, in wizard mode, the frame of a wizard (Back, Next, Finish).
//
// Each page builds its controls when it is first shown (OnInitDialog). Leaving a page,
// OK and Apply validate the shown pages: the first bad field in a page's order is
// reported with its range, takes the focus and the sheet stays open. OK and Apply then
// run OnOK of every shown page, which hands one undo action per changed value to the
// sheet; each action is performed at once inside the sheet's group, named by the
// object's title. At the end of a run the group is recorded in the page's history when
// it holds anything, whichever way the sheet was closed (a Cancel after Apply keeps what
// was applied, undoable as one step), and deleted when it is empty.
#pragma once

#include "objects/EditorServices.h"
#include "platform/Types.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CActionGroup;
class CFolioDoc;
class CFolioObj;
class CGraphicObject;
class CObjectPropertySheet;
class CUndoAction;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class CObjectPropertyPage : public QWidget, public IObjectPropertyPage {
    Q_OBJECT
  public:
    // caption: the tab text.
    CObjectPropertyPage(UINT dialogId, const QString& caption);
    ~CObjectPropertyPage() override;

    bool HasHelp() const override { return m_bHelp; }
    void SetHasHelp(bool help) override { m_bHelp = help; }
    UINT GetDialogId() const { return m_nDialogId; }
    const QString& GetCaption() const { return m_strCaption; }
    bool IsInitialized() const { return m_bInitialized; }

    // Builds the controls from the edited object (once, when first shown).
    void Initialize(CObjectPropertySheet* sheet);
    // The first value out of range is reported (with the range), takes the focus and
    // gives false.
    virtual bool Validate();
    // Hands one action per changed value to the sheet (only when initialised).
    virtual void OnOK() {}
    // Drops what the page prepared.
    virtual void OnCancel() {}

  protected:
    virtual void OnInitDialog() = 0;
    CObjectPropertySheet* Sheet() const { return m_pSheet; }
    CFolioObj* Object() const;
    // Hands an action to the sheet's group (performed at once).
    void AddAction(std::unique_ptr<CUndoAction> action);
    // An integer edit, validated in the order of these calls against [min, max].
    QLineEdit* AddIntField(const QString& name, int value, int min, int max);
    // The value of an integer edit (valid after Validate).
    static int IntValue(const QLineEdit* edit);
    // A radio button named "radio<id>", in the group with that value.
    static QRadioButton* Radio(QWidget* parent, QButtonGroup* group, const QString& text, int id, int value);

  private:
    struct SRange {
        QLineEdit* edit;
        int min;
        int max;
    };
    UINT m_nDialogId;
    QString m_strCaption;
    bool m_bHelp = true;
    bool m_bInitialized = false;
    CObjectPropertySheet* m_pSheet = nullptr; // not owned
    std::vector<SRange> m_ranges;
};

class CObjectPropertySheet : public QDialog {
    Q_OBJECT
  public:
    CObjectPropertySheet(const QString& caption, QWidget* parent, bool wizard = false);
    ~CObjectPropertySheet() override;

    void AddPage(std::unique_ptr<CObjectPropertyPage> page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CObjectPropertyPage* GetPage(int index) const;
    // The first page made from that dialog, or nullptr.
    CObjectPropertyPage* FindPage(UINT dialogId) const;
    // Shows the page (making it on first show); false when the current page refused to
    // be left.
    bool SetActivePage(int index);
    int GetActiveIndex() const;

    // The edited object and the group its changes go into. A wizard's caller sets both
    // itself (the group stays the caller's).
    void SetEditedObject(CFolioObj* object) { m_pObject = object; }
    CFolioObj* GetEditedObject() const { return m_pObject; }
    void SetPendingGroup(CActionGroup* group) { m_pGroup = group; }
    CActionGroup* GetPendingGroup() const { return m_pGroup; }
    // Performs the action inside the pending group; without a group it is dropped.
    bool AddAction(std::unique_ptr<CUndoAction> action);

    // A run for an object: BeginForObject makes the group (named by the title), the
    // caller shows the sheet, EndForObject records or deletes the group. DoModalForObject
    // does all three with a modal loop. The result is the dialog's.
    void BeginForObject(CFolioObj& object, const QString& title);
    int EndForObject();
    int DoModalForObject(CFolioObj& object, const QString& title);

    // Validates the shown pages and runs their OnOK; false when a value was refused.
    bool Apply();

    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }
    bool IsWizard() const { return m_bWizard; }

    // Run Select Transparency Color and Convert To 256 Colors on a working copy (true
    // for OK); the dialogs by default, tests put their own in.
    using CopyDialog = std::function<bool(CGraphicObject& copy, QWidget* parent)>;
    void SetTransparencyChooser(CopyDialog chooser) { m_transparencyChooser = std::move(chooser); }
    void SetConvertChooser(CopyDialog chooser) { m_convertChooser = std::move(chooser); }
    bool RunTransparencyChooser(CGraphicObject& copy);
    bool RunConvertChooser(CGraphicObject& copy);

    void done(int result) override;
    // Shown at the size of the pages made so far, their layouts brought up to date first,
    // so the sheet does not grow once it is on the screen.
    void setVisible(bool visible) override;

  protected:
    // Brings the made pages' layouts up to date; the sheet grows to hold them (at first
    // show it takes their size). A sheet whose page changes what it holds when it becomes
    // active calls it again.
    void FitToPages(bool first);

  private:
    CopyDialog m_transparencyChooser;
    CopyDialog m_convertChooser;
    void OnTabChanged(int index);
    // Makes the page ready to show; the first time, a shown sheet grows to hold it.
    void InitializeShownPage(CObjectPropertyPage& page);
    void UpdateWizardButtons();

    bool m_bWizard;
    std::vector<std::unique_ptr<CObjectPropertyPage>> m_pages;
    QTabWidget* m_tabs;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_finish = nullptr;
    int m_nShown = -1; // the page being shown
    bool m_bSwitching = false;
    bool m_bFitting = false;
    CFolioObj* m_pObject = nullptr; // not owned
    CActionGroup* m_pGroup = nullptr;
    std::unique_ptr<CActionGroup> m_ownedGroup;
};

// Builds the page an object asks for; nullptr for a dialog id no page is registered for.
using PropertyPageFactory = std::function<std::unique_ptr<CObjectPropertyPage>(const CPropertyPageRef&)>;
// Registers (or with an empty factory removes) the maker of a page; the editor's own
// pages are registered from the start.
void RegisterPropertyPage(UINT dialogId, PropertyPageFactory factory);
std::unique_ptr<CObjectPropertyPage> CreatePropertyPage(const CPropertyPageRef& ref);

// The object property sheets as page objects reach them (services::PropertySheets).
class CObjectPropertySheets : public IObjectPropertySheets {
  public:
    // A kind without pages opens nothing (the result is Rejected).
    int DoModalForObject(CFolioObj& object, UINT captionId, const QString& title, PropertyPageArray& pages,
                         QWidget* parent) override;
    // Who runs a prepared sheet (between BeginForObject and EndForObject); by default its
    // modal loop. Tests drive the sheet in its place.
    using Runner = std::function<int(CObjectPropertySheet&)>;
    void SetRunner(Runner runner) { m_runner = std::move(runner); }

  private:
    Runner m_runner;
};

// Installs the program's object property sheets (services::InstallPropertySheets).
void InstallObjectPropertySheets();
CObjectPropertySheets& ObjectPropertySheets();
