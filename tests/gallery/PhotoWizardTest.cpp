// The photo wizard driven step by step without its own loop: each step's result against
// the imaging calls it stands for, the order in which steps take their input, and Finish
// and Cancel through the PHOTO effect.
#include "gallery/ui/PhotoWizard.h"
#include "documents/FolioDoc.h"
#include "editor/PhotoWizardService.h"
#include "editor/SpecialEffects.h"
#include "editor/TransferData.h"
#include "editor/UndoManager.h"
#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Each channel depends on position, so a shifted or altered pixel shows up in a comparison. Pixel
// (0, 0) is (40, 30, 0). At 300 wide, red runs past 255 and qRgb keeps its low eight bits, so it
// wraps round.
std::unique_ptr<CLeadBitmap> MakePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + x * 2, 30 + y * 3, (x * y) % 200));
    auto bitmap = std::make_unique<CLeadBitmap>();
    bitmap->FromImage(image, 24);
    return bitmap;
}

// QImage's == also compares formats, so both sides are brought to RGB32 first, where the unused
// alpha byte does not count.
QImage Pixels(const CLeadBitmap& bitmap)
{
    return bitmap.Image().convertToFormat(QImage::Format_RGB32);
}

// Moves one page at a time through Next() and Back(), so every step on the way takes its input as
// it would for a user. The page must be one the wizard has, or the loop does not end.
void GoTo(CPhotoWizard& wizard, int page)
{
    while (wizard.CurrentPage() < page)
        wizard.Next();
    while (wizard.CurrentPage() > page)
        wizard.Back();
}

// A wizard driven by a script instead of the user, without a loop of its own.
class CScriptedWizard : public photo_wizard::IPhotoWizard {
  public:
    // Must be set before Run(), since calling an empty std::function throws. It has to close the
    // wizard itself, by Finish or reject().
    std::function<void(CPhotoWizard&)> script;
    // Counts direct calls from a test as well as those made through the installed wizard.
    int runs = 0;
    int Run(CLeadBitmap& picture, photo_wizard::SPhotoSettings& settings) override
    {
        ++runs;
        CPhotoWizard wizard(picture);
        // Shown before the script runs; otherwise the check that the window is hidden afterwards
        // would prove nothing.
        wizard.show();
        script(wizard);
        EXPECT_FALSE(wizard.isVisible()) << "the script closes the wizard";
        // The result reaches the picture here, after the wizard has closed: the tests expect 1 for
        // Finish and 0, with the picture unchanged, for Cancel.
        return wizard.Conclude(picture, &settings);
    }
};

} // namespace

TEST(PhotoWizard, EachStepMatchesTheImagingCallsItStandsFor)
{
    const auto owned = MakePicture(64, 48);
    const CLeadBitmap& picture = *owned;
    CPhotoWizard wizard(picture);
    // This wizard is not shown, so isVisible() would be false for every child; isVisibleTo() tells
    // whether the button would appear if the wizard did.
    EXPECT_FALSE(wizard.BackButton()->isVisibleTo(&wizard));
    EXPECT_FALSE(wizard.FinishButton()->isVisibleTo(&wizard));

    // Two tries equalise twice; Undo goes back to the input.
    GoTo(wizard, 1);
    wizard.TryButton()->click();
    wizard.TryButton()->click();
    CLeadBitmap twice;
    twice.Copy(picture);
    twice.Equalize();
    twice.Equalize();
    EXPECT_EQ(Pixels(*wizard.Shown(1)), Pixels(twice));
    // One Undo drops both tries at once rather than the last one.
    wizard.UndoButton()->click();
    EXPECT_EQ(Pixels(*wizard.Shown(1)), Pixels(picture));

    // Contrast at 100 with brightness at 50: a contrast change of 500 alone.
    GoTo(wizard, 2);
    wizard.ContrastSlider()->setValue(100);
    if (qEnvironmentVariableIsSet("LATTICA_SHOT_DIR"))
        wizard.grab().save(qEnvironmentVariable("LATTICA_SHOT_DIR") +
                           QStringLiteral("/photo-wizard-contrast.png"));
    CLeadBitmap contrast;
    contrast.Copy(picture);
    contrast.ChangeContrast(500);
    EXPECT_EQ(Pixels(*wizard.Shown(2)), Pixels(contrast));

    // Hue to 135 and back to 90 shows the input again.
    GoTo(wizard, 3);
    const QImage hueInput = Pixels(*wizard.Shown(3));
    // The picture has to differ at 135 first; without that, the match at 90 would also pass with a
    // slider that does nothing.
    wizard.HueSlider()->setValue(135);
    EXPECT_NE(Pixels(*wizard.Shown(3)), hueInput);
    wizard.HueSlider()->setValue(90);
    EXPECT_EQ(Pixels(*wizard.Shown(3)), hueInput);
    EXPECT_EQ(hueInput, Pixels(contrast));

    // Back on the brightness step, a change does not reach the hue step already shown.
    GoTo(wizard, 2);
    wizard.BrightnessSlider()->setValue(80);
    GoTo(wizard, 3);
    // The hue step keeps the input it took on its first showing, so going back and forth does not
    // pass the brightness of 80 on.
    EXPECT_EQ(Pixels(*wizard.Shown(3)), hueInput);

    GoTo(wizard, 4);
    EXPECT_TRUE(wizard.FinishButton()->isVisibleTo(&wizard));
    EXPECT_FALSE(wizard.NextButton()->isVisibleTo(&wizard));
    wizard.SharpnessSlider()->setValue(50);
    // Neither the late brightness of 80 nor the sharpness of 50 shows in the result, which is
    // still the contrast change alone.
    EXPECT_EQ(Pixels(wizard.Result()), Pixels(contrast));
    photo_wizard::SPhotoSettings expected;
    expected.contrast = 100;
    // The settings follow the picture, not the sliders: the brightness slider stands at 80, yet
    // only contrast differs from the defaults.
    EXPECT_EQ(wizard.ResultSettings(), expected) << "the settings that made the result";
}

TEST(PhotoWizard, TheEffectFinishesOrCancelsThroughTheWizardAndKeepsTransparency)
{
    CScriptedWizard fake;
    photo_wizard::InstallPhotoWizard(&fake);
    // Takes the pointer to the local fake out again on every way out of the test. It is declared
    // after the fake, so it is destroyed first and no pointer to a dead object stays installed.
    struct Restore {
        ~Restore() { photo_wizard::InstallPhotoWizard(nullptr); }
    } restore;

    const auto owned = MakePicture(64, 48);
    CLeadBitmap& picture = *owned;
    const QImage before = Pixels(picture);
    // Untouched Finish: the same picture.
    fake.script = [](CPhotoWizard& w) {
        GoTo(w, 4);
        w.FinishButton()->click();
    };
    photo_wizard::SPhotoSettings untouched;
    EXPECT_EQ(fake.Run(picture, untouched), 1);
    EXPECT_EQ(Pixels(picture), before);
    EXPECT_EQ(untouched, photo_wizard::SPhotoSettings());
    EXPECT_EQ(special_effects::ApplyEffectToBitmap(picture, QStringLiteral("photo"), QString()),
              CLeadBitmap::kSuccess);
    // The first run was the direct call above, the second came through the effect, so the effect
    // did open the installed wizard.
    EXPECT_EQ(fake.runs, 2);
    EXPECT_EQ(Pixels(picture), before);

    // Cancel: unchanged.
    fake.script = [](CPhotoWizard& w) {
        GoTo(w, 2);
        w.BrightnessSlider()->setValue(90);
        w.reject();
    };
    EXPECT_EQ(CPhotoWizard::Run(nullptr, nullptr), 0);
    photo_wizard::SPhotoSettings settings;
    EXPECT_EQ(fake.Run(picture, settings), 0);
    EXPECT_EQ(Pixels(picture), before);

    // A change on a see-through picture keeps it see-through.
    picture.SetTransparent(true);
    // The colour of pixel (0, 0), so the transparent colour does occur in the picture.
    picture.SetTransparentColor(RGB(40, 30, 0));
    fake.script = [](CPhotoWizard& w) {
        GoTo(w, 2);
        w.BrightnessSlider()->setValue(70);
        GoTo(w, 4);
        w.FinishButton()->click();
    };
    special_effects::ApplyEffectToBitmap(picture, QStringLiteral("PHOTO"), QString());
    EXPECT_NE(Pixels(picture), before);
    EXPECT_TRUE(picture.IsTransparent());
    // A fresh opaque picture given the same settings without a wizard must come out with the same
    // colours.
    const auto replayedOwned = MakePicture(64, 48);
    CLeadBitmap& replayed = *replayedOwned;
    photo_wizard::SPhotoSettings brighter;
    brighter.brightness = 70;
    photo_wizard::ApplyPhotoSettings(replayed, brighter);
    EXPECT_EQ(Pixels(picture), Pixels(replayed));
}

TEST(PhotoWizard, APictureWiderThanItsControlPaintsOnlyInsideIt)
{
    const auto picture = MakePicture(300, 100);
    CPhotoWizard wizard(*picture);
    wizard.show();
    CPhotoPreview* preview = wizard.Preview(0);
    // 300 x 100 scales by the smaller of 200/300 and 150/100, giving a height of 67. That leaves
    // about 41 rows free above and below, so rows 10 and 140 lie outside the picture and row 75
    // inside.
    preview->resize(200, 150);
    QImage shot(preview->size(), QImage::Format_RGB32);
    shot.fill(Qt::magenta);
    {
        QPainter painter(&shot);
        // DrawChildren without DrawWindowBackground keeps the widget's background from being
        // filled in, so magenta survives wherever the control itself paints nothing.
        preview->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // 300 x 100 fitted into 200 x 150: 200 x 67, centred down.
    EXPECT_EQ(shot.pixel(100, 10), QColor(Qt::magenta).rgb()) << "nothing above the picture";
    EXPECT_EQ(shot.pixel(100, 140), QColor(Qt::magenta).rgb()) << "nothing below it";
    EXPECT_NE(shot.pixel(100, 75), QColor(Qt::magenta).rgb());
    if (qEnvironmentVariableIsSet("LATTICA_SHOT_DIR"))
        wizard.grab().save(qEnvironmentVariable("LATTICA_SHOT_DIR") + QStringLiteral("/photo-wizard.png"));
}

TEST(PhotoWizard, AnAnimationRunsOneWizardAndEveryFrameIsCorrectedInOneStep)
{
    CScriptedWizard fake;
    photo_wizard::InstallPhotoWizard(&fake);
    struct Restore {
        ~Restore() { photo_wizard::InstallPhotoWizard(nullptr); }
    } restore;
    fake.script = [](CPhotoWizard& w) {
        GoTo(w, 2);
        w.BrightnessSlider()->setValue(70);
        GoTo(w, 4);
        w.FinishButton()->click();
    };

    CUndoManager::InstallAsPageHistory();
    CFolioDoc page;
    page.SetAutoResize(false);
    page.SetPageSize(400, 300);
    CLeadBitmapList list;
    std::vector<QImage> originals;
    for (const QRgb colour : {qRgb(200, 40, 40), qRgb(40, 160, 40), qRgb(40, 40, 120)}) {
        QImage image(40, 24, QImage::Format_RGB32);
        image.fill(colour);
        image.setPixel(3, 3, qRgb(10, 10, 10));
        CLeadBitmap frame;
        ASSERT_EQ(frame.FromImage(image, 24), CLeadBitmap::kSuccess);
        frame.SetDelay(10);
        ASSERT_EQ(list.InsertItem(frame), CLeadBitmap::kSuccess);
        originals.push_back(Pixels(frame));
    }
    // The rectangle is 40 x 24, the size of the frames, and the point (20, 20) used for the effect
    // lies inside it.
    auto owned = std::make_unique<CAnimationObject>(CRect(10, 10, 50, 34));
    ASSERT_TRUE(owned->SetFramesFromList(&list));
    // The page takes ownership below; this plain pointer stays good as long as the page keeps the
    // object.
    CAnimationObject* animation = owned.get();
    page.AddObject(std::move(owned));
    ASSERT_EQ(animation->GetFrameCount(), 3);

    CEffectTransferData item(QStringLiteral("PHOTO"), QString());
    ASSERT_TRUE(special_effects::ApplySpecialEffect(item, page, CPoint(20, 20)));
    EXPECT_EQ(fake.runs, 1) << "one wizard for the whole animation";
    photo_wizard::SPhotoSettings brighter;
    brighter.brightness = 70;
    for (int i = 0; i < 3; ++i) {
        CLeadBitmap expected;
        ASSERT_EQ(expected.FromImage(originals[static_cast<size_t>(i)], 24), CLeadBitmap::kSuccess);
        // Each frame is corrected from its own original, so a frame built from a neighbour's
        // pixels would fail.
        photo_wizard::ApplyPhotoSettings(expected, brighter);
        const std::unique_ptr<CLeadBitmap> frame = animation->GetFrame(i)->GetImage();
        EXPECT_EQ(Pixels(*frame), Pixels(expected)) << "frame " << i;
        EXPECT_EQ(animation->GetFrame(i)->GetDelay(), 10u) << "frame " << i;
    }
    CUndoManager* history = CUndoManager::Of(page);
    ASSERT_NE(history, nullptr);
    // Three frames changed but one entry was recorded, so a single Undo has to bring all of them
    // back.
    EXPECT_EQ(history->GetCount(), 1);
    EXPECT_EQ(history->GetUndoName(), "Special Effect");
    history->Undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pixels(*animation->GetFrame(i)->GetImage()), originals[static_cast<size_t>(i)])
            << "frame " << i;

    // Cancelled: nothing recorded, nothing changed.
    fake.script = [](CPhotoWizard& w) { w.reject(); };
    EXPECT_FALSE(special_effects::ApplySpecialEffect(item, page, CPoint(20, 20)));
    // The count rises to 2, so the refusal came from the cancelled wizard and not from the effect
    // failing to open one.
    EXPECT_EQ(fake.runs, 2);
    EXPECT_EQ(Pixels(*animation->GetFrame(0)->GetImage()), originals[0]);
}
