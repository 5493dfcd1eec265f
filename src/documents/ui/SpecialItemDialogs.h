// The dialogs of special gallery items: the e-mail address, the text effects ("Cool Text Effects", one class
// for the four layouts) and the prompt of a server fragment; and the service that shows them for a drop.
//
// Controls carry their resource ids as object names ("edit1007", "button1255",
// "swatch1252"...), so tests and the property sheet can find them.
#pragma once

#include "documents/SpecialItemServices.h"
#include "documents/ui/ColorSwatch.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Asks for a colour; false on Cancel. The application gives its shared colour dialog.
using ColorChooser = std::function<bool(QWidget* parent, COLORREF& color)>;
// A plain colour dialog.
bool ChooseColorPlain(QWidget* parent, COLORREF& color);

// The e-mail address dialog, without a caption.
class CEmailAddressDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CEmailAddressDlg(QWidget* parent = nullptr);
    QString GetAddress() const;
    QLineEdit* AddressEdit() const { return m_edit; }

  private:
    QLineEdit* m_edit;
};

// "Cool Text Effects": the text of a text effect and its colours.
class CCoolTextDlg : public QDialog {
    Q_OBJECT
  public:
    CCoolTextDlg(special_items::CoolTextKind kind, const special_items::SCoolTextAnswers& start,
                 ColorChooser chooser, QWidget* parent = nullptr);

    special_items::SCoolTextAnswers GetAnswers() const;
    QPlainTextEdit* TextEdit() const { return m_edit; }

  private:
    void Choose(CColorSwatch* swatch);

    special_items::CoolTextKind m_kind;
    ColorChooser m_chooser;
    QPlainTextEdit* m_edit;
    CColorSwatch* m_background;
    CColorSwatch* m_text;
    CColorSwatch* m_highlight = nullptr;
};

// The prompt of a server fragment, under the caption its code gives.
class CHTMLPromptDlg : public QDialog {
    Q_OBJECT
  public:
    CHTMLPromptDlg(const QString& caption, const QString& prompt, QWidget* parent = nullptr);
    QString GetUserText() const;
    QLineEdit* UserEdit() const { return m_edit; }

  private:
    QLineEdit* m_edit;
};

// Shows the dialogs for drops, over the parent the application gives.
class CSpecialItemDialogService : public special_items::ISpecialItemDialogs {
  public:
    explicit CSpecialItemDialogService(std::function<QWidget*()> parent,
                                       ColorChooser chooser = ChooseColorPlain);

    bool AskEmailAddress(QString& address) override;
    bool AskPromptText(const QString& caption, const QString& prompt, QString& userText) override;
    bool AskCoolText(special_items::CoolTextKind kind, special_items::SCoolTextAnswers& answers) override;
    void ShowError(const QString& message) override;

  private:
    std::function<QWidget*()> m_parent;
    ColorChooser m_chooser;
};
