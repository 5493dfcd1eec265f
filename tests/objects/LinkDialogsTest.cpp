/*
 * Drives the real link dialogs, the Yes/No message box and the sound output, and reads the results
 * back from their widgets and getters. Dialogs the tests create themselves are filled in and
 * closed without running modally. Where the code under test opens the dialog, WhenModal queues the
 * answer beforehand. Widgets and timers need an existing QApplication.
 */
#include "objects/HyperLink.h"
#include "objects/LinkServices.h"
#include "objects/ui/AddAnchorDlg.h"
#include "objects/ui/EnterURLDlg.h"
#include "objects/ui/LinkDescriptionDlg.h"
#include "objects/ui/ObjectUiServices.h"
#include "platform/Archive.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `answer` on the modal dialog once the event loop shows it.
void WhenModal(std::function<void(QWidget*)> answer)
{
    // A zero timer fires at the next turn of the event loop, which is the loop the modal dialog
    // itself runs. WhenModal therefore goes before the call that opens the dialog, since that call
    // does not return until the dialog is closed.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        answer(modal);
    });
}

// Null if the dialog has no button box or the box lacks that button.
QPushButton* Button(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

class CPage : public IArchiveDocument, public ILinkDocument {
  public:
    QString GetPageName() const override { return QStringLiteral("Home"); }
    QString GetTitleText() const override { return QStringLiteral("Home"); }
    const ILinkSite* GetLinkSite() const override { return nullptr; }
};

} // namespace

TEST(AddAnchorDlg, OkTakesTheEditsCancelDoesNot)
{
    CAddAnchorDlg dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Add Anchor");
    EXPECT_TRUE(dialog.TitleEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.DescriptionEdit()->toPlainText().isEmpty());
    dialog.TitleEdit()->setText(QStringLiteral("Top"));
    dialog.DescriptionEdit()->setPlainText(QStringLiteral("First line\nsecond line"));
    // The getters give what was taken on OK, not what the edits hold. After reject the texts are
    // still in the edits, yet GetTitle is empty; OK on the same dialog then takes them.
    dialog.reject();
    EXPECT_TRUE(dialog.GetTitle().isEmpty());
    Button(&dialog, QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetTitle().toStdString(), "Top");
    EXPECT_EQ(dialog.GetDescription().toStdString(), "First line\nsecond line");
}

TEST(EnterURLDlg, RemembersTheLastAcceptedAddress)
{
    {
        CEnterURLDlg first;
        EXPECT_EQ(first.windowTitle().toStdString(), "Enter URL");
        // The address is remembered outside the dialog objects, so this default holds only while
        // no address has been accepted before this test.
        EXPECT_EQ(first.URLEdit()->text().toStdString(), "http://");
        EXPECT_EQ(first.GetURL().toStdString(), "http://");
        first.URLEdit()->setText(QStringLiteral("http://example.org/"));
        first.accept();
        EXPECT_EQ(first.GetURL().toStdString(), "http://example.org/");
    }
    {
        CEnterURLDlg second;
        EXPECT_EQ(second.URLEdit()->text().toStdString(), "http://example.org/");
        second.URLEdit()->setText(QStringLiteral("http://cancelled/"));
        second.reject();
    }
    CEnterURLDlg third;
    // The cancelled address has left no trace, and GetURL gives the remembered one before any
    // accept.
    EXPECT_EQ(third.GetURL().toStdString(), "http://example.org/");
}

TEST(LinkDescriptionDlg, ShowsTheThreeTextsAsPlainText)
{
    CLinkDescriptionDlg dialog(nullptr, QStringLiteral("<b>Title</b>"), QStringLiteral("[ Other ]#Top"),
                               QStringLiteral("Description"));
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Link Description");
    EXPECT_EQ(dialog.FirstText()->text().toStdString(), "<b>Title</b>");
    // A QLabel guesses the format by default and would show this title in bold without its tags.
    // text() returns the raw string either way, so the format needs its own check.
    EXPECT_EQ(dialog.FirstText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.SecondText()->text().toStdString(), "[ Other ]#Top");
    EXPECT_EQ(dialog.ThirdText()->text().toStdString(), "Description");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("static1070")), dialog.SecondText());

    // The geometry is only settled once the dialog is shown and its layout has run.
    dialog.show();
    // Top to bottom, the first beside the OK button.
    EXPECT_LT(dialog.FirstText()->geometry().bottom(), dialog.SecondText()->geometry().top());
    EXPECT_LT(dialog.SecondText()->geometry().bottom(), dialog.ThirdText()->geometry().top());
    QPushButton* ok = Button(&dialog, QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    // The button sits inside the button box, so its position is mapped to the dialog before it is
    // compared with the label's.
    EXPECT_GT(ok->mapTo(&dialog, QPoint()).x(), dialog.FirstText()->geometry().right());
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ObjectUiServices, EditHyperlinkRunsTheAddAnchorDialog)
{
    CObjectUiServices services;
    CPage page;
    WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CAddAnchorDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->TitleEdit()->setText(QStringLiteral("Top"));
        dialog->DescriptionEdit()->setPlainText(QStringLiteral("Start"));
        dialog->accept();
    });
    auto anchor = EditHyperlink(&page, nullptr, QStringLiteral("#ANCHOR"), {}, {}, true);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->GetTitle().toStdString(), "Top");
    EXPECT_EQ(anchor->GetDescription().toStdString(), "Start");

    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(EditHyperlink(&page, nullptr, QStringLiteral("#anchor"), {}, {}, true), nullptr);
}

TEST(ObjectUiServices, MessageBoxAnswersYesOrNo)
{
    CMessageBoxSoundPrompts prompts;
    for (bool yes : {true, false}) {
        WhenModal([yes](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text().toStdString(), "Keep <waiting>?");
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            // Closes the box, which lets the AskYesNo call below return its answer.
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        EXPECT_EQ(prompts.AskYesNo(QStringLiteral("Keep <waiting>?")), yes);
    }
}

TEST(ObjectUiServices, SoundOutputPlaysFromATemporaryFile)
{
    QTemporaryDir root;
    // Declared before the output, as is the folder, so both are still there when the output is
    // destroyed.
    paths::CUserFolderOverride users(root.path());
    QString played;
    {
        CQtSoundOutput output;
        // The length is given because the text contains zero bytes: 4 + 4 + 4 = 12.
        output.Play(QByteArrayView("RIFF\x04\0\0\0WAVE", 12), true);
        played = output.Effect().source().toLocalFile();
        EXPECT_TRUE(QFileInfo(played).isFile());
        EXPECT_EQ(output.Effect().loopCount(), QSoundEffect::Infinite);
        output.Play(QByteArrayView("RIFF\x04\0\0\0WAVE", 12), false);
        EXPECT_EQ(output.Effect().loopCount(), 1);
        EXPECT_FALSE(QFileInfo::exists(played)) << "the file of the sound before is gone";
        // The second sound has a file of its own. Its path is kept for the last check, which runs
        // while the temporary folder still exists, so it is the output that must have removed the
        // file.
        played = output.Effect().source().toLocalFile();
        output.Stop();
        EXPECT_FALSE(output.Effect().isPlaying());
    }
    EXPECT_FALSE(QFileInfo::exists(played));
}
