// COpenTemplateDlg: "Open Page Template" picks one of the installed page templates, with
// a preview, to start a site from. The templates are the items of the page-templates
// gallery page (see app/TemplatePack.h): each item's "Page Wizard Type" text is "Page "
// and the template's file name, its prompt text the template's title. The dialog is
// never shown when there is no such gallery page.
#pragma once

#include "documents/FolioDoc.h"

#include <QDialog>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class CFolioObj;
class CTemplatePreview;
class QLabel;
class QListWidget;
class QPushButton;

class COpenTemplateDlg : public QDialog {
  public:
    static constexpr int kDialogId = 476;
    static constexpr int kListId = 1293;
    static constexpr int kPreviewLabelId = 1294;

    explicit COpenTemplateDlg(QWidget* parent, int renderDelayMs = 500);
    ~COpenTemplateDlg() override;

    // Without a templates page: kIdCancel at once. Otherwise runs the dialog.
    int DoModal();
    // The chosen template's path; empty when none was chosen.
    const QString& GetTemplatePath() const { return m_strTemplatePath; }

    // The item's template file name: its keyword text trimmed, and when that holds a blank
    // the part after the first one.
    static QString GetTemplateFileName(const CFolioObj& item);
    // The template's file in the folder: matched in any letter case and never outside the
    // folder; when no file matches, the name joined to the folder.
    static QString ResolveTemplatePath(const QString& folder, const QString& fileName);

    bool HasTemplates() const { return m_pPage != nullptr; }
    const QString& TemplatesFolder() const { return m_strFolder; }
    QListWidget* List() const { return m_list; }
    CTemplatePreview* Preview() const { return m_preview.get(); }
    QSize MinimumClientSize() const { return m_minSize; }

    void accept() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FillList();
    void LayOut();
    void Stretch();

    std::unique_ptr<CFolioDoc> m_pPage; // the templates' gallery page
    QString m_strFolder;
    std::vector<CFolioObj*> m_items; // the gallery item of each line
    // Goes before the page and the items it shows.
    std::unique_ptr<CTemplatePreview> m_preview;
    QListWidget* m_list = nullptr;
    QLabel* m_listLabel = nullptr;
    QLabel* m_previewLabel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QSize m_minSize;
    int m_margin = 7;
    int m_buttonsFromBottom = 0; // the buttons' top, counted up from the bottom edge
    int m_listToButtons = 0;     // from the list's bottom to the buttons' top
    QString m_strTemplatePath;
};
