// The Sounds gallery's contents on a sound folder made by the test, with a fake drag
// service and a fake sound output.
#include "gallery/SoundContents.h"

#include "common/UserPreferences.h"
#include "documents/SiteServices.h"
#include "editor/TransferData.h"
#include "gallery/FolderContents.h"
#include "objects/EditorServices.h"
#include "objects/SoundServices.h"
#include "platform/StringTable.h"

#include "../support/TestSupport.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Counts the refreshes the contents ask for; the other calls have neutral answers, as there is no
// pane behind this site.
class CFakeSite : public CContentsSite {
  public:
    void RefreshPanes() override { ++refreshes; }
    QString GetTabPath(const QString& part) override { return part; }
    QString GetRootPage() override { return {}; }
    void RedrawMainPaneItems(int, int, int) override {}
    void SelectMainPaneEntry(int, int, bool) override {}
    int FindMainPaneEntry(int, int) override { return -1; }
    int GetMainPaneEntryData(int, int) override { return 0; }
    bool MainPaneHitTest(CPoint, int&, int&) override { return false; }

    int refreshes = 0;
};

// Stands in for the desktop's drag: it notes the call and reports a copy at once, so no mouse or
// event loop is needed.
class CFakeDrag : public IDragDrop {
  public:
    DWORD DoDragDrop(IDataSource& source, DWORD allowed) override
    {
        effects = allowed;
        const auto* data = dynamic_cast<CMimeDataSource*>(&source);
        // The source is only lent for the length of the call, so its data is turned into an item
        // of the fake's own here. A source of another type leaves null, which the tests check for.
        item = data ? CreateTransferData(data->Get()) : nullptr;
        ++drags;
        return kDropEffectCopy;
    }
    int drags = 0;
    DWORD effects = 0;
    std::unique_ptr<CTransferData> item;
};

// Keeps what would have been heard. The view does not own its bytes, so they are copied before the
// caller's buffer can go away.
class CFakeOutput : public sound_services::ISoundOutput {
  public:
    void Play(QByteArrayView wav, bool loop) override { played.push_back({wav.toByteArray(), loop}); }
    void Stop() override {}
    std::vector<std::pair<QByteArray, bool>> played;
};

// Builds a sound folder with one example of each case, puts the fakes in place and fills the
// contents before each test. The contents hold on to the site, so they are declared after it and
// destroyed before it.
class SoundContentsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // This must come before Populate, which finds the "SndFldr" folder below this path.
        env.Set("LATTICA_HOME", QFile::encodeName(dir.path()));
        root = dir.path() + QStringLiteral("/SndFldr");
        // The names are chosen for the sort test: a capital, an underscore and a small letter at
        // the front.
        for (const char* sub : {"Tones", "_Effects", "beeps"})
            QDir().mkpath(root + u'/' + QLatin1String(sub));
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/loose.wav"), "loose"));
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/crash.WAV"), "crash bytes"));
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/.x.wav"), "hidden"));
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/my dog.wav"), "dog"));
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/\u00e9clat.wav"), "eclat"));
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/_Effects/zap.wav"), "zap"));
        // A named pipe with the right suffix passes a test by name alone. Opening one to read can
        // block until somebody writes, so the contents must go by the file type.
        ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/_Effects/pipe.wav")).constData(), 0644),
                  0);
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/beeps/Beep.wav"), "beep"));
        // The services get pointers to members of this fixture, so TearDown has to take them out
        // again before the members are destroyed.
        services::InstallDragDrop(&drag);
        sound_services::InstallOutput(&output);
        contents.Populate();
        contents.Show();
    }
    void TearDown() override
    {
        services::InstallDragDrop(nullptr);
        sound_services::InstallOutput(nullptr);
        // These two switches are shared by the whole process and one test changes them. The first
        // goes back to on, the second to the value noted when the fixture was made.
        site_services::Shell().SetInterfaceSounds(true);
        CUserPreferences::Instance().m_playSounds = playSounds;
    }

    // The list's texts in the order the pane shows them.
    QStringList PaneOrder(int list)
    {
        // Sorts row numbers instead of texts, because CompareItems takes entries by index and the
        // index order need not be the order shown.
        std::vector<int> rows(static_cast<std::size_t>(contents.GetEntryCount(list)));
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<int>(i);
        std::sort(rows.begin(), rows.end(),
                  [&](int a, int b) { return contents.CompareItems(list, a, b) < 0; });
        QStringList texts;
        for (int row : rows)
            texts << contents.GetEntryText(list, row);
        return texts;
    }
    // The entry of that text in the list; -1 when there is none.
    int Find(int list, const QString& text)
    {
        // Gives the index the other calls expect, not the place in the sorted pane, so tests need
        // not know in which order the folder was read.
        for (int i = 0; i < contents.GetEntryCount(list); ++i)
            if (contents.GetEntryText(list, i) == text)
                return i;
        return -1;
    }

    QTemporaryDir dir;
    CEnvGuard env;
    QString root;
    CFakeSite site;
    CFakeDrag drag;
    CFakeOutput output;
    // Read as the fixture is built, before a test body can change the preference.
    int playSounds = CUserPreferences::Instance().m_playSounds;
    CSoundContents contents{&site};
};

TEST_F(SoundContentsTest, OneListPerSubFolderOfVisibleRegularFiles)
{
    EXPECT_EQ(site.refreshes, 1);
    ASSERT_EQ(contents.GetItemCount(), 3);
    // Folded to lower case "_effects" sorts first; loose files are not shown.
    EXPECT_EQ(contents.GetListName(0), u"Effects");
    EXPECT_EQ(contents.GetListName(1), u"beeps");
    EXPECT_EQ(contents.GetListName(2), u"Tones");
    // A folder without sounds still gets its list, with no entries.
    EXPECT_EQ(contents.GetEntryCount(2), 0);
    // The FIFO and ".x.wav" are left out; by byte value "Éclat" follows "Zap".
    EXPECT_EQ(PaneOrder(0), (QStringList{"Crash", "My Dog", "Zap", "\u00c9clat"}));
    EXPECT_EQ(contents.CompareItems(0, 0, 0), 0);
    // An entry or list that does not exist gives an empty text or a count of zero.
    EXPECT_EQ(contents.GetEntryText(0, 99), QString());
    EXPECT_EQ(contents.GetEntryCount(7), 0);

    QString tip;
    EXPECT_TRUE(contents.GetTooltip(tip, 0, 0));
    EXPECT_EQ(tip, LoadString(1008));

    // Scrolled on purpose, so that the zero below shows that Clear resets the position along with
    // the lists.
    contents.SetScrollPosition(2);
    contents.Clear();
    EXPECT_EQ(contents.GetItemCount(), 0);
    EXPECT_EQ(contents.GetScrollPosition(), 0);
}

TEST_F(SoundContentsTest, AMissingSoundFolderGivesAnEmptyTab)
{
    // SetUp has already filled three lists, so this also shows that a second Populate drops the
    // old ones.
    ASSERT_TRUE(QDir(root).removeRecursively());
    contents.Populate();
    EXPECT_EQ(contents.GetItemCount(), 0);
}

TEST_F(SoundContentsTest, ADragCarriesTheSoundFileAsAFileItem)
{
    const int crash = Find(0, QStringLiteral("Crash"));
    ASSERT_GE(crash, 0);
    contents.BeginDrag(nullptr, 0, crash);
    ASSERT_EQ(drag.drags, 1);
    // The drag offers copying and scrolling but no move.
    EXPECT_EQ(drag.effects, kDropEffectCopy | kDropEffectScroll);
    ASSERT_NE(drag.item, nullptr);
    EXPECT_EQ(drag.item->GetKind(), 9);
    // The item carries the path with the file's own spelling, "crash.WAV", and not the text
    // "Crash" shown in the list.
    EXPECT_EQ(drag.item->GetFirstString(), root + QStringLiteral("/_Effects/crash.WAV"));
    // Nothing is dragged outside the lists.
    contents.BeginDrag(nullptr, 0, 99);
    // First an entry past the end of a real list, then a list that does not exist: neither reaches
    // the drag service, so the count stays at 1.
    contents.BeginDrag(nullptr, 5, 0);
    EXPECT_EQ(drag.drags, 1);
}

TEST_F(SoundContentsTest, ADoubleClickPlaysOnlyWithBothSwitchesOn)
{
    const int crash = Find(0, QStringLiteral("Crash"));
    struct Case {
        bool interfaceSounds;
        int playSounds;
        bool plays;
    };
    // The four rows are the whole truth table of the two switches.
    for (const Case c :
         {Case{true, 1, true}, Case{false, 1, false}, Case{true, 0, false}, Case{false, 0, false}}) {
        // The fakes live for the whole test, so their records are cleared for each row.
        output.played.clear();
        drag.drags = 0;
        site_services::Shell().SetInterfaceSounds(c.interfaceSounds);
        CUserPreferences::Instance().m_playSounds = c.playSounds;
        contents.ActivateItem(nullptr, 0, crash);
        // An ASSERT, because the checks below read the first record.
        ASSERT_EQ(output.played.size(), c.plays ? 1u : 0u) << c.interfaceSounds << c.playSounds;
        if (c.plays) {
            EXPECT_EQ(output.played[0].first, "crash bytes");
            // The sound is played once, not in a loop.
            EXPECT_FALSE(output.played[0].second);
        }
        // Dragging works whatever the switches say.
        contents.BeginDrag(nullptr, 0, crash);
        EXPECT_EQ(drag.drags, 1);
    }
}

TEST_F(SoundContentsTest, AFileTurnedIntoAFifoIsNotPlayed)
{
    // The entry is looked up while the file is still regular. The list is not filled again after
    // the swap, so the entry stays and the file type has to be checked once more at the moment of
    // playing.
    const int dog = Find(0, QStringLiteral("My Dog"));
    const QString path = root + QStringLiteral("/_Effects/my dog.wav");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    contents.ActivateItem(nullptr, 0, dog);
    EXPECT_TRUE(output.played.empty());
}

TEST_F(SoundContentsTest, TheStandardSoundsTabGetsTheSoundContents)
{
    folder_contents::Register();
    const std::unique_ptr<CBrowserContents> made =
        browser_contents::Create(CContentProps(kContentSounds, 0), &site);
    // The factory is shared by the process, so it is emptied again for later tests. This comes
    // before the ASSERT, which would otherwise leave it in place on a failure.
    browser_contents::RegisterDefaultFactory({});
    ASSERT_NE(dynamic_cast<CSoundContents*>(made.get()), nullptr);
    made->Populate();
    EXPECT_EQ(made->GetItemCount(), 3);
}

} // namespace
