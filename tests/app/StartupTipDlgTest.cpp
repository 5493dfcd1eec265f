// The tip of the day: which tip a file, a stored position and a stored time stamp give,
// what the start-up box stores, and files that are missing, hold CR LF line ends, hold
// no tip at all or hold very long lines.
#include "AppTestSupport.h"

#include "app/StartupTips.h"
#include "app/ui/HoverButton.h"
#include "app/ui/StartupTipDlg.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <QDateTime>
#include <QTest>

using namespace app_test;

namespace {

// Feeds the dialog tip files written byte by byte and checks which tip it shows and what it leaves
// in the profile. The state that lasts between two dialogs is in the "Tip" section: FilePos is
// where to read on, TimeStamp tells whether the file is still the same, and StartUp holds the box.
// Tests therefore either prepare these entries before they construct a dialog or open several in a
// row on the one profile. File, profile and folder are new for each test.
class StartupTipDlgTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("program/tips.txt"));
    }
    void Write(const QByteArray& bytes) { ASSERT_TRUE(WriteFile(path, bytes)); }
    // The tips shown by opening the dialog that many times in a row.
    QStringList Open(int times)
    {
        QStringList tips;
        for (int i = 0; i < times; ++i) {
            // A new dialog each time means that the reading position can only travel through the
            // profile, as it does between two starts of the program.
            CStartupTipDlg dialog(nullptr, &profile, path);
            tips.append(dialog.Tip().trimmed());
        }
        return tips;
    }
    // The unusual fallback tells a missing entry from a stored one, even from a stored 0.
    int Stored(const char* entry, int fallback = -99)
    {
        return profile.GetProfileInt(QStringLiteral("Tip"), QString::fromLatin1(entry), fallback);
    }
    void Touch(int secondsLater)
    {
        QFile file(path);
        // setFileTime() needs an open file, and ReadWrite opens it without emptying it. The stamp
        // text counts whole seconds, so a caller has to shift the time by at least one second to
        // be noticed.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater),
                                     QFileDevice::FileModificationTime));
    }

    QTemporaryDir dir;
    QString path;
    // Members are initialised in the order of declaration, so dir has to stay above profile, whose
    // path is made from it.
    CProfile profile{dir.filePath(QStringLiteral("user"))};
    CFakeDialogs dialogs;
};

TEST_F(StartupTipDlgTest, WhichTipComesFirst)
{
    const QByteArray three = "; comment\n\nthird line\nfourth\n";
    struct Case {
        const char* name;
        QByteArray file;
        int filePos; // -1: none stored
        bool sameStamp;
        QStringList tips;
    };
    // A stored position counts only together with a matching stamp: byte 22 gives "fourth" when
    // the stamp is the same, but "third line" when it differs. A line that begins with a blank or
    // a tab is passed over even if text follows, so " a" and "\tb" never appear.
    const Case cases[] = {
        {"comment and empty line skipped", three, -1, false, {"third line", "fourth", "third line"}},
        {"position at the end wraps", three, int(three.size()), true, {"third line"}},
        {"position far past the end wraps", three, 5000, true, {"third line"}},
        {"stored position is used", three, int(three.indexOf("fourth")), true, {"fourth"}},
        {"a changed file starts again", three, int(three.indexOf("fourth")), false, {"third line"}},
        {"blank and tab lines skipped", " a\n\tb\nc\n", -1, false, {"c", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the position left by the case before; otherwise -1 would not mean that none is
        // stored. Whether there was a section to remove does not matter.
        ASSERT_TRUE(profile.RemoveProfileSection(QStringLiteral("Tip")) || true);
        Write(c.file);
        if (c.filePos >= 0)
            profile.WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("FilePos"), c.filePos);
        // "old" cannot equal a real stamp, so the file is taken as changed.
        profile.WriteProfileString(QStringLiteral("Tip"), QStringLiteral("TimeStamp"),
                                   c.sameStamp ? CStartupTips::TimeStampText(path) : QStringLiteral("old"));
        EXPECT_EQ(Open(c.tips.size()), c.tips);
        // The stamp is brought up to date even when it did not match; if it stayed "old", the tips
        // would start again at each opening.
        EXPECT_EQ(profile.GetProfileString(QStringLiteral("Tip"), QStringLiteral("TimeStamp")),
                  CStartupTips::TimeStampText(path));
    }
}

TEST_F(StartupTipDlgTest, TouchingTheFileRestartsTheTips)
{
    Write("one\ntwo\nthree\n");
    EXPECT_EQ(Open(2), (QStringList{"one", "two"}));
    // After two tips the next would be "three", so "one" shows that the changed time alone
    // restarts the tips. An earlier time works as well as a later one, since the stamps are
    // compared for equality.
    Touch(-3600);
    EXPECT_EQ(Open(1), QStringList{"one"});
    const QString stamp = CStartupTips::TimeStampText(path);
    // The C library's ctime() text has this form but ends with a line feed, which must not get
    // into the profile entry.
    EXPECT_FALSE(stamp.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(stamp, stamp.trimmed());
    EXPECT_EQ(stamp.size(), 24) << stamp.toStdString(); // "Www Mmm dd hh:mm:ss yyyy"
}

TEST_F(StartupTipDlgTest, NextShowsTheFollowingTipAndWraps)
{
    Write("one\ntwo\n");
    CStartupTipDlg dialog(nullptr, &profile, path);
    // Tip() keeps the line end of the file; Open() above trims it away.
    EXPECT_EQ(dialog.Tip(), QStringLiteral("one\n"));
    dialog.NextButton()->click();
    EXPECT_EQ(dialog.Tip(), QStringLiteral("two\n"));
    dialog.NextButton()->click();
    EXPECT_EQ(dialog.Tip(), QStringLiteral("one\n"));
    EXPECT_TRUE(dialog.NextButton()->isEnabled());
}

TEST_F(StartupTipDlgTest, CloseStoresTheBoxEscapeDoesNot)
{
    Write("one\n");
    struct Case {
        int stored; // "StartUp" before
        bool click; // flip the box
        bool close; // Close, else Escape
        int after;
    };
    // The entry is the reverse of the box: 0 means checked. Starting from 0, a click and Close
    // store 1, while a click and Escape leave 0.
    const Case cases[] = {
        {0, true, true, 1},  {0, false, true, 0},  {1, true, true, 0},
        {0, true, false, 0}, {1, false, false, 1},
    };
    for (const Case& c : cases) {
        profile.WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), c.stored);
        CStartupTipDlg dialog(nullptr, &profile, path);
        EXPECT_EQ(dialog.CheckButton()->IsChecked(), c.stored == 0);
        dialog.show();
        if (c.click)
            QTest::mouseClick(dialog.CheckButton(), Qt::LeftButton);
        // Between two bools != works as exclusive or: stored 0 with a click gives true != true, so
        // the box is now unchecked.
        EXPECT_EQ(dialog.CheckButton()->IsChecked(), (c.stored == 0) != c.click);
        if (c.close)
            dialog.CloseButton()->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(Stored("StartUp"), c.after) << c.stored << c.click << c.close;
    }
}

TEST_F(StartupTipDlgTest, MissingFileSaysSoAndStoresNoPosition)
{
    CStartupTipDlg dialog(nullptr, &profile, dir.filePath(QStringLiteral("none/tips.txt")));
    EXPECT_EQ(dialog.Tip(), QStringLiteral("Tips file does not exist in the Lattica directory"));
    EXPECT_FALSE(dialog.NextButton()->isEnabled());
    EXPECT_EQ(dialog.NextButton()->GetState(), CHoverButton::kDisabled);
    // Called directly because a disabled button passes no click on. Even then no position may be
    // stored, which the fallback of -99 proves.
    dialog.OnNextTip();
    EXPECT_EQ(Stored("FilePos"), -99);
}

TEST_F(StartupTipDlgTest, ABadPositionSaysTroubleAndStillOpens)
{
    Write("one\n");
    // The stamp has to match, or the position would be dropped as belonging to another file and
    // the -5 never tried.
    profile.WriteProfileString(QStringLiteral("Tip"), QStringLiteral("TimeStamp"),
                               CStartupTips::TimeStampText(path));
    profile.WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("FilePos"), -5);
    CStartupTipDlg dialog(nullptr, &profile, path);
    EXPECT_EQ(dialog.Tip(), QStringLiteral("one\n"));
    // The answer is for the message box, which DoModal() brings up before the tip window itself.
    // The tip has already fallen back to the start of the file.
    dialogs.Answer(QMessageBox::Ok);
    dialog.DoModal();
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[0], QStringLiteral("Lattica 2.0|Trouble reading the tips file"));
    EXPECT_EQ(dialogs.shown[1], QStringLiteral("Tip of the Day"));
}

TEST_F(StartupTipDlgTest, CrLfLinesShowNoCarriageReturn)
{
    // The last line ends in a lone carriage return. It is removed like the others, but no line
    // feed is added, so that tip alone comes without "\n".
    Write("; comment\r\n\r\nfirst tip\r\nsecond tip\r\nlast without end\r");
    CStartupTipDlg dialog(nullptr, &profile, path);
    QStringList tips;
    for (int i = 0; i < 4; ++i) {
        tips.append(dialog.Tip());
        dialog.OnNextTip();
    }
    EXPECT_EQ(tips, (QStringList{"first tip\n", "second tip\n", "last without end", "first tip\n"}));
}

TEST_F(StartupTipDlgTest, AFileWithoutTipsNeitherHangsNorOffersNext)
{
    // Both the file without a usable line and the empty file must end the search: starting again
    // at the top whenever the end is reached would never finish.
    for (const QByteArray& file : {QByteArray("; only\n;comments\n\n \n"), QByteArray()}) {
        Write(file);
        CStartupTipDlg dialog(nullptr, &profile, path);
        EXPECT_EQ(dialog.Tip(), QString());
        EXPECT_FALSE(dialog.NextButton()->isEnabled());
        dialog.OnNextTip();
        EXPECT_EQ(dialog.Tip(), QString());
    }
}

TEST_F(StartupTipDlgTest, LongLinesComeInPartsThatKeepTheirCharacters)
{
    struct Case {
        QString line;
        QList<int> partLengths;
    };
    // A part holds at most 999 bytes, not characters. 2500 letters give 999 + 999 + 502. The 1250
    // accented letters also take 2500 bytes, but 999 is odd, so a part stops at 998 bytes or 499
    // letters, which leaves 1250 - 998 = 252 for the last.
    const Case cases[] = {
        {QString(2500, QLatin1Char('a')), {999, 999, 502}},
        // Two bytes each: a part of 999 bytes would end inside a character.
        {QString(1250, QChar(0xE9)), {499, 499, 252}},
    };
    for (const Case& c : cases) {
        Write(c.line.toUtf8() + "\nnext\n");
        CStartupTipDlg dialog(nullptr, &profile, path);
        QString joined;
        QList<int> lengths;
        for (int i = 0; i < c.partLengths.size(); ++i) {
            QString part = dialog.Tip();
            // Only the part that reaches the end of the line carries the line feed; it is cut off
            // so that the lengths count the text alone.
            if (part.endsWith(QLatin1Char('\n')))
                part.chop(1);
            lengths.append(part.size());
            joined += part;
            dialog.OnNextTip();
        }
        EXPECT_EQ(lengths, c.partLengths);
        EXPECT_EQ(joined, c.line);
        EXPECT_EQ(dialog.Tip(), QStringLiteral("next\n"));
    }
}

TEST_F(StartupTipDlgTest, Windows1252LinesAreRead)
{
    // The byte E9 followed by a blank is not valid UTF-8, so the line has to be read as
    // Windows-1252, where E9 is é and 93 and 94 are the curly quotes.
    Write("caf\xe9 \x93quoted\x94\n");
    CStartupTipDlg dialog(nullptr, &profile, path);
    EXPECT_EQ(dialog.Tip(), QString::fromUtf8("café “quoted”\n"));
}

TEST_F(StartupTipDlgTest, ProgramFileIsFoundAfterTheUsersOwn)
{
    CEnvGuard env;
    const QString program = dir.filePath(QStringLiteral("program"));
    env.Set("LATTICA_HOME", program.toLocal8Bit());
    // The user folder is moved into the temporary one, so a tips file of the developer's own
    // cannot be found first. LATTICA_HOME points to the folder that Write() fills.
    paths::CUserFolderOverride users(dir.filePath(QStringLiteral("users")));
    Write("program tip\n");
    {
        // No path is passed here, which makes the dialog search for the file itself. The inner
        // block ends this dialog before the user's file is written.
        CStartupTipDlg dialog(nullptr, &profile);
        EXPECT_EQ(dialog.Tip(), QStringLiteral("program tip\n"));
    }
    WriteFile(paths::UserFolderPath(paths::UserFolder::Data) + QStringLiteral("/tips.txt"), "user tip\n");
    CStartupTipDlg dialog(nullptr, &profile);
    EXPECT_EQ(dialog.Tip(), QStringLiteral("user tip\n"));
}

TEST(ShippedTipsTest, HeaderThenThirtyToFortyTips)
{
    const QByteArray file = ReadFile(QStringLiteral(LATTICA_SOURCE_DIR "/content/tips.txt"));
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().startsWith(';'));
    int tips = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        // The dialog skips lines that begin with a blank or a tab, so such a tip would be shipped
        // but never shown.
        EXPECT_FALSE(line.startsWith(' ') || line.startsWith('\t')) << line.constData();
        // The size is in bytes, so an accented letter in UTF-8 counts as two. The limit also keeps
        // a tip well below the 999 bytes at which it would be split.
        EXPECT_LT(line.size(), 300) << "fits the tip rectangle: " << line.constData();
        ++tips;
    }
    EXPECT_GE(tips, 30);
    EXPECT_LE(tips, 40);
}

} // namespace
