// The scanner layer: statuses to messages, scanner frames into bitmaps, and SANE's own
// test backend as a real device.
#include "imaging/Scanner.h"
#include "imaging/LeadBitmap.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sane/sane.h>

TEST(ScannerTest, StatusesMapToMessages)
{
    // Cancelling maps to 0 just like success, so a user who backs out is not shown an error.
    const struct {
        ScanStatus status;
        UINT id;
    } cases[] = {{ScanStatus::Good, 0},      {ScanStatus::Cancelled, 0},   {ScanStatus::NoDevice, 20},
                 {ScanStatus::NoMemory, 21}, {ScanStatus::DeviceBusy, 22}, {ScanStatus::OpenFailed, 23},
                 {ScanStatus::Failed, 24}};
    for (const auto& c : cases)
        EXPECT_EQ(ScanStatusMessageId(c.status), c.id);
}

TEST(ScannerTest, OneBitDataHasBlackForASetBit)
{
    // Ten pixels of one bit need two bytes per row, which leaves the last six bits of each row as
    // padding.
    ScanFrame frame{ScanFrame::Format::Gray, 10, 2, 1, 2};
    // The highest bit is the leftmost pixel. Row 0 sets pixel 0 through 0x80 and pixel 9 through
    // 0x40 in its second byte, and row 1 sets pixel 7 through 0x01.
    const QByteArray data("\x80\x40\x01\xFF", 4);
    CLeadBitmap bitmap;
    ASSERT_EQ(ScanFrameToBitmap(frame, data, bitmap), ScanStatus::Good);
    EXPECT_EQ(bitmap.BitsPerPixel(), 1);
    EXPECT_EQ(bitmap.Width(), 10);
    // GetPixelColor takes the row first and then the column.
    EXPECT_EQ(bitmap.GetPixelColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(bitmap.GetPixelColor(0, 1), RGB(255, 255, 255));
    EXPECT_EQ(bitmap.GetPixelColor(0, 9), RGB(0, 0, 0));
    EXPECT_EQ(bitmap.GetPixelColor(1, 7), RGB(0, 0, 0));
    EXPECT_EQ(bitmap.GetPixelColor(1, 6), RGB(255, 255, 255));
}

TEST(ScannerTest, GreyAndColourFrames)
{
    // Two RGB pixels fill 6 of the 8 bytes in a row, and the other two must be skipped.
    ScanFrame frame{ScanFrame::Format::Rgb, 2, 1, 8, 8}; // rows padded
    CLeadBitmap bitmap;
    // The length is given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    ASSERT_EQ(ScanFrameToBitmap(frame, QByteArray("\x01\x02\x03\x10\x20\x30\0\0", 8), bitmap),
              ScanStatus::Good);
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
    EXPECT_EQ(bitmap.GetPixelColor(0, 1), RGB(0x10, 0x20, 0x30));
}

TEST(ScannerTest, SixteenBitSamplesAreInTheMachinesByteOrder)
{
    // 16-bit samples come in the machine's byte order; each keeps its high-order byte.
    const quint16 samples[] = {0x1234, 0xABCD, 0x00FF, 0xFF00};
    // Copies the samples as they lie in memory, so the test holds on little-endian and big-endian
    // machines alike.
    const QByteArray data(reinterpret_cast<const char*>(samples), sizeof samples);
    ScanFrame frame{ScanFrame::Format::Gray, 4, 1, 16, 8};
    CLeadBitmap bitmap;
    ASSERT_EQ(ScanFrameToBitmap(frame, data, bitmap), ScanStatus::Good);
    EXPECT_EQ(bitmap.BitsPerPixel(), 8);
    // The low byte is dropped without rounding: 0x00FF becomes 0x00, not 0x01.
    const BYTE levels[] = {0x12, 0xAB, 0x00, 0xFF};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(bitmap.GetPixelColor(0, x), RGB(levels[x], levels[x], levels[x])) << x;

    // A colour frame of 16-bit samples the same way.
    ScanFrame colour{ScanFrame::Format::Rgb, 1, 1, 16, 6};
    CLeadBitmap rgb;
    ASSERT_EQ(ScanFrameToBitmap(colour, data.left(6), rgb), ScanStatus::Good);
    EXPECT_EQ(rgb.GetPixelColor(0, 0), RGB(0x12, 0xAB, 0x00));
}

TEST(ScannerTest, BadFramesAreRefusedBeforeAnythingIsMade)
{
    const struct {
        ScanFrame frame;
        qsizetype bytes;
        ScanStatus status;
    } cases[] = {
        {{ScanFrame::Format::Rgb, 100000, 100000, 8, 300000}, 0, ScanStatus::NoMemory},
        {{ScanFrame::Format::Gray, 16384, 16384, 8, 16384}, 0, ScanStatus::NoMemory},
        {{ScanFrame::Format::Gray, 0, 10, 8, 0}, 0, ScanStatus::NoMemory},
        {{ScanFrame::Format::Gray, 10, 10, 8, 10}, 99, ScanStatus::Failed},  // short data
        {{ScanFrame::Format::Gray, 10, 10, 8, 5}, 100, ScanStatus::Failed},  // rows too short
        {{ScanFrame::Format::Rgb, 10, 10, 1, 10}, 100, ScanStatus::Failed},  // 1-bit colour
        {{ScanFrame::Format::Gray, 10, 10, 4, 10}, 100, ScanStatus::Failed}, // odd depth
    };
    for (const auto& c : cases) {
        CLeadBitmap bitmap;
        EXPECT_EQ(ScanFrameToBitmap(c.frame, QByteArray(c.bytes, '\0'), bitmap), c.status) << c.frame.width;
        // A refused frame must leave the caller's bitmap unallocated, whatever the reason for the
        // refusal.
        EXPECT_FALSE(bitmap.IsAllocated());
    }
}

TEST(ScannerTest, SaneTestBackendGivesAPictureOfItsReportedSize)
{
    // SANE unloads its backends at sane_exit; the test backend stays loaded, so that what
    // its reader may leave behind at exit is named (and taken as the library's own) by the
    // leak check instead of coming from an unknown module.
    for (const char* backend :
         {"/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", "/usr/lib/sane/libsane-test.so.1"})
        if (::dlopen(backend, RTLD_NOW | RTLD_NODELETE))
            break;
    // A private configuration that lists only the test backend keeps scanners attached to the
    // machine out of the test. The directory is deleted with this object, so it has to outlive the
    // SANE calls.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(WriteFile(config.filePath(QStringLiteral("dll.conf")), "test\n"));
    CEnvGuard env;
    env.Set("SANE_CONFIG_DIR", QFile::encodeName(config.path()));

    // What the device itself reports.
    SANE_Parameters reported{};
    {
        // This session is closed before the scanner under test is created, because sane_init and
        // sane_exit act on the whole process.
        SANE_Int version = 0;
        ASSERT_EQ(sane_init(&version, nullptr), SANE_STATUS_GOOD);
        SANE_Handle handle = nullptr;
        const SANE_Status opened = sane_open("test:0", &handle);
        if (opened != SANE_STATUS_GOOD) {
            // GTEST_SKIP returns from the test at once, so SANE has to be shut down first.
            sane_exit();
            GTEST_SKIP() << "SANE's test backend is not installed";
        }
        // EXPECT rather than ASSERT, so that the handle is closed and SANE shut down even if this
        // call fails.
        EXPECT_EQ(sane_get_parameters(handle, &reported), SANE_STATUS_GOOD);
        sane_close(handle);
        sane_exit();
    }

    QStringList offered;
    // The callback stands in for the user's choice: it records the offered names and returns the
    // index of the test device. If that is absent, indexOf gives -1, which counts as cancelling.
    auto scanner = CreateSaneScanner([&](const QStringList& names, const QStringList&) {
        offered = names;
        return int(names.indexOf(QStringLiteral("test:0")));
    });
    ASSERT_EQ(scanner->SelectSource(), ScanStatus::Good);
    EXPECT_TRUE(offered.contains(QStringLiteral("test:0")));
    CLeadBitmap bitmap;
    ASSERT_EQ(scanner->Acquire(bitmap), ScanStatus::Good);
    // Compared with what the device reported rather than with fixed numbers, so the test does not
    // depend on the backend's default scan area.
    EXPECT_EQ(bitmap.Width(), reported.pixels_per_line);
    EXPECT_EQ(bitmap.Height(), reported.lines);

    auto cancelled = CreateSaneScanner([](const QStringList&, const QStringList&) { return -1; });
    EXPECT_EQ(cancelled->SelectSource(), ScanStatus::Cancelled);
}

TEST(ScannerTest, NoConfiguredDeviceMeansNoDevice)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // A blank list loads no backend, so no device can be found even on a machine with a scanner
    // attached.
    ASSERT_TRUE(WriteFile(config.filePath(QStringLiteral("dll.conf")), "\n"));
    CEnvGuard env;
    env.Set("SANE_CONFIG_DIR", QFile::encodeName(config.path()));
    // No chooser is supplied, since with no devices there is nothing to choose from.
    auto scanner = CreateSaneScanner({});
    EXPECT_EQ(scanner->SelectSource(), ScanStatus::NoDevice);
    CLeadBitmap bitmap;
    // Acquiring after the failed selection must report the same status instead of trying to open a
    // device.
    EXPECT_EQ(scanner->Acquire(bitmap), ScanStatus::NoDevice);
}
