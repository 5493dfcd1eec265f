// The pages of the object property sheet. Each reads the edited object when it is first
// shown and, on OK or Apply, hands one undo action per changed value to the sheet, in a
// fixed order. Controls are named by kind and id ("edit1152", "check1242").
#pragma once

#include "editor/ui/ObjectPropertySheet.h"
#include "platform/ColorRef.h"

#include <QString>
#include <QStringList>
#include <memory>

class CLeadBitmap;
class CSoundObject;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// General: position, size and locks.
class CPropertyGeneral : public CObjectPropertyPage {
    Q_OBJECT
  public:
    CPropertyGeneral();
    void OnOK() override;

  protected:
    void OnInitDialog() override;

  private:
    QLineEdit* m_left = nullptr;
    QLineEdit* m_top = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_lockSize = nullptr;
    QCheckBox* m_lockPosition = nullptr;
};

// Link: the object's URL and whether the link is disabled.
class CPropertyLink : public CObjectPropertyPage {
    Q_OBJECT
  public:
    CPropertyLink();
    void OnOK() override;

  protected:
    void OnInitDialog() override;

  private:
    QLineEdit* m_url = nullptr;
    QCheckBox* m_disable = nullptr;
    QString m_strShown;
};

// Sound (an object's) and Background Sound (the page's).
class CPropertySound : public CObjectPropertyPage {
    Q_OBJECT
  public:
    // background: the Background Sound page (no trigger; a load shows the new sound's mode).
    explicit CPropertySound(bool background);
    ~CPropertySound() override;
    void OnOK() override;
    void OnCancel() override;
    // Load my own sound... with that file (as the file dialog would give it).
    bool LoadSound(const QString& path);

  protected:
    void OnInitDialog() override;

  private:
    void EnableControls(bool enable);
    bool m_bBackground;
    QButtonGroup* m_trigger = nullptr;
    QButtonGroup* m_mode = nullptr;
    QCheckBox* m_remove = nullptr;
    QLineEdit* m_name = nullptr;
    std::unique_ptr<CSoundObject> m_pPrepared;
};

// Graphic, Animated Graphic and Place Holder Graphic: a picture object's picture,
// transparency, alternate text and (animations) loop setting.
class CPropertyGraphic : public CObjectPropertyPage {
    Q_OBJECT
  public:
    enum Kind { kGraphic, kAnimation, kPlaceHolder };
    explicit CPropertyGraphic(Kind kind);
    ~CPropertyGraphic() override;
    void OnOK() override;
    void OnCancel() override;
    // The buttons' work, also for tests.
    void SelectTransparencyColor();
    void ConvertTo256Colors();
    bool LoadPlaceHolder(const QString& path);
    QString GetColorCountText() const;
    COLORREF GetShownColor() const { return m_crColor; }
    bool HasPreparedPicture() const { return m_pPrepared != nullptr; }

  protected:
    void OnInitDialog() override;

  private:
    int Depth() const;
    void Refresh();
    Kind m_kind;
    COLORREF m_crColor = 0xFFFFFF;
    std::unique_ptr<CLeadBitmap> m_pPrepared;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_restore = nullptr;
    QCheckBox* m_transparent = nullptr;
    QLabel* m_colors = nullptr;
    QPushButton* m_convert = nullptr;
    QPushButton* m_select = nullptr;
    QLineEdit* m_alt = nullptr;
    QButtonGroup* m_loop = nullptr;
    QWidget* m_swatch = nullptr;
};

// Background: the page background's picture or colour.
class CPropertyBackground : public CObjectPropertyPage {
    Q_OBJECT
  public:
    CPropertyBackground();
    ~CPropertyBackground() override;
    void OnOK() override;
    void OnCancel() override;
    void ConvertTo256Colors();
    void SelectBackgroundColor();
    QString GetColorCountText() const;
    bool HasPreparedPicture() const { return m_pPrepared != nullptr; }

  protected:
    void OnInitDialog() override;

  private:
    int Depth() const;
    void Refresh();
    COLORREF m_crColor = 0x808080;
    bool m_bColorChosen = false;
    std::unique_ptr<CLeadBitmap> m_pPrepared;
    QLabel* m_colors = nullptr;
    QPushButton* m_convert = nullptr;
    QCheckBox* m_remove = nullptr;
    QWidget* m_swatch = nullptr;
};

// Object HTML (four texts around an object), Page HTML (four texts of the page) and HTML
// Content (an HTML object's code), each with an Import button.
class CPropertyHTMLText : public CObjectPropertyPage {
    Q_OBJECT
  public:
    enum Kind { kObject, kPage, kContent };
    explicit CPropertyHTMLText(Kind kind);
    void OnOK() override;
    // Shows the text of place 0 to 3 (after keeping the edit's text in the current one).
    void SwitchPlace(int place);
    // Import with that file: false (and the error shown, the edit unchanged) when it
    // cannot be read or does not fit the edit.
    bool Import(const QString& path);

  protected:
    void OnInitDialog() override;

  private:
    Kind m_kind;
    QString m_texts[4];
    int m_nPlace = 0;
    QPlainTextEdit* m_edit = nullptr;
};

// Attached Files: the files an HTML object needs beside its page.
class CPropertyAttachedFiles : public CObjectPropertyPage {
    Q_OBJECT
  public:
    // filterId: the string id of the file dialog's filter.
    explicit CPropertyAttachedFiles(UINT filterId);
    void OnOK() override;
    // Adds a path (in its portable form) unless it is listed already.
    void AddPath(const QString& path);
    void DeleteSelected();
    void VerifyFiles();
    QStringList GetFiles() const;
    QListWidget* List() const { return m_list; }

  protected:
    void OnInitDialog() override;

  private:
    UINT m_nFilterId;
    QListWidget* m_list = nullptr;
};

// Decodes an imported HTML text: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeImportedText(const QByteArray& bytes);

class CHTMLColor;

// Text: a text object's background colour and whether it is always published as a
// picture.
class CPropertyText : public CObjectPropertyPage {
    Q_OBJECT
  public:
    CPropertyText();
    ~CPropertyText() override;
    void OnOK() override;
    // Select Background Color...: the colour dialog, starting at black.
    void SelectBackgroundColor();
    // The colour the page holds (its own copy), or none.
    const CHTMLColor* GetColor() const { return m_pColor.get(); }

  protected:
    void OnInitDialog() override;

  private:
    std::unique_ptr<CHTMLColor> m_pColor;
    QCheckBox* m_picture = nullptr;
    QCheckBox* m_remove = nullptr;
    QWidget* m_swatch = nullptr;
};
