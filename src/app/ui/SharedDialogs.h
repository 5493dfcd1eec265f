// The small modal dialogs several parts of the program share:
//
// - CSaveToHardDriveDlg: the folder picker of "Save Web Site to Hard Drive". A file dialog
//   whose OK takes a folder: a folder that does not exist yet can be created on the spot,
//   and a check box asks whether to test the site after saving.
// - CFOColorDialog: the colour dialog; its 16 custom colours live in the profile section
//   "CustomColors" between sessions and are shared by every colour dialog of the run.
// - CPrintOptionsDlg: "Printing Options" for a page larger than one sheet.
// - CInsertCDDlg: "Insert CD-ROM", asked until the program's CD is in a drive.
// - CAboutDlg: "About Lattica".
//
// Results follow the platform's convention: kIdOk and kIdCancel.
#pragma once

#include "platform/ColorRef.h"
#include "platform/Types.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QRadioButton;

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

class CSaveToHardDriveDlg : public QFileDialog {
    Q_OBJECT
  public:
    static constexpr UINT kTitleStringId = 85;
    static constexpr UINT kTestCheckStringId = 64;
    static constexpr UINT kCreateFolderStringId = 84;

    // With no file name the dialog opens in the folder accepted last in this run, else in
    // the user's last folder.
    explicit CSaveToHardDriveDlg(QWidget* parent = nullptr, const QString& fileName = QString());

    // kIdOk only when a folder was accepted; kIdCancel otherwise.
    int DoModal();
    // The accepted folder, kept for the next picker of this run.
    QString RememberFolder();
    const QString& GetChosenFolder() const { return m_strChosenFolder; }
    bool GetTestAfterSaving() const { return m_bTestAfterSaving; }
    void SetTestAfterSaving(bool test) { m_bTestAfterSaving = test; }
    bool ClearsNameOnce() const { return m_bClearNameOnce; }

    // The folder accepted last in this run (empty at start).
    static QString& RememberedFolder();

    // OK: an empty name does nothing; a name with "?" or "*", or ending in "." or a
    // separator, goes to the standard handling; otherwise the typed name (taken as it is
    // when absolute, else in the current folder) is accepted when it is a folder or when
    // it did not exist and was created after asking; a file, or a folder that cannot be
    // created (which is said), leaves the dialog open.
    void accept() override;
    // The selection in the file list changed to these paths: one folder puts its name into
    // the name box, one file empties it, anything else leaves it.
    void OnFileNameChange(const QStringList& selectedPaths);

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QCheckBox* TestCheckBox() const { return m_testCheck; }

  private:
    void AcceptFolder(const QString& path);

    QString m_strChosenFolder;
    bool m_bClearNameOnce = false;
    bool m_bTestAfterSaving = false;
    QLineEdit* m_nameEdit = nullptr;
    QCheckBox* m_testCheck = nullptr;
};

class CFOColorDialog : public QColorDialog {
    Q_OBJECT
  public:
    static constexpr int kCustomColors = 16;

    // Loads the custom colours from the profile before the dialog is made.
    explicit CFOColorDialog(COLORREF initial = 0, DWORD flags = 0, QWidget* parent = nullptr);
    // Writes the custom colours back, however the dialog ended.
    ~CFOColorDialog() override;

    int DoModal();
    COLORREF GetColor() const { return FromQColor(currentColor()); }

    static void LoadCustomColors();
    static void SaveCustomColors();

  private:
    static QColor Prepare(COLORREF initial);
};

class CPrintOptionsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CPrintOptionsDlg(QWidget* parent = nullptr);

    // -1 none set, 0 scale to one sheet, 1 actual size. Read after DoModal; a dialog
    // closed with Escape leaves it as it was set.
    int m_nChoice = -1;

    int DoModal();
    QRadioButton* Button(int choice) const { return choice == 0 ? m_fit : m_actual; }
    void accept() override;

  private:
    QRadioButton* m_fit;
    QRadioButton* m_actual;
};

class CInsertCDDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxPathChars = 250;

    explicit CInsertCDDlg(QWidget* parent = nullptr);

    QString m_strCdPath;
    QString m_strLabel = QStringLiteral("LA2_CD1");

    int DoModal();
    // Taken only when the path is the root of a volume with the expected label; otherwise
    // a beep and the dialog stays.
    void accept() override;
    QLineEdit* PathEdit() const { return m_pathEdit; }

    // The root of the first CD or DVD volume; empty when there is none.
    static QString FirstCdRomPath();

  private:
    QLineEdit* m_pathEdit;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
