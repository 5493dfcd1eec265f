// The page wizard's dialogs: the object property sheet in wizard mode with one page per
// step of the template (intro, background chooser, text, button and sign choosers,
// photos, done). Every page edits the opened template at once through the headless
// wizard; each shows a preview of the page (or of the objects it edits), and the caption
// follows the last page that has a title.
//
// A chooser page holds a gallery host with a plain tab of its content kind and lays the
// gallery out in the area of its placeholder; a click on an item takes the item as its
// drag would carry it (no drag starts). Without a tab of its kind the page shows its
// prompt alone.
#pragma once

#include "documents/FolioDoc.h"
#include "editor/InsertPictures.h"
#include "editor/PageWizardService.h"
#include "editor/ui/ObjectPropertySheet.h"
#include "gallery/PageWizard.h"
#include "gallery/ui/BrowserHost.h"

#include <QImage>
#include <functional>
#include <memory>

class CContentPackInfo;
class CRichTextEngine;
class CPageWizardSheet;
class QLabel;
class QTextEdit;

// The common part of every wizard page: the step, its prompt (1189) and preview (1170).
class CFOPage : public CObjectPropertyPage {
    Q_OBJECT
  public:
    CFOPage(CPageWizardSheet& sheet, const page_wizard::SWizardStep& step, UINT dialogId,
            const QString& caption);
    const QString& GetKey() const { return m_step.key; }
    const page_wizard::SWizardStep& GetStep() const { return m_step; }
    UINT GetTitleId() const { return m_step.titleId; }
    // The page is shown: the caption takes its title (when it has one).
    virtual void OnSetActive();
    // The page is left (Back, Next or Finish); false keeps it.
    bool Validate() override { return OnKillActive(); }
    virtual bool OnKillActive() { return true; }
    // Draws the preview again.
    virtual void RefreshPreview();
    QLabel* Prompt() const { return m_prompt; }
    QLabel* Preview() const { return m_preview; }

  protected:
    void OnInitDialog() override;
    // The page's own controls, below the prompt and beside the preview.
    virtual void BuildControls(QWidget* area) = 0;
    // Room kept free along the top of the page (pixels).
    virtual int TopBand() const { return 0; }
    page_wizard::CPageWizard& Wizard() const;
    CPageWizardSheet& m_sheet;
    page_wizard::SWizardStep m_step;
    QLabel* m_prompt = nullptr;
    QLabel* m_preview = nullptr;
};

class CWizChooserPage : public CFOPage, public CLayoutAreaProvider {
    Q_OBJECT
  public:
    CWizChooserPage(CPageWizardSheet& sheet, const page_wizard::SWizardStep& step);
    ~CWizChooserPage() override;
    bool GetLayoutArea(CRect& area) override;
    CBrowserHost* GetHost() const { return m_host.get(); }
    // A click on the item as the user's click would choose it; false when nothing changed.
    bool ClickItem(int item);
    void OnSetActive() override;
    bool OnKillActive() override;

  protected:
    void BuildControls(QWidget* area) override;
    int TopBand() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::unique_ptr<CBrowserTab> m_tab;
    std::unique_ptr<CBrowserHost> m_host;
    std::unique_ptr<QObject> m_router;
};

class CWizTextPage : public CFOPage {
    Q_OBJECT
  public:
    CWizTextPage(CPageWizardSheet& sheet, const page_wizard::SWizardStep& step);
    ~CWizTextPage() override;
    // Writes the edit into every object of the key (Preview, Back and Next).
    void ApplyText();
    bool OnKillActive() override;
    void RefreshPreview() override;
    QTextEdit* Edit() const { return m_edit; }
    CRichTextEngine* EditText() const { return m_text.get(); }
    // The buttons' actions.
    void Import(const QString& path);
    void SetAlignment(int alignment);
    void SetBold(bool bold);
    void ChooseFont();
    void ChooseColor();

  protected:
    void BuildControls(QWidget* area) override;

  private:
    // The edit's selection into the engine.
    void TakeSelection();
    std::unique_ptr<CRichTextEngine> m_text;
    QTextEdit* m_edit = nullptr;
    bool m_bHasObject = false;
};

class CWizPhotoPage : public CFOPage {
    Q_OBJECT
  public:
    CWizPhotoPage(CPageWizardSheet& sheet, const page_wizard::SWizardStep& step);
    // File: one picture for every photo of the group.
    bool ChooseFile();
    void RefreshPreview() override;

  protected:
    void BuildControls(QWidget* area) override;
};

// The intro and done pages: the prompt and the whole page.
class CWizTextOnlyPage : public CFOPage {
    Q_OBJECT
  public:
    CWizTextOnlyPage(CPageWizardSheet& sheet, const page_wizard::SWizardStep& step);

  protected:
    void BuildControls(QWidget* area) override;
};

class CPageWizardSheet : public CObjectPropertySheet {
    Q_OBJECT
  public:
    CPageWizardSheet(page_wizard::CPageWizard& wizard, QWidget* parent);
    ~CPageWizardSheet() override;

    page_wizard::CPageWizard& GetWizard() const { return m_wizard; }
    const CContentPackInfo& GetPacks() const { return *m_packs; }
    // For tests: the packs the choosers look in.
    void SetPacks(std::unique_ptr<CContentPackInfo> packs);
    // One page per step of the wizard.
    void BuildPages();
    CFOPage* GetWizardPage(int index) const;
    // The caption to the string (the page's title).
    void OnSetTitle(UINT stringId);
    // Back and Next as their buttons; false when there is no page that way.
    bool GoBack();
    bool GoNext();

    // Where a photo page takes its file from (the open-file dialog by default).
    void SetFileChooser(insert_pictures::IPictureFileChooser* chooser) { m_chooser = chooser; }
    insert_pictures::IPictureFileChooser& FileChooser();

    // Who runs the sheet (the modal loop by default; tests drive it): true for Finish.
    using Runner = std::function<bool(CPageWizardSheet&)>;
    // The whole run: the template opened, the sheet shown (Ctrl: skipped), the page
    // added on Finish. 1 only when the page joined the site.
    static int Run(const QString& templatePath, page_wizard::IPageWizardHost& host, QWidget* parent,
                   const Runner& runner = {}, std::unique_ptr<CContentPackInfo> packs = {});

  private:
    void Activate();

    page_wizard::CPageWizard& m_wizard;
    std::unique_ptr<CContentPackInfo> m_packs;
    std::unique_ptr<insert_pictures::IPictureFileChooser> m_ownChooser;
    insert_pictures::IPictureFileChooser* m_chooser = nullptr;
    int m_nActive = -1;
};

// The program's page wizard, reached from a page view's drop: Finish adds the page through
// the host's adder (the main frame's AddDocToSite), errors go to the site's error dialog.
class CPageWizardService : public page_wizard_service::IPageWizardRunner,
                           public page_wizard::IPageWizardHost {
  public:
    using Adder = std::function<bool(std::unique_ptr<CFolioDoc>, const QString&)>;
    CPageWizardService(QWidget* parent, Adder adder) : m_parent(parent), m_adder(std::move(adder)) {}
    int RunPageWizard(CTransferData& item) override;
    bool AddDocToSite(std::unique_ptr<CFolioDoc> page, const QString& documentTitle) override;
    void ShowError(const QString& text) override;

  private:
    QWidget* m_parent;
    Adder m_adder;
};

// The wizard for a dropped page-template item: 0 for none, else the run's result.
int RunPageWizard(CTransferData* item, page_wizard::IPageWizardHost& host, QWidget* parent);
