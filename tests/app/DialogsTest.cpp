// The shared dialogs and the error dialog, each answered without a modal loop: the folder
// picker's OK rules and list selection, the custom colours kept between dialogs and runs,
// the printing options, the CD dialog and the error texts.
#include "AppTestSupport.h"

#include "app/ui/SharedDialogs.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace app_test;

// Plays the user for each shared dialog and checks what the dialog reports afterwards. A test
// queues its moves first, a step for the dialog with dialogs.Then and a button for a message box
// with dialogs.Answer, and only then calls DoModal or accept. The texts that appeared are
// collected in dialogs.shown in order, the dialog itself before the questions it asks. The folder
// picker keeps its last folder outside the object, so that state is reset around every test.
class DialogsTest : public AppTest {
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A folder left here would change where the next picker opens and whether it clears the
        // name once.
        CSaveToHardDriveDlg::RememberedFolder().clear();
        // One folder and one plain file, so that the picker tests have a name of each kind that
        // exists.
        QDir(dir.path()).mkdir(QStringLiteral("Existing"));
        WriteFile(Path(QStringLiteral("file.txt")), "x");
    }
    void TearDown() override
    {
        CSaveToHardDriveDlg::RememberedFolder().clear();
        AppTest::TearDown();
    }
};

TEST_F(DialogsTest, FolderPickerOkRules)
{
    struct Case {
        const char* name;
        std::vector<QMessageBox::StandardButton> answers;
        int result;
        const char* chosen; // relative to the test folder; "" none
        bool asks;
    };
    // kIdCancel also stands for a picker that stayed open, since it accepted nothing. Only a plain
    // name that does not exist leads to the question; an existing folder is taken at once, and an
    // existing file, a wildcard, a trailing slash or an empty name is not taken as the folder.
    const Case cases[] = {
        {"New Site", {QMessageBox::Yes}, kIdOk, "New Site", true},
        {"Declined", {QMessageBox::No}, kIdCancel, "", true},
        {"Existing", {}, kIdOk, "Existing", false},
        {"file.txt", {}, kIdCancel, "", false}, // stays open
        {"", {}, kIdCancel, "", false},         // nothing happens
        {"*.htm", {}, kIdCancel, "", false},    // the standard handling
        {"Existing/", {}, kIdCancel, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        CSaveToHardDriveDlg picker;
        picker.setDirectory(dir.path());
        dialogs.Then(TypeAndOk(QString::fromLatin1(c.name)));
        for (auto answer : c.answers)
            dialogs.Answer(answer);
        EXPECT_EQ(picker.DoModal(), c.result);
        // The first character is tested, so "" expects an empty string, the value of a picker that
        // chose nothing.
        const QString chosen = *c.chosen ? QDir::cleanPath(Path(QString::fromLatin1(c.chosen))) : QString();
        EXPECT_EQ(picker.GetChosenFolder(), chosen);
        // The first entry is the picker itself; a second one means that it asked.
        const bool asked = dialogs.shown.size() > 1;
        EXPECT_EQ(asked, c.asks);
        if (asked)
            EXPECT_EQ(dialogs.shown[1],
                      QStringLiteral(
                          "Folder Open|The folder name:\n\n%1\n\ndoes not exist. Do you want to create it?")
                          .arg(QDir::toNativeSeparators(QDir::cleanPath(Path(QString::fromLatin1(c.name))))));
        // An answer that was not used must not reply to the next row's question.
        dialogs.answers.clear();
    }
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("New Site"))).isDir()) << "Yes made the folder";
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Declined"))));
}

TEST_F(DialogsTest, FolderPickerKeepsWhatIsTypedAndNoReturnsToIt)
{
    CSaveToHardDriveDlg picker;
    picker.setDirectory(dir.path());
    picker.show();
    // Keyboard focus takes effect only in the active window, so this comes before setFocus.
    QApplication::setActiveWindow(&picker);
    QLineEdit* name = picker.NameEdit();
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // An absolute path typed key by key: the dialog's completion selects what it matches
    // in the list, and the name keeps its leading "/".
    const QString typed = Path(QStringLiteral("Existing")) + QStringLiteral("/Site");
    QTest::keyClicks(name, typed);
    // Completion work may be queued by the key presses and may queue more in turn; several passes
    // let it finish before the text is read.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), typed);
    // Emptied, the box stays empty.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(name->text(), QString());

    // No to "create it?": back to the dialog with the name as typed; Yes makes it there.
    QTest::keyClicks(name, typed);
    // accept() asks its question before it returns, so the answer has to be queued beforehand. The
    // same picker is accepted twice: No leaves it visible with no folder chosen, Yes then creates
    // the folder and closes it.
    dialogs.Answer(QMessageBox::No);
    picker.accept();
    EXPECT_TRUE(picker.isVisible()) << "still open";
    EXPECT_EQ(name->text(), typed);
    EXPECT_TRUE(picker.GetChosenFolder().isEmpty());
    dialogs.Answer(QMessageBox::Yes);
    picker.accept();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.GetChosenFolder(), typed);
    EXPECT_TRUE(QFileInfo(typed).isDir());
}

TEST_F(DialogsTest, FolderPickerSaysWhenTheFolderCannotBeMadeAndStaysOpen)
{
    CSaveToHardDriveDlg picker;
    picker.setDirectory(dir.path());
    // A folder cannot be created below a plain file, whatever rights the user has, so the failure
    // is certain.
    const QString path = QDir::cleanPath(Path(QStringLiteral("file.txt/Site")));
    dialogs.Then(TypeAndOk(QStringLiteral("file.txt/Site")));
    // Yes replies to the offer to create the folder, Ok closes the message that it failed; with
    // the picker that makes the three texts counted below.
    dialogs.Answer(QMessageBox::Yes);
    dialogs.Answer(QMessageBox::Ok);
    EXPECT_EQ(picker.DoModal(), kIdCancel);
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_TRUE(dialogs.shown[2].endsWith(QStringLiteral("The folder %1 could not be created.").arg(path)))
        << dialogs.shown[2].toStdString();
    EXPECT_FALSE(picker.result() == QDialog::Accepted) << "still open";
    EXPECT_TRUE(picker.GetChosenFolder().isEmpty());
}

TEST_F(DialogsTest, FolderPickerRemembersTheFolderAndTheCheckBox)
{
    CSaveToHardDriveDlg first;
    EXPECT_EQ(first.windowTitle(), QStringLiteral("Save Web Site to Hard Drive"));
    ASSERT_NE(first.TestCheckBox(), nullptr);
    EXPECT_EQ(first.TestCheckBox()->text(), QStringLiteral("&Test the web site after saving"));
    EXPECT_FALSE(first.TestCheckBox()->isChecked());
    EXPECT_EQ(first.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text(),
              QStringLiteral("Folder &name"));
    EXPECT_EQ(QDir(first.directory()).absolutePath(), QDir(dir.path()).absolutePath())
        << "the user's last folder";
    // The name is cleared once only while no folder is remembered; the second picker, which has
    // one, answers false.
    EXPECT_TRUE(first.ClearsNameOnce());

    const QString absolute = Path(QStringLiteral("Existing"));
    // The second argument ticks the test check box.
    dialogs.Then(TypeAndOk(absolute, true));
    ASSERT_EQ(first.DoModal(), kIdOk) << "an absolute name is taken as typed";
    EXPECT_TRUE(first.GetTestAfterSaving());
    EXPECT_EQ(first.RememberFolder(), absolute);

    // The remembered folder is read on construction, so this picker must be built after the first
    // has been accepted.
    CSaveToHardDriveDlg second;
    EXPECT_EQ(QDir(second.directory()).absolutePath(), absolute) << "the next picker opens there";
    EXPECT_FALSE(second.ClearsNameOnce());

    // The standard handling closing with OK but no folder reports Cancel.
    dialogs.Then([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
    EXPECT_EQ(second.DoModal(), kIdCancel);
}

TEST_F(DialogsTest, FolderPickerSelectionFillsTheName)
{
    CSaveToHardDriveDlg picker;
    picker.NameEdit()->setText(QStringLiteral("."));
    // This uses up the one-time clearing. Otherwise it would fall into the rows below, where the
    // name must stay "x".
    picker.OnFileNameChange({});
    EXPECT_TRUE(picker.NameEdit()->text().isEmpty()) << "the first change clears the name once";
    struct Case {
        QStringList selected;
        const char* before;
        const char* after;
    };
    // One selected folder gives its name, one file empties the box, and two entries or a path that
    // does not exist leave the text alone.
    const Case cases[] = {
        {{Path(QStringLiteral("Existing"))}, "x", "Existing"},
        {{Path(QStringLiteral("file.txt"))}, "x", ""},
        {{Path(QStringLiteral("Existing")), Path(QStringLiteral("file.txt"))}, "x", "x"},
        {{Path(QStringLiteral("gone"))}, "x", "x"},
    };
    for (const Case& c : cases) {
        picker.NameEdit()->setText(QString::fromLatin1(c.before));
        picker.OnFileNameChange(c.selected);
        EXPECT_EQ(picker.NameEdit()->text(), QString::fromLatin1(c.after))
            << c.selected.join(',').toStdString();
    }
}

TEST_F(DialogsTest, CustomColoursOutliveTheDialogAndTheRun)
{
    CProfile profile(Path(QStringLiteral("profile")));
    // Both runs below work on this private profile, so it starts without colours and the override
    // has to last to the end of the test.
    CProfileOverride useProfile(profile);
    {
        CFOColorDialog first(RGB(10, 20, 30));
        EXPECT_EQ(first.GetColor(), RGB(10, 20, 30));
        for (int i = 0; i < CFOColorDialog::kCustomColors; ++i)
            EXPECT_EQ(QColorDialog::customColor(i), QColor(Qt::white)) << "white on first use";
        QColorDialog::setCustomColor(3, QColor(200, 0, 0));
        // Cancelling rejects the colour choice but not the custom colours: the changed one is in
        // the profile afterwards.
        EXPECT_EQ(first.DoModal(), kIdCancel);
    }
    EXPECT_EQ(profile.GetProfileString(QStringLiteral("CustomColors"), QStringLiteral("Color3")),
              QString::number(RGB(200, 0, 0)));
    // A new run: the shared colours start anew and come from the profile.
    for (int i = 0; i < CFOColorDialog::kCustomColors; ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::black));
    profile.WriteProfileString(QStringLiteral("CustomColors"), QStringLiteral("Color5"),
                               QStringLiteral("green"));
    CFOColorDialog second(0);
    EXPECT_EQ(QColorDialog::customColor(3), QColor(200, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(5), QColor(Qt::black)) << "not a number reads as black";
    EXPECT_EQ(QColorDialog::customColor(4), QColor(Qt::white));
}

TEST_F(DialogsTest, PrintingOptionsKeepTheChoiceOnEscape)
{
    CPrintOptionsDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Printing Options"));
    dialog.m_nChoice = 0;
    dialogs.Then([&](QDialog&) {
        EXPECT_TRUE(dialog.Button(0)->isChecked());
        EXPECT_FALSE(dialog.Button(1)->isChecked());
        // The button changes but the dialog is rejected, so m_nChoice keeps 0; it takes over the
        // button only on OK.
        dialog.Button(1)->setChecked(true);
        return static_cast<int>(QDialog::Rejected); // Escape
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.m_nChoice, 0);

    dialogs.Then([&](QDialog&) {
        dialog.Button(1)->setChecked(true);
        dialog.accept();
        return dialog.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.m_nChoice, 1);

    // With no choice set, m_nChoice is -1 and neither button is checked, and cancelling keeps it
    // so.
    CPrintOptionsDlg unset;
    dialogs.Then([&](QDialog&) {
        EXPECT_FALSE(unset.Button(0)->isChecked());
        EXPECT_FALSE(unset.Button(1)->isChecked());
        return static_cast<int>(QDialog::Rejected);
    });
    unset.DoModal();
    EXPECT_EQ(unset.m_nChoice, -1);
}

TEST_F(DialogsTest, InsertCdRefusesAFolderThatIsNotTheCd)
{
    CInsertCDDlg dialog;
    EXPECT_EQ(dialog.m_strLabel, QStringLiteral("LA2_CD1"));
    EXPECT_EQ(dialog.PathEdit()->maxLength(), 250);
    dialog.m_strCdPath = dir.path();
    dialogs.Then([&](QDialog&) {
        EXPECT_EQ(dialog.PathEdit()->text(), dir.path());
        dialog.accept(); // beeps: not the program's CD
        // The dialog's own result is returned, not a fixed value, so the test sees that accept()
        // refused and left it unaccepted.
        return dialog.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.m_strCdPath, dir.path());
}

TEST_F(DialogsTest, ErrorDialogTexts)
{
    struct Case {
        // A callable per row lets one table cover the overloads for a number and for a text, each
        // with and without a second number.
        std::function<void(CErrorDlg&)> show;
        QString text;
    };
    const QString inUse = LoadString(181);
    // An empty string would make the first two rows compare against nothing.
    ASSERT_FALSE(inUse.isEmpty());
    // The second number does not alter the text, and a number without a string, 9999, falls back
    // to the general sentence.
    const Case cases[] = {
        {[](CErrorDlg& d) { d.ShowError(181u); }, inUse},
        {[](CErrorDlg& d) { d.ShowError(181u, 7u); }, inUse},
        {[](CErrorDlg& d) { d.ShowError(9999u); }, QStringLiteral("An Error Occurred.")},
        {[](CErrorDlg& d) { d.ShowError(QStringLiteral("one\ntwo <b>x</b>")); },
         QStringLiteral("one\ntwo <b>x</b>")},
        {[](CErrorDlg& d) { d.ShowError(QStringLiteral("text"), 3u); }, QStringLiteral("text")},
    };
    for (const Case& c : cases) {
        dialogs.shown.clear();
        CErrorDlg dialog;
        c.show(dialog);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown.front(), QStringLiteral("Error|") + c.text);
        // Plain text keeps "<b>" visible as typed instead of turning it into bold.
        EXPECT_EQ(dialog.MessageLabel()->textFormat(), Qt::PlainText);
    }
    dialogs.shown.clear();
    CErrorDlg given(QStringLiteral("line 1\r\nline 2"));
    given.Show();
    // Comparing the whole list also proves that just one dialog appeared, with its line break
    // unchanged.
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("Error|line 1\r\nline 2")});
}
