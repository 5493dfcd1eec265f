// The Check Spelling dialog driven by its buttons: what is enabled in each state, a
// suggestion that enables Change, the summary at the end, the hook before the first
// change. Its two states are grabbed into the temporary folder (lattica-spelling/).
#include "text/ui/SpellCheckDlg.h"
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/SpellChecker.h"
#include "text/TextObject.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tests click the dialog's real buttons over one text object and a dictionary of six words.
// The summary and the hook are caught in members, so a test can check what was reported and when.
class SpellCheckDialog : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            WriteFile(dir.filePath(QStringLiteral("t.aff")), "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n"));
        // The first line of a .dic file gives the number of words that follow.
        ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("t.dic")), "6\nthe\ncat\ncart\nsat\non\nmat\n"));
        checker = std::make_unique<CSpellChecker>(dir.filePath(QStringLiteral("t.aff")),
                                                  dir.filePath(QStringLiteral("t.dic")),
                                                  dir.filePath(QStringLiteral("userdic.dic")));
        text = std::make_unique<CTextObject>(CRect(0, 0, 300, 40));
        // The edit control has to exist before Dialog() is called, because that streams the words
        // into it.
        text->CreateEditControl(nullptr, 0, 0, 300, 40, nullptr);
    }
    // The words are loaded before the dialog is made, and the run itself waits for Start. The
    // dialog is shown with show(), which returns at once, so the test keeps control and can click
    // the buttons itself.
    std::unique_ptr<CSpellCheckDlg> Dialog(const QString& words)
    {
        text->GetEditCtrl()->StreamInText(words);
        auto dlg = std::make_unique<CSpellCheckDlg>(*checker, std::vector<CTextObject*>{text.get()},
                                                    [this](CTextObject&) { ++hookCalls; });
        // The summary goes into a string in place of being shown, so nothing waits for a user at
        // the end of a run.
        dlg->SetShowSummary([this](QWidget*, const QString& s) { summary = s; });
        dlg->show();
        return dlg;
    }
    static bool On(CSpellCheckDlg& d, int id) { return d.Button(id)->isEnabled(); }
    // The pictures stay in the temporary folder after the run, for looking at. Whether saving
    // worked is not checked, so a failed grab fails no test.
    static void Grab(QWidget& w, const char* name)
    {
        const QString folder = QDir::temp().filePath(QStringLiteral("lattica-spelling"));
        QDir().mkpath(folder);
        w.grab().save(folder + u'/' + QLatin1String(name) + QStringLiteral(".png"));
    }

    // Members are destroyed in reverse order, so the folder outlives the checker that was opened
    // on its files.
    QTemporaryDir dir;
    std::unique_ptr<CSpellChecker> checker;
    std::unique_ptr<CTextObject> text;
    // Counts the calls of the hook that comes before a change, which lets a test show that
    // stopping at a word or choosing a suggestion does not yet touch the text.
    int hookCalls = 0;
    QString summary;
};

TEST_F(SpellCheckDialog, StartsWithOnlyStartAndDone)
{
    auto d = Dialog(QStringLiteral("the cat"));
    for (int id : {CSpellCheckDlg::kIgnore, CSpellCheckDlg::kIgnoreAll, CSpellCheckDlg::kChange,
                   CSpellCheckDlg::kChangeAll, CSpellCheckDlg::kDeleteWord, CSpellCheckDlg::kAdd})
        EXPECT_FALSE(On(*d, id)) << id;
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kStart));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kDone));
    // Done is the default button, so Enter closes the dialog before a run has started.
    EXPECT_TRUE(d->Button(CSpellCheckDlg::kDone)->isDefault());
    EXPECT_EQ(d->GetState(), CSpellCheckDlg::kIdle);
}

TEST_F(SpellCheckDialog, AWordWaitsChangeFollowsTheChosenSuggestionAndTheSummaryEnds)
{
    auto d = Dialog(QStringLiteral("the catt sat on the mat"));
    // click() runs the whole search before it returns, so the state can be checked on the next
    // line.
    d->Button(CSpellCheckDlg::kStart)->click();
    ASSERT_EQ(d->GetState(), CSpellCheckDlg::kWordWaits);
    EXPECT_EQ(d->WordEdit()->text(), QStringLiteral("catt"));
    EXPECT_EQ(d->WordGroup()->title(), QStringLiteral("Word Not Found In Dictionary"));
    ASSERT_GE(d->Suggestions()->count(), 1);
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kIgnore));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kIgnoreAll));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kAdd));
    // There is no replacement yet, so the two Change buttons are off. Delete Word is off too,
    // being meant for a doubled word.
    EXPECT_FALSE(On(*d, CSpellCheckDlg::kChange));
    EXPECT_FALSE(On(*d, CSpellCheckDlg::kChangeAll));
    EXPECT_FALSE(On(*d, CSpellCheckDlg::kStart));
    EXPECT_FALSE(On(*d, CSpellCheckDlg::kDeleteWord));
    // The word is selected in its text.
    EXPECT_EQ(text->GetEditCtrl()->GetSel(), (CHARRANGE{4, 8}));
    Grab(*d, "word-not-found");

    // The match is exact because "cart" is in the dictionary as well and may be suggested beside
    // "cat".
    const QList<QListWidgetItem*> cat = d->Suggestions()->findItems(QStringLiteral("cat"), Qt::MatchExactly);
    ASSERT_EQ(cat.size(), 1);
    // Choosing the item fills the replacement field, and that turns both Change buttons on.
    d->Suggestions()->setCurrentItem(cat.first());
    EXPECT_EQ(d->ReplacementEdit()->text(), QStringLiteral("cat"));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kChange));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kChangeAll));
    EXPECT_EQ(hookCalls, 0);
    d->Button(CSpellCheckDlg::kChange)->click();
    // The hook runs with the change itself, once for the object.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("the cat sat on the mat"));
    EXPECT_EQ(d->GetState(), CSpellCheckDlg::kFinished);
    // The counts are one object, one stop at "catt" and one replacement. The wording stays plural
    // for a count of 1.
    EXPECT_EQ(summary, QStringLiteral("The spelling check is complete.\r\n1 text objects checked, 1 errors "
                                      "detected, 1 words changed."));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kDone));
    EXPECT_FALSE(On(*d, CSpellCheckDlg::kChange));
}

TEST_F(SpellCheckDialog, EditingTheReplacementEnablesChange)
{
    auto d = Dialog(QStringLiteral("catt"));
    d->Button(CSpellCheckDlg::kStart)->click();
    ASSERT_EQ(d->GetState(), CSpellCheckDlg::kWordWaits);
    d->ReplacementEdit()->setFocus();
    // The field must hold just "mat" after this, since Change All puts its whole content in place
    // of "catt".
    d->ReplacementEdit()->insert(QStringLiteral("mat"));
    // insert() is a programmatic edit; typing is what counts.
    emit d->ReplacementEdit()->textEdited(d->ReplacementEdit()->text());
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kChange));
    d->Button(CSpellCheckDlg::kChangeAll)->click();
    EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("mat"));
}

TEST_F(SpellCheckDialog, ADoubledWordOffersDeleteIgnoreAndDone)
{
    // The second "sat" is the one in question. Both are in the dictionary, so the stop comes from
    // the repetition alone and there is nothing to replace, which is why the replacement field is
    // off.
    auto d = Dialog(QStringLiteral("the cat sat sat on the mat"));
    d->Button(CSpellCheckDlg::kStart)->click();
    ASSERT_EQ(d->GetState(), CSpellCheckDlg::kDoubledWord);
    EXPECT_EQ(d->WordGroup()->title(), QStringLiteral("Duplicate Word Found"));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kDeleteWord));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kIgnore));
    EXPECT_TRUE(On(*d, CSpellCheckDlg::kDone));
    EXPECT_FALSE(On(*d, CSpellCheckDlg::kIgnoreAll));
    EXPECT_FALSE(On(*d, CSpellCheckDlg::kAdd));
    EXPECT_FALSE(On(*d, CSpellCheckDlg::kChange));
    EXPECT_FALSE(d->ReplacementEdit()->isEnabled());
    Grab(*d, "duplicate-word");
    d->Button(CSpellCheckDlg::kDeleteWord)->click();
    // Only the word goes, and the blanks on both sides of it stay, so two are left between "sat"
    // and "on". The deletion counts as one error and one changed word.
    EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("the cat sat  on the mat"));
    EXPECT_EQ(d->GetState(), CSpellCheckDlg::kFinished);
    EXPECT_TRUE(
        summary.contains(QStringLiteral("1 text objects checked, 1 errors detected, 1 words changed.")));
}

TEST_F(SpellCheckDialog, AddKeepsTheWordForLaterRuns)
{
    auto d = Dialog(QStringLiteral("zorp"));
    d->Button(CSpellCheckDlg::kStart)->click();
    d->Button(CSpellCheckDlg::kAdd)->click();
    EXPECT_EQ(d->GetState(), CSpellCheckDlg::kFinished);
    // The word is written to the file while the dialog is still open, one word to a line. Adding
    // changes no text, so the hook stays uncalled.
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("userdic.dic"))), QByteArray("zorp\n"));
    EXPECT_EQ(hookCalls, 0);
}

} // namespace
