/*
 * Exercises a sound object from its archived record through file loading, playback and conversion
 * to an .au clip, checking the bytes, files and calls that come out. Small recording classes
 * install themselves as the sound services on construction and remove themselves on destruction,
 * so each test sees the traffic it causes. Records and WAV data are built byte by byte here, which
 * gives the tests an expected value that does not depend on the class under test. The conversion
 * tests share a fixture with a private folder tree, and most replace the converter with a short
 * shell script that succeeds, fails, hangs or dies on purpose.
 */
#include "objects/SoundObject.h"

#include "common/UserPreferences.h"
#include "objects/SoundServices.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sys/stat.h>

namespace {

// One recorded call to the output. Plays and stops share one list so that their order can be
// checked too.
struct PlayCall {
    QByteArray wav; // empty for a stop
    bool loop = false;
    bool stop = false;
};

// The destructor installs null and does not put back an earlier output, so instances must not
// overlap. Declare it before the sounds in a test: locals die in reverse order, and a dying sound
// still calls Stop.
class CRecordingOutput : public sound_services::ISoundOutput {
  public:
    CRecordingOutput() { sound_services::InstallOutput(this); }
    ~CRecordingOutput() override { sound_services::InstallOutput(nullptr); }
    // The view does not own its bytes, so they are copied; the record stays valid after the sound
    // changes or goes.
    void Play(QByteArrayView wav, bool loop) override { calls.push_back({wav.toByteArray(), loop, false}); }
    void Stop() override { calls.push_back({{}, false, true}); }
    std::vector<PlayCall> calls;
};

class CFakePrompts : public sound_services::ISoundPrompts {
  public:
    CFakePrompts() { sound_services::InstallPrompts(this); }
    ~CFakePrompts() override { sound_services::InstallPrompts(nullptr); }
    void ShowMessage(const QString& text) override { messages.append(text); }
    bool AskYesNo(const QString& text) override
    {
        questions.append(text);
        // The empty check must come first, because takeFirst needs a non-empty list. A test that
        // sets no answers therefore says No to everything and cannot wait forever.
        return !answers.isEmpty() && answers.takeFirst();
    }
    QStringList messages;
    QStringList questions;
    QList<bool> answers; // No once they run out
};

// Holds no earlier converter, so the end of a nested override would not bring the outer one back.
// The reset also runs when a failed ASSERT leaves the test early.
class CConverterOverride {
  public:
    CConverterOverride(const QString& program, int waitMs)
    {
        // waitMs is the length of one wait: when it runs out the user is asked, and a Yes starts
        // another.
        sound_services::InstallConverter({program, waitMs});
    }
    ~CConverterOverride() { sound_services::ResetConverter(); }
};

// Saves the old preference and puts it back at the end of the scope, so the setting does not leak
// into later tests and overrides can nest.
class CPlaySoundsOverride {
  public:
    explicit CPlaySoundsOverride(int value) : m_old(CUserPreferences::Instance().m_playSounds)
    {
        CUserPreferences::Instance().m_playSounds = value;
    }
    ~CPlaySoundsOverride() { CUserPreferences::Instance().m_playSounds = m_old; }

  private:
    int m_old;
};

// An archived string of single-byte text shorter than 255 characters.
QByteArray Str(const char* text)
{
    // One length byte, then the characters with no terminator: "old.wav" becomes 07 followed by
    // seven bytes, and an empty text is a single zero byte.
    return QByteArray(1, static_cast<char>(qstrlen(text))) + text;
}

QByteArray U32(quint32 v)
{
    // Written in place in little-endian order whatever the host uses: 36 gives 24 00 00 00.
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Builds the archived form of a sound: name, play mode, data length, data. "new.wav" with ten data
// bytes takes 8 + 4 + 4 + 10 = 26 bytes. The length is taken from the data, so a record with a
// false length has to be put together by hand.
QByteArray SoundRecord(const char* name, quint32 mode, const QByteArray& data)
{
    return Str(name) + U32(mode) + U32(static_cast<quint32>(data.size())) + data;
}

// Lets an archive exception through to the caller, which the test of damaged records relies on.
void Load(CSoundObject& sound, const QByteArray& record)
{
    CArchive in(CArchive::load, record);
    sound.Serialize(in);
}

QByteArray Store(CSoundObject& sound)
{
    CArchive ar(CArchive::store);
    sound.Serialize(ar);
    return ar.TakeBuffer();
}

// Returns a copy of the data. No block and a block of size zero both come back as an empty array,
// so this cannot tell them apart.
QByteArray Bytes(const CSoundObject& sound)
{
    const CGlobalBlock* data = sound.GetData();
    return data
               ? QByteArray(reinterpret_cast<const char*>(data->Data()), static_cast<qsizetype>(data->Size()))
               : QByteArray();
}

// A 16-bit stereo PCM WAV file at 22,050 Hz: a tenth of a second of a 440 Hz tone.
QByteArray MakeWav()
{
    // 22050 / 10 gives 2205 frames, and at 4 bytes a frame 8820 bytes of samples.
    const int rate = 22050;
    const int frames = rate / 10;
    QByteArray samples;
    for (int i = 0; i < frames; ++i) {
        // The product is evaluated from the left and is already a double when it reaches the
        // division. Written as (i / rate) it would be an integer division, giving 0 for every
        // frame and a silent file.
        const auto v = static_cast<qint16>(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
        char frame[4];
        qToLittleEndian(v, frame);
        // The right channel repeats the left, so mixing down to one channel keeps the tone.
        qToLittleEndian(v, frame + 2);
        samples.append(frame, 4);
    }
    auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size counts what follows its own field: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk header make 36, plus 8820 bytes of samples.
    QByteArray wav = "RIFF" + U32(36 + samples.size()) + "WAVE";
    // A 16-byte format body: PCM, two channels, the rate, 88200 bytes a second, 4 bytes a frame,
    // 16 bits a sample. The byte rate and frame size must agree with the samples above.
    wav += "fmt " + U32(16) + u16(1) + u16(2) + U32(rate) + U32(rate * 4) + u16(4) + u16(16);
    wav += "data" + U32(samples.size()) + samples;
    return wav;
}

QString WriteScript(const QString& folder, const char* name, const char* body)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    // The interpreter line and the execute permission set next are both needed for the script to
    // be started directly as a program.
    WriteFile(path, QByteArray("#!/bin/sh\n") + body);
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

// Every file left under a folder, relative to it.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files are included so that a leftover dot file counts. Empty folders do not appear,
    // and a folder that does not exist gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    return files;
}

// A sound holding a WAV, with per-user folders of its own and a destination for clips.
class SoundConversion : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works in an
        // invalid folder.
        ASSERT_TRUE(m_root.isValid());
        // The user folder, the destination and the scripts folder "bin" lie side by side under the
        // root, so the checks for leftovers do not pick up the scripts.
        m_users = std::make_unique<paths::CUserFolderOverride>(m_root.filePath(QStringLiteral("user")));
        m_destination = m_root.filePath(QStringLiteral("site/media"));
        ASSERT_TRUE(QDir().mkpath(m_destination));
        Load(m_sound, SoundRecord("C:\\Sounds\\tone.wav", 0, MakeWav()));
    }
    void ExpectNothingLeftBehind()
    {
        EXPECT_EQ(FilesUnder(m_root.filePath(QStringLiteral("user"))), QStringList());
        EXPECT_EQ(FilesUnder(m_destination), QStringList());
    }

    // Members are destroyed from the bottom up, so the folder override ends before the temporary
    // tree it points into is deleted.
    QTemporaryDir m_root;
    std::unique_ptr<paths::CUserFolderOverride> m_users;
    QString m_destination;
    CSoundObject m_sound;
    CFakePrompts m_prompts;
};

} // namespace

TEST(SoundObject, ArchiveRoundTripsByteForByte)
{
    // The explicit length of 12 is needed because the literal contains zero bytes; without it the
    // array would stop after the fifth byte.
    const QByteArray records[] = {
        SoundRecord("C:\\Sounds\\ding.wav", 1, QByteArray("RIFF\x04\0\0\0WAVE", 12)),
        SoundRecord("", 0, {}),
    };
    for (const QByteArray& record : records) {
        CSoundObject sound;
        Load(sound, record);
        EXPECT_EQ(Store(sound), record);
        // The clip index is not part of the record, so a loaded sound has none.
        EXPECT_EQ(sound.GetClipIndex(), CSoundObject::kNoClip);
    }
    CSoundObject sound;
    Load(sound, records[0]);
    EXPECT_EQ(sound.GetFileName().toStdString(), "C:\\Sounds\\ding.wav");
    EXPECT_EQ(sound.GetPlayMode(), CSoundObject::kPlayLoop);
    EXPECT_EQ(sound.GetDataSize(), 12u);

    // A fresh sound stores as the empty record.
    CSoundObject empty;
    // Nine zero bytes: an empty name, mode 0 and length 0.
    EXPECT_EQ(Store(empty), records[1]);
}

TEST(SoundObject, DamagedRecordThrowsAndKeepsTheOldSound)
{
    const QByteArray good = SoundRecord("old.wav", 1, "abcdef");
    const QByteArray next = SoundRecord("new.wav", 0, "0123456789");
    // The name fills bytes 0 to 7 and the mode bytes 8 to 11, so a cut at 9 leaves one byte of the
    // mode. The third record still promises ten data bytes but holds nine.
    const QByteArray damaged[] = {
        next.left(3),                               // inside the name
        next.left(9),                               // inside the play mode
        next.left(next.size() - 1),                 // one data byte short
        Str("new.wav") + U32(0) + U32(0xFFFFFFFFu), // a length far beyond the record
    };
    for (const QByteArray& record : damaged) {
        CSoundObject sound;
        Load(sound, good);
        EXPECT_THROW(Load(sound, record), CArchiveException) << record.toHex().toStdString();
        // Storing again compares name, mode and data at once, so a load that had replaced just the
        // name before throwing would show here.
        EXPECT_EQ(Store(sound), good);
    }
}

TEST(SoundObject, EqualsComparesTheBytes)
{
    CSoundObject a, b, c, emptyA, emptyB;
    Load(a, SoundRecord("a.wav", 0, "same bytes"));
    Load(b, SoundRecord("b.wav", 1, "same bytes"));
    // Same name, mode and length as the first sound; only the case of the last byte differs, so
    // the content itself has to be compared.
    Load(c, SoundRecord("a.wav", 0, "same byteS"));
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(c));
    EXPECT_FALSE(a.Equals(emptyA));
    EXPECT_FALSE(emptyA.Equals(a));
    EXPECT_TRUE(emptyA.Equals(emptyB));

    a.SetClipIndex(3);
    auto copy = a.Clone();
    EXPECT_TRUE(copy->Equals(a));
    EXPECT_EQ(Store(*copy), Store(a));
    // A clone takes over what is archived but starts without a clip, even though its source has
    // clip 3.
    EXPECT_EQ(copy->GetClipIndex(), CSoundObject::kNoClip);
    EXPECT_EQ(a.GetClipIndex(), 3);
}

TEST(SoundObject, LoadFromFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    const QByteArray wav = MakeWav();
    ASSERT_TRUE(WriteFile(path, wav));
    CFakePrompts prompts;
    CRecordingOutput output;

    CSoundObject first, second;
    ASSERT_TRUE(first.LoadFromFile(path));
    ASSERT_TRUE(second.LoadFromFile(path));
    EXPECT_TRUE(first.Equals(second));
    EXPECT_EQ(first.GetFileName(), path);
    EXPECT_EQ(Bytes(first), wav);
    EXPECT_TRUE(prompts.messages.isEmpty());
    // Fatal on purpose: front() on an empty vector is undefined.
    ASSERT_FALSE(output.calls.empty());
    EXPECT_TRUE(output.calls.front().stop) << "loading stops what is playing";

    // A file that cannot be opened is reported and the sound stays as it was.
    EXPECT_FALSE(first.LoadFromFile(dir.filePath(QStringLiteral("missing.wav"))));
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].startsWith(QLatin1String("The sound file could not be opened: ")))
        << prompts.messages[0].toStdString();
    EXPECT_EQ(first.GetFileName(), path);
    EXPECT_EQ(Bytes(first), wav);
}

TEST(SoundObject, WriteWavFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    CSoundObject empty;
    EXPECT_EQ(empty.WriteWavFile(path), CSoundObject::kWriteFailed);
    // A sound without data fails before it creates a file.
    EXPECT_FALSE(QFileInfo::exists(path));

    CSoundObject sound;
    Load(sound, SoundRecord("x.wav", 0, "0123456789"));
    EXPECT_EQ(sound.WriteWavFile(QString()), CSoundObject::kWriteFailed);
    // The old file is longer than the new data, so a write that did not truncate would leave 90
    // stray bytes.
    ASSERT_TRUE(WriteFile(path, QByteArray(100, 'x')));
    EXPECT_EQ(sound.WriteWavFile(path), CSoundObject::kWriteOk);
    EXPECT_EQ(ReadFile(path), QByteArray("0123456789")) << "an existing file is replaced";
    EXPECT_EQ(sound.WriteWavFile(dir.filePath(QStringLiteral("no/such/folder/out.wav"))),
              CSoundObject::kWriteFailed);
}

TEST(SoundObject, PlayFollowsThePreferenceAndStopAlwaysStops)
{
    CRecordingOutput output;
    CSoundObject loop, once, silent;
    Load(loop, SoundRecord("loop.wav", CSoundObject::kPlayLoop, "LOOP"));
    Load(once, SoundRecord("once.wav", CSoundObject::kPlayOnce, "ONCE"));
    {
        // The inner scopes end each override before the next begins. The three sounds live on to
        // the end of the test, so their own final stops do not disturb the counts.
        CPlaySoundsOverride on(1);
        loop.Play();
        once.Play();
        silent.Play(); // no data: nothing
        ASSERT_EQ(output.calls.size(), 2u);
        EXPECT_EQ(output.calls[0].wav, QByteArray("LOOP"));
        EXPECT_TRUE(output.calls[0].loop);
        EXPECT_EQ(output.calls[1].wav, QByteArray("ONCE"));
        EXPECT_FALSE(output.calls[1].loop);
    }
    output.calls.clear();
    {
        CPlaySoundsOverride off(0);
        loop.Play();
        EXPECT_TRUE(output.calls.empty());
        loop.Stop();
        ASSERT_EQ(output.calls.size(), 1u);
        EXPECT_TRUE(output.calls[0].stop);
    }
    output.calls.clear();
    {
        // Even a sound that never held data or played stops the output when it is destroyed.
        CSoundObject dying;
    }
    ASSERT_EQ(output.calls.size(), 1u);
    EXPECT_TRUE(output.calls[0].stop) << "a sound that goes stops the output";
}

TEST_F(SoundConversion, SoxMakesAnEightKilohertzMuLawClip)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        GTEST_SKIP() << "sox is not installed";
    // Folder and title go both ways: they enter as the destination folder and a bare title, and
    // return as the full path of the clip and its file name.
    QString folder = m_destination;
    QString title = QStringLiteral("SND0000");
    DWORD size = 0;
    m_sound.ConvertToAu(folder, title, size);

    const QString clipPath = QDir(m_destination).filePath(QStringLiteral("SND0000.AU"));
    EXPECT_EQ(folder, clipPath);
    EXPECT_EQ(title.toStdString(), "SND0000.AU");
    const QByteArray clip = ReadFile(clipPath);
    EXPECT_EQ(size, static_cast<DWORD>(clip.size()));
    ASSERT_GE(clip.size(), 24);
    // The fields of an .au header are big-endian 32-bit numbers, unlike those of the WAV. The
    // fixed part is 24 bytes long, hence the size check before any field is read.
    auto be32 = [&](int offset) { return qFromBigEndian<quint32>(clip.constData() + offset); };
    EXPECT_EQ(clip.left(4), QByteArray(".snd"));
    // The header can carry a note of varying length, so the start of the samples is read from it
    // and not taken to be 24.
    const quint32 dataOffset = be32(4);
    EXPECT_EQ(be32(12), 1u) << "8-bit u-law";
    EXPECT_EQ(be32(16), 8000u);
    EXPECT_EQ(be32(20), 1u) << "one channel";
    // A tenth of a second at 8 kHz, one byte a sample.
    EXPECT_NEAR(static_cast<double>(clip.size() - dataOffset), 800.0, 2.0);

    // Only the clip is left: the WAV and the working folder are gone.
    EXPECT_EQ(FilesUnder(m_destination), QStringList{QStringLiteral("SND0000.AU")});
    EXPECT_EQ(FilesUnder(m_root.filePath(QStringLiteral("user"))), QStringList());
    EXPECT_TRUE(m_prompts.questions.isEmpty());
}

TEST_F(SoundConversion, MissingOrFailingConverterThrowsAFileException)
{
    const QString scripts = m_root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    // Four ways to fail: no such program, an error exit, a clean exit without output, and death by
    // signal. In the scripts, the empty loop over the arguments leaves the last one in $last,
    // which is the path the clip is written to.
    const QString programs[] = {
        m_root.filePath(QStringLiteral("bin/no-such-converter")),
        WriteScript(scripts, "fails", "echo broken >&2\nexit 2\n"),
        WriteScript(scripts, "writes-nothing", "exit 0\n"),
        // A converter that dies after writing part of the clip.
        WriteScript(scripts, "dies", "for last; do :; done\nprintf '.snd' > \"$last\"\nkill -9 $$\n"),
    };
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        CConverterOverride converter(program, 10000);
        QString folder = m_destination;
        QString title = QStringLiteral("SND0001");
        // Starts at a value other than zero, to show that the failed call itself clears it. Folder
        // and title must come back unchanged.
        DWORD size = 99;
        try {
            m_sound.ConvertToAu(folder, title, size);
            ADD_FAILURE() << "no exception";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::genericException);
        }
        EXPECT_EQ(folder, m_destination);
        EXPECT_EQ(title.toStdString(), "SND0001");
        EXPECT_EQ(size, 0u);
        // Checked after each program, so a leftover is reported against the one that caused it.
        ExpectNothingLeftBehind();
    }
    EXPECT_TRUE(m_prompts.questions.isEmpty());
}

TEST_F(SoundConversion, NoDataThrowsAFileException)
{
    CSoundObject empty;
    QString folder = m_destination;
    QString title = QStringLiteral("SND0002");
    DWORD size = 0;
    EXPECT_THROW(empty.ConvertToAu(folder, title, size), CFileException);
    ExpectNothingLeftBehind();
}

TEST_F(SoundConversion, SlowConverterAsksAndNoCancels)
{
    const QString scripts = m_root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    // With exec the sleep takes the place of the shell, so ending the started process leaves no
    // child running. Two waits of 200 ms pass before the test gives up, far less than the 30
    // seconds.
    CConverterOverride converter(WriteScript(scripts, "hangs", "exec sleep 30\n"), 200);
    m_prompts.answers = {true, false}; // wait once more, then give up
    QString folder = m_destination;
    QString title = QStringLiteral("SND0003");
    DWORD size = 0;
    // Giving up raises a different exception type from a converter failure, so callers can tell a
    // cancel from an error.
    EXPECT_THROW(m_sound.ConvertToAu(folder, title, size), CUserException);
    ASSERT_EQ(m_prompts.questions.size(), 2) << "a Yes gives the converter a new wait";
    EXPECT_EQ(m_prompts.questions[0].toStdString(), "There appears to be a problem converting the sound file "
                                                    "\"SND0003.WAV\" to a .au file.  Continue waiting?");
    EXPECT_EQ(folder, m_destination);
    ExpectNothingLeftBehind();
}

TEST_F(SoundConversion, YesWaitsForAConverterThatFinishesLater)
{
    const QString scripts = m_root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    // Needs longer than one wait; after a Yes the same run goes on and finishes. Started
    // twice, it would leave a second marker behind.
    CConverterOverride converter(WriteScript(scripts, "slow",
                                             "marker=\"$(dirname \"$0\")/ran\"\n"
                                             "if [ -e \"$marker\" ]; then : > \"$marker.again\"; fi\n"
                                             ": > \"$marker\"\nsleep 0.5\n"
                                             "for last; do :; done\nprintf '.snd-clip' > \"$last\"\n"),
                                 300);
    m_prompts.answers = QList<bool>(50, true); // however loaded the machine
    QString folder = m_destination;
    QString title = QStringLiteral("SND0004");
    DWORD size = 0;
    m_sound.ConvertToAu(folder, title, size);
    // The script sleeps 500 ms against a wait of 300 ms, so at least one question comes up; how
    // many more depends on the load.
    EXPECT_GE(m_prompts.questions.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(scripts).filePath(QStringLiteral("ran.again"))));
    EXPECT_EQ(title.toStdString(), "SND0004.AU");
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(ReadFile(folder), QByteArray(".snd-clip"));
}

TEST_F(SoundConversion, ClipMovesAcrossFileSystems)
{
    // The working folder on another file system than the destination.
    QTemporaryDir other(QStringLiteral("/dev/shm/lattica-test-XXXXXX"));
    struct stat a {
    }, b{};
    // The device numbers are compared only once both stat calls have succeeded. They must differ,
    // because a plain rename cannot cross file systems and that is the case tested here.
    if (!other.isValid() || ::stat("/dev/shm", &a) != 0 ||
        ::stat(QFile::encodeName(m_destination).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    // Takes over from the fixture's user folder for this test. Being declared after the temporary
    // folder, it ends before that folder is deleted.
    paths::CUserFolderOverride users(other.path());
    const QString scripts = m_root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(scripts));
    CConverterOverride converter(
        WriteScript(scripts, "ok", "for last; do :; done\nprintf 'clip' > \"$last\"\n"), 10000);
    QString folder = m_destination;
    QString title = QStringLiteral("SND0005");
    DWORD size = 0;
    m_sound.ConvertToAu(folder, title, size);
    EXPECT_EQ(ReadFile(folder), QByteArray("clip"));
    EXPECT_EQ(FilesUnder(m_destination), QStringList{QStringLiteral("SND0005.AU")});
    // The move must also remove its source, or a copy of the clip would stay in the working
    // folder.
    EXPECT_EQ(FilesUnder(other.path()), QStringList());
}
