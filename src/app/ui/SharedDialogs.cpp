/*
 * Holds the small dialogs for choosing a save folder, a colour, the print scaling and the CD path,
 * and the about box. Apart from the about box they are run through DoModal, which shows them with
 * shell_dialogs::RunModal and turns the outcome into kIdOk or kIdCancel. Where input needs
 * checking or storing, an accept() override does it before the dialog may close. Two things
 * outlive a dialog: the remembered save folder, kept for the run of the program, and the custom
 * colours, kept in the profile.
 */
#include "app/ui/SharedDialogs.h"

#include "app/ProductVersion.h"
#include "app/StartupRules.h"
#include "app/ui/ShellDialogs.h"
#include "common/UserPreferences.h"
#include "objects/ui/DialogUnits.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStorageInfo>
#include <QVBoxLayout>

using startup::TextOr;

// ---- CSaveToHardDriveDlg ----

QString& CSaveToHardDriveDlg::RememberedFolder()
{
    // One value shared by all instances, empty at program start and set by RememberFolder.
    static QString folder;
    return folder;
}

CSaveToHardDriveDlg::CSaveToHardDriveDlg(QWidget* parent, const QString& fileName) : QFileDialog(parent)
{
    // The changes below reach into the dialog's child widgets, and those exist only in Qt's own
    // dialog, not in the platform's.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(TextOr(kTitleStringId, "Save Web Site to Hard Drive"));
    // A given name wins; without one the remembered folder is opened, and failing that the last
    // folder of the preferences. Only this last case asks for the name box to be emptied at the
    // first selection.
    if (fileName.isEmpty()) {
        if (!RememberedFolder().isEmpty()) {
            setDirectory(RememberedFolder());
        } else {
            setDirectory(CUserPreferences::Instance().GetLastDir());
            m_bClearNameOnce = true;
        }
    } else {
        selectFile(fileName);
    }

    // These object names belong to Qt's dialog, so each lookup may come back null and is tested
    // before use.
    m_nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (auto* label = findChild<QLabel*>(QStringLiteral("fileNameLabel")))
        label->setText(QStringLiteral("Folder &name"));
    if (auto* combo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        combo->hide();
    if (auto* label = findChild<QLabel*>(QStringLiteral("fileTypeLabel")))
        label->hide();
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        m_testCheck = new QCheckBox(TextOr(kTestCheckStringId, "&Test the web site after saving"), this);
        // A new row below the existing ones, across all columns.
        grid->addWidget(m_testCheck, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (auto* list = findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel()) {
        // Queued: the dialog's own handling of the selection runs first.
        connect(
            list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, list] {
                // While the user types, the dialog's completion selects what the name
                // matches: the typed name stays as it is (a path keeps its leading "/",
                // an emptied box stays empty).
                if (m_nameEdit && m_nameEdit->hasFocus())
                    return;
                QStringList selected;
                for (const QModelIndex& index : list->selectionModel()->selectedRows(0))
                    selected.append(index.data(QFileSystemModel::FilePathRole).toString());
                OnFileNameChange(selected);
            },
            Qt::QueuedConnection);
    }
}

int CSaveToHardDriveDlg::DoModal()
{
    const int result = shell_dialogs::RunModal(*this);
    // The base class can also end the dialog as accepted, through the branch for special names in
    // accept(). Without a folder set by AcceptFolder that counts as cancelled.
    if (result == QDialog::Accepted && !m_strChosenFolder.isEmpty())
        return kIdOk;
    return kIdCancel;
}

// Kept apart from accept() so that the caller decides when a choice is worth remembering. The next
// dialog opened without a file name then starts in this folder.
QString CSaveToHardDriveDlg::RememberFolder()
{
    RememberedFolder() = m_strChosenFolder;
    return m_strChosenFolder;
}

void CSaveToHardDriveDlg::accept()
{
    const QString name = m_nameEdit ? m_nameEdit->text() : QString();
    if (name.isEmpty())
        return;
    // Patterns and names ending in a dot or separator are not taken as a new folder but left to
    // Qt's own handling; typing "..", for example, moves to the parent folder.
    if (name.contains(QLatin1Char('?')) || name.contains(QLatin1Char('*')) ||
        name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('/')) ||
        name.endsWith(QLatin1Char('\\'))) {
        QFileDialog::accept();
        return;
    }
    // A relative name counts from the folder on view: "site" in "/home/a" becomes "/home/a/site".
    // cleanPath also folds inner ".." parts and doubled separators, so the messages and the result
    // show the plain path.
    const QString path = QDir::cleanPath(
        QDir::isAbsolutePath(name) ? name : directory().absolutePath() + QLatin1Char('/') + name);
    const QFileInfo info(path);
    if (!info.exists()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Folder Open"),
                        TextOr(kCreateFolderStringId,
                               "The folder name:\n\n%s\n\ndoes not exist. Do you want to create it?")
                            .replace(QStringLiteral("%s"), QDir::toNativeSeparators(path)),
                        QMessageBox::Yes | QMessageBox::No, this);
        // The text contains a typed name; as plain text, characters such as "<" in it are shown
        // and not read as markup.
        box.setTextFormat(Qt::PlainText);
        // No: back to the dialog, with the name as it was typed.
        if (shell_dialogs::RunModal(box) != QMessageBox::Yes)
            return;
        // mkdir creates the last part only. For "new/site" with no folder "new" it fails, and the
        // message below is shown.
        if (QDir().mkdir(path)) {
            AcceptFolder(path);
            return;
        }
        // Said, and the dialog stays open for another name.
        shell_dialogs::MessageBox(
            this, QStringLiteral("The folder %1 could not be created.").arg(QDir::toNativeSeparators(path)),
            QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    if (info.isDir())
        AcceptFolder(path);
    // A file: the dialog stays open.
}

void CSaveToHardDriveDlg::AcceptFolder(const QString& path)
{
    // Both results are stored before the dialog closes, as the caller reads them afterwards.
    m_strChosenFolder = path;
    m_bTestAfterSaving = m_testCheck && m_testCheck->isChecked();
    // Not accept(): that is the override which led here, and it would find the folder and call
    // this method again without end.
    done(QDialog::Accepted);
}

void CSaveToHardDriveDlg::OnFileNameChange(const QStringList& selectedPaths)
{
    if (!m_nameEdit)
        return;
    // Happens once, at the first selection change, whatever was selected; the rest of the method
    // may then fill the box again.
    if (m_bClearNameOnce) {
        m_bClearNameOnce = false;
        m_nameEdit->clear();
    }
    if (selectedPaths.size() != 1)
        return;
    // A single folder puts its own name in the box and a single file empties it, since only
    // folders can be chosen. Several items, none, or a path that no longer exists leave the text
    // alone.
    const QFileInfo info(selectedPaths.front());
    if (info.isDir())
        m_nameEdit->setText(info.fileName());
    else if (info.exists())
        m_nameEdit->clear();
}

// ---- CFOColorDialog ----

namespace {

const QString kCustomColorsSection = QStringLiteral("CustomColors");

QString ColorValueName(int index)
{
    return QStringLiteral("Color%1").arg(index);
}

} // namespace

// Called while the base class's argument is worked out, so the stored custom colours are in place
// before the colour dialog is built.
QColor CFOColorDialog::Prepare(COLORREF initial)
{
    LoadCustomColors();
    return ToQColor(initial);
}

CFOColorDialog::CFOColorDialog(COLORREF initial, DWORD, QWidget* parent)
    : QColorDialog(Prepare(initial), parent)
{
    setOption(QColorDialog::DontUseNativeDialog);
}

CFOColorDialog::~CFOColorDialog()
{
    // Runs however the dialog ended, so custom colours defined before a Cancel are kept too.
    SaveCustomColors();
}

int CFOColorDialog::DoModal()
{
    return shell_dialogs::RunModal(*this) == QDialog::Accepted ? kIdOk : kIdCancel;
}

void CFOColorDialog::LoadCustomColors()
{
    CProfile& profile = profile_service::App();
    for (int i = 0; i < kCustomColors; ++i) {
        // Not a number reads as 0 (black), a missing value as white.
        const QString text =
            profile.GetProfileString(kCustomColorsSection, ColorValueName(i), QStringLiteral("16777215"));
        const COLORREF color = static_cast<COLORREF>(text.trimmed().toUInt());
        QColorDialog::setCustomColor(i, ToQColor(color));
    }
}

void CFOColorDialog::SaveCustomColors()
{
    CProfile& profile = profile_service::App();
    // Written as decimal text under Color0, Color1 and so on, the form LoadCustomColors reads
    // back.
    for (int i = 0; i < kCustomColors; ++i)
        profile.WriteProfileString(kCustomColorsSection, ColorValueName(i),
                                   QString::number(FromQColor(QColorDialog::customColor(i))));
}

// ---- CPrintOptionsDlg ----

CPrintOptionsDlg::CPrintOptionsDlg(QWidget* parent)
    : QDialog(parent),
      m_fit(new QRadioButton(QStringLiteral("Scale the web page to fit one sheet of paper"))),
      m_actual(new QRadioButton(QStringLiteral("Print the web page at actual size")))
{
    setWindowTitle(QStringLiteral("Printing Options"));
    auto* group = new QGroupBox(QStringLiteral(" Scaling Options "), this);
    auto* groupLayout = new QVBoxLayout(group);
    // Adding the buttons to the group's layout makes the group their parent, and radio buttons
    // with the same parent exclude each other.
    groupLayout->addWidget(m_fit);
    groupLayout->addWidget(m_actual);
    groupLayout->addWidget(
        new QLabel(QStringLiteral("(this will require printing on multiple sheets)"), group));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintOptionsDlg::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setMinimumSize(dialog_units::ToPixels(*this, 252, 95));
}

int CPrintOptionsDlg::DoModal()
{
    // A group with no button set shows none checked.
    m_fit->setAutoExclusive(false);
    m_actual->setAutoExclusive(false);
    // 0 checks the first, 1 the second and any other value neither. Exclusion is off meanwhile
    // because Qt refuses to uncheck the checked button of an exclusive set, which would keep an
    // old choice on a second run.
    m_fit->setChecked(m_nChoice == 0);
    m_actual->setChecked(m_nChoice == 1);
    m_fit->setAutoExclusive(true);
    m_actual->setAutoExclusive(true);
    return shell_dialogs::RunModal(*this) == QDialog::Accepted ? kIdOk : kIdCancel;
}

void CPrintOptionsDlg::accept()
{
    // -1 when neither is checked. Closing the dialog in another way leaves m_nChoice as it was.
    m_nChoice = m_fit->isChecked() ? 0 : m_actual->isChecked() ? 1 : -1;
    QDialog::accept();
}

// ---- CInsertCDDlg ----

QString CInsertCDDlg::FirstCdRomPath()
{
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QByteArray type = volume.fileSystemType().toLower();
        // Disc file systems tell a CD or DVD from other volumes. The type is in lower case by now,
        // so "UDF" matches too; the first match wins.
        if (type == "iso9660" || type == "udf")
            return volume.rootPath();
    }
    return QString();
}

CInsertCDDlg::CInsertCDDlg(QWidget* parent) : QDialog(parent), m_pathEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Insert CD-ROM"));
    m_strCdPath = FirstCdRomPath();
    m_pathEdit->setMaxLength(kMaxPathChars);
    auto* pathLabel = new QLabel(QStringLiteral("CD Path:"), this);
    pathLabel->setBuddy(m_pathEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInsertCDDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please insert your Lattica CD-ROM."), this), 0, 0, 1, 2);
    layout->addWidget(pathLabel, 1, 0);
    layout->addWidget(m_pathEdit, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    setMinimumSize(dialog_units::ToPixels(*this, 264, 72));
}

int CInsertCDDlg::DoModal()
{
    // Filled in at each run and not in the constructor, so a path accepted earlier is offered
    // again. It is cut to the length the edit field allows.
    m_pathEdit->setText(m_strCdPath.left(kMaxPathChars));
    return shell_dialogs::RunModal(*this) == QDialog::Accepted ? kIdOk : kIdCancel;
}

void CInsertCDDlg::accept()
{
    const QString path = m_pathEdit->text();
    const QStorageInfo volume(path);
    // The path may be any folder on the disc, since QStorageInfo looks up the volume that holds
    // it. That volume has to be mounted, ready and named exactly as m_strLabel, letter case
    // included; otherwise a beep sounds and the dialog stays open with the text as typed.
    if (path.isEmpty() || !volume.isValid() || !volume.isReady() || volume.name() != m_strLabel) {
        QApplication::beep();
        return;
    }
    m_strCdPath = path;
    QDialog::accept();
}

// ---- CAboutDlg ----

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Lattica"));
    using namespace product_version;
    auto* title =
        new QLabel(QStringLiteral("%1 Version %2").arg(ProductName(), VersionText(Current(), true)), this);
    title->setObjectName(QStringLiteral("static1275"));
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    auto* credits = new QPlainTextEdit(this);
    credits->setReadOnly(true);
    credits->setPlainText(QStringLiteral("%1 %2 builds web sites for home users: pictures, text, shapes "
                                         "and sounds placed on pages, published as HTML.")
                              .arg(ProductName(), VersionText(Current(), false)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // There is nothing to check or hand back here, so OK goes straight to the base class.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    // The stretch of 1 gives all extra height to the text when the dialog grows.
    layout->addWidget(credits, 1);
    layout->addWidget(buttons);
}
