/*
 * Checks the sound and link folders of the built program through the same list classes that read
 * them. For sounds, each folder's entries give file names, the files are read whole, and a small
 * RIFF reader takes out the format and the length to compare. Where the soxi tool is installed, it
 * gives a second opinion on the sample rate. For links, each file found is loaded as a list and
 * its entries are looked at one by one.
 */
#include "gallery/LinkLists.h"

#include "platform/Paths.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

struct WavFormat {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    double seconds = 0;
};

// The format chunk and data length of a RIFF WAVE file.
std::optional<WavFormat> ReadWav(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    WavFormat format;
    // Minus one means no data chunk was met, which differs from one of length 0.
    qsizetype dataSize = -1;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const auto size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        // The fields sit 2, 4 and 14 bytes into the chunk's body, after its 8-byte header; the
        // last ends at byte 24.
        if (id == "fmt " && at + 24 <= bytes.size()) {
            format.channels = qFromLittleEndian<quint16>(bytes.constData() + at + 10);
            format.rate = static_cast<int>(qFromLittleEndian<quint32>(bytes.constData() + at + 12));
            format.bits = qFromLittleEndian<quint16>(bytes.constData() + at + 22);
        } else if (id == "data") {
            dataSize = size;
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (dataSize < 0 || format.rate == 0 || format.channels == 0 || format.bits == 0)
        return std::nullopt;
    // At 22050 Hz, mono and 16 bits, a second is 44100 bytes, so 66150 bytes last 1.5 seconds.
    format.seconds = static_cast<double>(dataSize) / (format.rate * format.channels * (format.bits / 8));
    return format;
}

} // namespace

TEST(ShippedSounds, FiveFoldersOfFiveShortMonoSounds)
{
    const auto lists = ListSoundFolders(paths::ProgramFolder() + QStringLiteral("/SndFldr"));
    QStringList names;
    for (const auto& list : lists)
        names << list->GetDisplayName();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Effects"), QStringLiteral("Beeps"), QStringLiteral("Chimes"),
                           QStringLiteral("Drums"), QStringLiteral("Tones")}));
    const QString soxi = QStandardPaths::findExecutable(QStringLiteral("soxi"));
    for (const auto& list : lists) {
        EXPECT_EQ(list->GetCount(), 5) << qPrintable(list->Name());
        for (int index = 0; index < list->GetCount(); ++index) {
            // The cast is unchecked and relies on sound folder lists holding CLinkFolderEntry
            // objects.
            const auto* entry = static_cast<const CLinkFolderEntry*>(list->GetEntry(index));
            // Name() is the folder on disk, not the display name compared above.
            const QString path = paths::ProgramFolder() + QStringLiteral("/SndFldr/") + list->Name() + u'/' +
                                 entry->GetFileName();
            const auto format = ReadWav(ReadFile(path));
            ASSERT_TRUE(format.has_value()) << qPrintable(path);
            EXPECT_EQ(format->rate, 22050);
            EXPECT_EQ(format->channels, 1);
            EXPECT_EQ(format->bits, 16);
            EXPECT_GT(format->seconds, 0.0);
            EXPECT_LT(format->seconds, 2.0) << qPrintable(path);
            // Without soxi the test rests on ReadWav alone.
            if (!soxi.isEmpty()) {
                QProcess process;
                process.start(soxi, {QStringLiteral("-r"), path});
                ASSERT_TRUE(process.waitForFinished(10000));
                EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray("22050"));
            }
        }
    }
}

TEST(ShippedLinks, ThreeLinkFilesOfSixSecureLinks)
{
    CLinkFolders folders;
    folders.program = paths::ProgramFolder() + QStringLiteral("/LinkFldr");
    const QStringList files = links::ListLinkFiles(folders);
    ASSERT_EQ(files.size(), 3);
    for (const QString& name : files) {
        const CLinkFileList list(name, folders);
        ASSERT_EQ(list.GetCount(), 6) << qPrintable(name);
        for (int index = 0; index < list.GetCount(); ++index) {
            EXPECT_TRUE(list.GetLink(index)->Url().startsWith(QStringLiteral("https://")));
            EXPECT_FALSE(list.GetLink(index)->Description().isEmpty());
        }
    }
}
