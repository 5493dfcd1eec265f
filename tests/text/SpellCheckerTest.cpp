// The spell checker over text objects: a tiny dictionary of the test's own (and once the
// system's English one), a table of texts and answers, the run-long lists, the user
// dictionary, a long text, links moved by replacements, and the object's record before
// and after the run's changes.
#include "text/SpellChecker.h"
#include "documents/FolioDoc.h"
#include "objects/HyperLink.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"
#include "text/RichTextEngine.h"
#include "text/TextLinkMgr.h"
#include "text/TextObject.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// "cats" is missing on purpose: the affix file has no rule for plurals, so a script can use it as
// a misspelling. The texts of the tests are built from these words, and any other word makes the
// run stop.
const char* const kWords[] = {"the", "cat", "sat", "on",  "mat",  "a",
                              "big", "dog", "ran", "and", "word", "here"};

class SpellCheck : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The count on the first line comes from the array, so words can be added to kWords
        // without a second change.
        QByteArray dic = QByteArray::number(static_cast<int>(std::size(kWords))) + '\n';
        for (const char* w : kWords)
            dic += QByteArray(w) + '\n';
        ASSERT_TRUE(WriteFile(aff(), "SET UTF-8\nTRY esianrtolcdugmfphbyvkw\n"));
        ASSERT_TRUE(WriteFile(dicPath(), dic));
        checker = std::make_unique<CSpellChecker>(aff(), dicPath(), userDic());
        ASSERT_TRUE(checker->IsOpen());
    }
    QString aff() const { return dir.filePath(QStringLiteral("tiny.aff")); }
    QString dicPath() const { return dir.filePath(QStringLiteral("tiny.dic")); }
    // The folders user/lex are not made by the fixture, so the checker has to create them when the
    // first word is added.
    QString userDic() const { return dir.filePath(QStringLiteral("user/lex/userdic.dic")); }

    // The edit control is created before the text is streamed in, since the text goes through it.
    std::unique_ptr<CTextObject> Text(const QString& text)
    {
        auto object = std::make_unique<CTextObject>(CRect(0, 0, 400, 40));
        object->CreateEditControl(nullptr, 0, 0, 400, 40, nullptr);
        object->GetEditCtrl()->StreamInText(text);
        return object;
    }
    static QString TextOf(CTextObject& o) { return o.GetEditCtrl()->GetText(); }

    QTemporaryDir dir;
    std::unique_ptr<CSpellChecker> checker;
};

// A run driven by a script of answers: each letter answers one stop (i Ignore, I Ignore
// All, c Change to the first suggestion, C Change All to it, d Delete Word, a Add). The
// stops are listed as "word@position/kind".
struct ScriptCase {
    const char* name;
    const char* text;
    // When the letters run out, further stops are answered with Ignore, so a run with more stops
    // than expected still comes to its end.
    const char* answers;
    const char* stops;
    const char* result;
    // Errors count the words found wrong or doubled, including those that Change All replaces
    // without a stop; changed counts replacements and deletions.
    int errors;
    int changed;
};

class SpellScript : public SpellCheck, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(SpellScript, StopsAndResult)
{
    const ScriptCase& c = GetParam();
    auto text = Text(QString::fromUtf8(c.text));
    // The session works on the object through a plain pointer, so the object must live longer than
    // the run.
    CSpellSession run(*checker, {text.get()});
    QStringList stops;
    const QString answers = QString::fromLatin1(c.answers);
    int next = 0;
    // Next() finds the first stop. After that each answer moves the run on itself and says whether
    // another stop waits, so Next() is not called again in the loop.
    for (bool more = run.Next(); more;) {
        const CSpellSession::Stop& s = run.Current();
        stops << QStringLiteral("%1@%2/%3")
                     .arg(s.word)
                     .arg(s.position)
                     .arg(s.kind == CSpellSession::Kind::Doubled ? "doubled" : "misspelled");
        const QChar a = next < answers.size() ? answers[next++] : QChar(u'i');
        // This is a copy, taken before the answer moves the run to another stop. With no
        // suggestions value(0) gives an empty string where an index would be out of range.
        const QString first = s.suggestions.value(0);
        switch (a.unicode()) {
        case 'I':
            more = run.IgnoreAll();
            break;
        case 'c':
            more = run.Change(first);
            break;
        case 'C':
            more = run.ChangeAll(first);
            break;
        case 'd':
            more = run.DeleteWord();
            break;
        case 'a':
            more = run.Add();
            break;
        default:
            more = run.Ignore();
        }
    }
    EXPECT_EQ(stops.join(u' ').toStdString(), std::string(c.stops)) << c.name;
    EXPECT_EQ(TextOf(*text).toStdString(), std::string(c.result)) << c.name;
    EXPECT_EQ(run.ObjectsChecked(), 1);
    EXPECT_EQ(run.ErrorsDetected(), c.errors) << c.name;
    EXPECT_EQ(run.WordsChanged(), c.changed) << c.name;
}

// Positions are those at the time of the stop. In changeAllLonger both "ct" become "cat", one
// character longer each, so "dogg" moves from 6 to 8; the errors are the two "ct" and "dogg", the
// changes are the two replacements. In ignoreAll the second "dogg" is passed over without being
// counted, so there is one error.
const ScriptCase kScripts[] = {
    {"clean", "the cat sat on the mat", "", "", "the cat sat on the mat", 0, 0},
    {"ignore", "the catt sat", "i", "catt@4/misspelled", "the catt sat", 1, 0},
    {"change", "the catt sat", "c", "catt@4/misspelled", "the cat sat", 1, 1},
    // The later occurrence changes without a stop, counted as an error and a change.
    {"changeAll", "the catt and the catt", "C", "catt@4/misspelled", "the cat and the cat", 2, 2},
    // A longer replacement made on the way does not end the walk early.
    {"changeAllLonger", "ct ct dogg", "Ci", "ct@0/misspelled dogg@8/misspelled", "cat cat dogg", 3, 2},
    {"ignoreAll", "dogg ran and dogg sat", "I", "dogg@0/misspelled", "dogg ran and dogg sat", 1, 0},
    {"doubledDeleted", "the the cat", "d", "the@4/doubled", "the  cat", 1, 1},
    {"doubledIgnored", "a big big dog", "i", "big@6/doubled", "a big big dog", 1, 0},
    {"notDoubledAcrossParagraphs", "the cat\rcat sat", "", "", "the cat\rcat sat", 0, 0},
    {"caseOfDoubled", "The the cat", "i", "the@4/doubled", "The the cat", 1, 0},
    {"added", "zorp and zorp", "a", "zorp@0/misspelled", "zorp and zorp", 1, 0},
    {"numbersAreNoWords", "the 42 cats", "i", "cats@7/misspelled", "the 42 cats", 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, SpellScript, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpellCheck, TwoCleanObjectsGiveTheSummaryCounts)
{
    auto one = Text(QStringLiteral("the cat"));
    auto two = Text(QStringLiteral("a big dog"));
    CSpellSession run(*checker, {one.get(), two.get()});
    // A first Next() of false means that nothing was found in either object. The run has gone
    // through both by then, so both count as checked.
    EXPECT_FALSE(run.Next());
    EXPECT_EQ(run.ObjectsChecked(), 2);
    EXPECT_EQ(run.ErrorsDetected(), 0);
    EXPECT_EQ(run.WordsChanged(), 0);
}

TEST_F(SpellCheck, IgnoreAllAndChangeAllAreForgottenByTheNextRun)
{
    auto text = Text(QStringLiteral("dogg ran and dogg sat"));
    {
        CSpellSession run(*checker, {text.get()});
        ASSERT_TRUE(run.Next());
        // False says that the run is over: the second "dogg" was covered by the same answer and
        // caused no stop.
        EXPECT_FALSE(run.IgnoreAll());
    }
    // The new session uses the same checker and the same text, so a list kept anywhere but in the
    // old session would make it miss the stop at 0.
    CSpellSession again(*checker, {text.get()});
    ASSERT_TRUE(again.Next());
    EXPECT_EQ(again.Current().word, QStringLiteral("dogg"));
    EXPECT_EQ(again.Current().position, 0);
}

TEST_F(SpellCheck, DeletingADoubledWordMovesALaterLinkBackByItsLength)
{
    auto text = Text(QStringLiteral("the the cat here"));
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QStringLiteral("http://c/"));
    // The link covers "here", 12 to 16, behind the doubled "the" at 4. The manager takes over the
    // link object.
    text->GetLinkMgr()->AddLinkRange(12, 16, std::move(link), false);
    CSpellSession run(*checker, {text.get()});
    ASSERT_TRUE(run.Next());
    ASSERT_EQ(run.Current().kind, CSpellSession::Kind::Doubled);
    EXPECT_FALSE(run.DeleteWord());
    ASSERT_EQ(text->GetLinkMgr()->GetCount(), 1);
    // Three characters are deleted and the blank is left, so 12 to 16 becomes 9 to 13. The text is
    // checked as well, to show that the link still lies on its word.
    EXPECT_EQ(text->GetLinkMgr()->GetAt(0)->m_cpMin, 9);
    EXPECT_EQ(text->GetLinkMgr()->GetAt(0)->m_cpMax, 13);
    EXPECT_EQ(TextOf(*text).mid(9, 4), QStringLiteral("here"));
}

TEST_F(SpellCheck, AddedWordsPersistInTheUserDictionaryAndNotInTheProgramFolder)
{
    QTemporaryDir program;
    CEnvGuard env;
    // The program folder is an empty one of the test's own, so a file written there by mistake
    // would show up in the listing below.
    env.Set("LATTICA_HOME", program.path().toLocal8Bit());
    auto text = Text(QStringLiteral("zorp ran"));
    {
        CSpellSession run(*checker, {text.get()});
        ASSERT_TRUE(run.Next());
        // The text has no other unknown word, so Add ends the run.
        EXPECT_FALSE(run.Add());
    }
    EXPECT_EQ(ReadFile(userDic()), QByteArray("zorp\n"));
    EXPECT_TRUE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // A new checker over the same files knows it; another word is added beside it.
    CSpellChecker later(aff(), dicPath(), userDic());
    EXPECT_TRUE(later.Check(QStringLiteral("zorp")));
    // A second word is put after the first, and what an earlier checker wrote stays in the file.
    EXPECT_TRUE(later.AddToUserDictionary(QStringLiteral("blorf")));
    EXPECT_EQ(ReadFile(userDic()), QByteArray("zorp\nblorf\n"));
    // A user dictionary that cannot be written says so and still knows the word.
    CSpellChecker nowhere(aff(), dicPath(), QStringLiteral("/proc/lattica/userdic.dic"));
    // The result speaks of the file alone. The word is still known to this checker for as long as
    // it lives.
    EXPECT_FALSE(nowhere.AddToUserDictionary(QStringLiteral("quux")));
    EXPECT_TRUE(nowhere.Check(QStringLiteral("quux")));
}

TEST_F(SpellCheck, TheDefaultUserDictionaryLivesInTheUsersDataFolder)
{
    // The users' folder is moved into the temporary one, so the test does not depend on the
    // account it runs under.
    paths::CUserFolderOverride users(dir.filePath(QStringLiteral("home")));
    const QString path = CSpellChecker::DefaultUserDictionary();
    EXPECT_TRUE(path.startsWith(dir.filePath(QStringLiteral("home"))));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/lex/userdic.dic")));
}

TEST_F(SpellCheck, AFortyThousandCharacterTextIsCheckedToItsEnd)
{
    QString text;
    // The phrase has 21 characters, so the loop stops after 1905 rounds at 40,005, and that is
    // where "catt" begins. No word is doubled where two phrases meet, so the run has no reason to
    // stop earlier.
    while (text.size() < 40000)
        text += QStringLiteral("the cat sat on a mat ");
    text += QStringLiteral("catt");
    auto object = Text(text);
    CSpellSession run(*checker, {object.get()});
    ASSERT_TRUE(run.Next());
    EXPECT_EQ(run.Current().position, text.size() - 4);
    // The changed word was the last one, so the run ends here.
    EXPECT_TRUE(run.Change(QStringLiteral("cat")) == false);
    EXPECT_TRUE(TextOf(*object).endsWith(QStringLiteral("a mat cat")));
}

TEST_F(SpellCheck, TheRunsChangesAreOneRecordedStepThatRestoresTextAndLinks)
{
    CFolioDoc page;
    auto owned = Text(QStringLiteral("the catt and the catt here"));
    // The page takes over the object, so a plain pointer is kept for the rest of the test.
    CTextObject* text = owned.get();
    page.AddObject(std::move(owned));
    auto link = std::make_unique<CHyperLink>();
    link->SetURL(QStringLiteral("http://h/"));
    // "here" lies at 22 to 26, behind both words that will get shorter.
    text->GetLinkMgr()->AddLinkRange(22, 26, std::move(link), false);
    // The text is copied before the run, to compare with after the undo.
    const QString original = TextOf(*text);

    int calls = 0;
    QByteArray before;
    // The hook stores the object while its text and links are still untouched. That record is all
    // an undo needs, provided the hook comes before the first change.
    CSpellSession run(*checker, {text}, [&](CTextObject& object) {
        ++calls;
        CArchive out(CArchive::store);
        object.Serialize(out);
        before = out.TakeBuffer();
    });
    ASSERT_TRUE(run.Next());
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(run.ChangeAll(QStringLiteral("cat")));
    // Two words were replaced, but the hook ran once, so one record covers the whole run on this
    // object.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TextOf(*text), QStringLiteral("the cat and the cat here"));
    // Each "catt" lost one letter, so the link moved from 22 to 20.
    EXPECT_EQ(text->GetLinkMgr()->GetAt(0)->m_cpMin, 20);
    EXPECT_TRUE(page.IsModified());

    // Undo: the record before the run loaded into the live object.
    CArchive in(CArchive::load, before);
    // The record is loaded into the same object that was changed, so pointers to it, such as the
    // page's, stay valid.
    text->Serialize(in);
    text->Realize(true);
    EXPECT_EQ(TextOf(*text), original);
    // One link, not two: loading has to replace the moved link, not add the old one beside it.
    ASSERT_EQ(text->GetLinkMgr()->GetCount(), 1);
    EXPECT_EQ(text->GetLinkMgr()->GetAt(0)->m_cpMin, 22);
    EXPECT_EQ(text->GetLinkMgr()->GetAt(0)->m_cpMax, 26);
}

TEST_F(SpellCheck, ADictionaryInAnotherEncodingGetsItsWordsConverted)
{
    // The bytes 0xE9 and 0xEF are Latin-1 and would not be valid UTF-8 in this place. They match
    // the words below only if the encoding named by SET is followed.
    QByteArray dic = "2\ncaf\xe9\nna\xefve\n";
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("latin.aff")), "SET ISO8859-1\nTRY aeiou\n"));
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("latin.dic")), dic));
    CSpellChecker latin(dir.filePath(QStringLiteral("latin.aff")), dir.filePath(QStringLiteral("latin.dic")),
                        QString());
    ASSERT_TRUE(latin.IsOpen());
    EXPECT_TRUE(latin.Check(QStringLiteral("caf\u00e9")));
    EXPECT_TRUE(latin.Check(QStringLiteral("na\u00efve")));
    // U+0416 does not exist in Latin-1. A word that cannot be converted must count as unknown and
    // must not match something close to it.
    EXPECT_FALSE(latin.Check(QStringLiteral("caf\u0416")));
    // Suggestions have to be converted the other way too, from the dictionary's bytes back to
    // Unicode.
    EXPECT_TRUE(latin.Suggest(QStringLiteral("cafe")).contains(QStringLiteral("caf\u00e9")));
}

TEST(SpellCheckEnglish, TheSystemDictionaryFindsAndSuggests)
{
    auto checker = CSpellChecker::CreateDefault();
    // CreateDefault gives null when there is no dictionary to open, and the test is then skipped.
    if (!checker)
        GTEST_SKIP() << "the English dictionary is not installed";
    EXPECT_TRUE(checker->Check(QStringLiteral("quick")));
    EXPECT_FALSE(checker->Check(QStringLiteral("qiuck")));
    EXPECT_TRUE(checker->Suggest(QStringLiteral("qiuck")).contains(QStringLiteral("quick")));
    auto text = std::make_unique<CTextObject>(CRect(0, 0, 300, 40));
    text->CreateEditControl(nullptr, 0, 0, 300, 40, nullptr);
    text->GetEditCtrl()->StreamInText(QStringLiteral("Teh quick brown fox don't jump"));
    CSpellSession run(*checker, {text.get()});
    ASSERT_TRUE(run.Next());
    EXPECT_EQ(run.Current().word, QStringLiteral("Teh"));
    EXPECT_TRUE(run.Current().suggestions.contains(QStringLiteral("The")));
    // False means that no stop follows, so "don't" with its apostrophe was accepted as a word and
    // not cut into pieces.
    EXPECT_FALSE(run.Change(QStringLiteral("The")));
    EXPECT_EQ(text->GetEditCtrl()->GetText(), QStringLiteral("The quick brown fox don't jump"));
}

} // namespace
