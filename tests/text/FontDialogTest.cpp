// The Font dialog over a selection's format: what it opens with (nothing chosen for a
// mixed part, sizes 8 to 72, no effects), and that its result holds only what the user
// changed. Its look is grabbed into LATTICA_SAVE_SHOTS, when set (lattica-font-dialog.png).
#include "text/ui/FOFontDialog.h"

#include "support/TestSupport.h"
#include "text/FontCatalog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Gives each test a catalogue of three known faces, so that the dialog's list does not depend on
// the machine. The list must be installed before a test makes its dialog, which SetUp ensures, and
// TearDown puts the system's fonts back even after a failed test.
class FontDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { CFontCatalog::InstallFontList(&m_fonts); }
    void TearDown() override { CFontCatalog::InstallFontList(nullptr); }

    // Two faces at 12 points, neither bold nor italic.
    static CTextFormat MixedFaces()
    {
        CTextFormat format(CTextFormat::kAll);
        // The name given with a mixed state is not kept, so Arial must not turn up as the chosen
        // face.
        format.SetFace(QStringLiteral("Arial"), CTextFormat::kMixed);
        format.SetSize(12, CTextFormat::kKnown);
        format.SetBold(CTextFormat::kOff);
        format.SetItalic(CTextFormat::kOff);
        format.SetUnderline(CTextFormat::kOn);
        return format;
    }

  private:
    std::vector<CFontReport> m_fonts = {{QStringLiteral("Times New Roman"), 0x12},
                                        {QStringLiteral("Arial"), 0x22},
                                        {QStringLiteral("Courier New"), 0x31}};
};

TEST_F(FontDialogTest, AMixedFaceOpensWithNoFaceChosenButTheSizeAndStyle)
{
    CFOFontDialog dialog(MixedFaces());
    // Row -1 is how Qt says that no row is current.
    EXPECT_EQ(dialog.FaceList()->currentRow(), -1);
    EXPECT_EQ(dialog.FaceList()->count(), 3);
    EXPECT_EQ(dialog.SizeBox()->currentText(), QStringLiteral("12"));
    // The rows of the style list follow the order of the dialog's style constants, so a row number
    // can be compared with a constant directly.
    EXPECT_EQ(dialog.StyleList()->currentRow(), CFOFontDialog::kRegular);
    // Sizes 8 to 72, and no effects at all.
    EXPECT_EQ(dialog.SizeBox()->itemText(0), QStringLiteral("8"));
    EXPECT_EQ(dialog.SizeBox()->itemText(dialog.SizeBox()->count() - 1), QStringLiteral("72"));
    EXPECT_TRUE(dialog.findChildren<QCheckBox*>().isEmpty());
    EXPECT_TRUE(dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    // Left alone, nothing changes.
    EXPECT_EQ(dialog.GetResult().GetMask(), 0u);
    if (const QString shots = ShotsFolder(); !shots.isEmpty()) {
        dialog.show();
        EXPECT_TRUE(dialog.grab().save(QDir(shots).filePath(QStringLiteral("lattica-font-dialog.png"))));
    }
}

TEST_F(FontDialogTest, MixedSizeAndStyleOpenWithNothingChosen)
{
    CTextFormat format(CTextFormat::kAll);
    format.SetFace(QStringLiteral("arial"), CTextFormat::kKnown);
    format.SetSize(12, CTextFormat::kMixed);
    // One row of the style list stands for bold and italic together, so a single mixed part is
    // enough to leave the list without a choice, although italic is known to be off.
    format.SetBold(CTextFormat::kMixed);
    format.SetItalic(CTextFormat::kOff);
    CFOFontDialog dialog(format);
    ASSERT_NE(dialog.FaceList()->currentItem(), nullptr);
    // The format says "arial"; the dialog finds the catalogue's entry regardless of case and shows
    // the name as it is spelled there.
    EXPECT_EQ(dialog.FaceList()->currentItem()->text(), QStringLiteral("Arial"));
    EXPECT_EQ(dialog.SizeBox()->currentText(), QString());
    EXPECT_EQ(dialog.StyleList()->currentRow(), -1);
    // An empty size box does not block OK here, because the size was mixed from the start and an
    // untouched box means no change.
    EXPECT_TRUE(dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(dialog.GetResult().GetMask(), 0u);
}

// Each change alone gives a record of that change alone.
TEST_F(FontDialogTest, TheResultHoldsOnlyWhatChanged)
{
    struct SCase {
        const char* what;
        std::function<void(CFOFontDialog&)> change;
        DWORD mask;
    };
    const SCase cases[] = {
        {"size", [](CFOFontDialog& d) { d.SizeBox()->setEditText(QStringLiteral("20")); },
         CTextFormat::kSize},
        {"face",
         [](CFOFontDialog& d) {
             d.FaceList()->setCurrentItem(
                 d.FaceList()->findItems(QStringLiteral("Courier New"), Qt::MatchExactly).value(0));
         },
         CTextFormat::kFace},
        {"style", [](CFOFontDialog& d) { d.StyleList()->setCurrentRow(CFOFontDialog::kBoldItalic); },
         CTextFormat::kBold | CTextFormat::kItalic},
        {"same size again", [](CFOFontDialog& d) { d.SizeBox()->setEditText(QStringLiteral("12")); }, 0},
    };
    for (const SCase& c : cases) {
        // A new dialog for each case keeps one change from adding to the mask of the next.
        CFOFontDialog dialog(MixedFaces());
        c.change(dialog);
        const CTextFormat result = dialog.GetResult();
        // A part counts as changed by comparing it with what the dialog opened with, not by
        // whether it was touched: typing 12 over 12 gives mask 0. Choosing a style row changes
        // bold and italic together, so both bits are expected.
        EXPECT_EQ(result.GetMask(), c.mask) << c.what;
        if (c.mask & CTextFormat::kSize)
            EXPECT_EQ(result.GetSize(), 20);
        if (c.mask & CTextFormat::kFace)
            EXPECT_EQ(result.GetFace(), QStringLiteral("Courier New"));
        if (c.mask & CTextFormat::kBold) {
            EXPECT_EQ(result.GetBold(), CTextFormat::kOn);
            EXPECT_EQ(result.GetItalic(), CTextFormat::kOn);
        }
    }
}

TEST_F(FontDialogTest, OkWaitsForASizeOfTheRange)
{
    CFOFontDialog dialog(MixedFaces());
    QPushButton* ok = dialog.Buttons()->button(QDialogButtonBox::Ok);
    // These are the values just outside each end of the range, and an emptied box. The size was
    // known to be 12 here, so clearing it is not the same as leaving a mixed size alone.
    for (const char* size : {"7", "73", ""}) {
        dialog.SizeBox()->setEditText(QString::fromLatin1(size));
        EXPECT_FALSE(ok->isEnabled()) << size;
    }
    // Both ends belong to the range. The 13 comes last because the check after the loop reads the
    // size that is left in the box.
    for (const char* size : {"8", "72", "13"}) {
        dialog.SizeBox()->setEditText(QString::fromLatin1(size));
        EXPECT_TRUE(ok->isEnabled()) << size;
    }
    EXPECT_EQ(dialog.GetResult().GetSize(), 13);
}

TEST_F(FontDialogTest, TheServiceGivesTheChangesOrNothing)
{
    int size = 30;
    // The function takes the place of showing the dialog: it is handed the finished dialog, edits
    // it as a user would and returns the dialog's result code. It holds size by reference, so the
    // loop below can change the answer, with 0 meaning Cancel.
    CFontDialogService service([&size](CFOFontDialog& d) {
        if (size == 0)
            return int(QDialog::Rejected);
        d.SizeBox()->setEditText(QString::number(size));
        return int(QDialog::Accepted);
    });
    CTextFormat format = MixedFaces();
    ASSERT_TRUE(service.Run(format, nullptr));
    // On success the caller's format is replaced by the changes alone, so its mask shrinks from
    // all parts to the size.
    EXPECT_EQ(format.GetMask(), DWORD(CTextFormat::kSize));
    EXPECT_EQ(format.GetSize(), 30);

    // OK without a change, and Cancel, leave the format as it was.
    for (int answer : {12, 0}) {
        size = answer;
        // The successful run above cut the format down to its size, so it is built anew for each
        // answer.
        format = MixedFaces();
        // Answer 12 is the size the dialog opened with, so OK brings no change; answer 0 cancels.
        // Both return false.
        EXPECT_FALSE(service.Run(format, nullptr)) << answer;
        EXPECT_EQ(format.GetMask(), DWORD(CTextFormat::kAll));
        EXPECT_EQ(format.GetFaceState(), CTextFormat::kMixed);
    }
}

} // namespace
