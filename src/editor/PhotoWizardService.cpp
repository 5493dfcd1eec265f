/*
 * Corrects a picture in place by turning each setting into an offset from its neutral value and
 * passing that to the bitmap. A neutral setting skips its imaging call, and the first step that
 * fails ends the sequence with its status. The default wizard just returns 0.
 */
#include "editor/PhotoWizardService.h"

#include "imaging/LeadBitmap.h"
#include "platform/ServiceSlot.h"

namespace photo_wizard {

namespace {

class CHeadlessPhotoWizard : public IPhotoWizard {
  public:
    int Run(CLeadBitmap&, SPhotoSettings&) override { return 0; }
};

} // namespace

int ApplyBrightnessContrast(CLeadBitmap& bitmap, int brightness, int contrast)
{
    // Centred on 50 and scaled by 10: 70 gives 200, 1 gives -490 and 100 gives 500.
    if (brightness != 50)
        if (const int status = bitmap.ChangeBrightness((brightness - 50) * 10);
            status != CLeadBitmap::kSuccess)
            return status;
    if (contrast != 50)
        return bitmap.ChangeContrast((contrast - 50) * 10);
    return CLeadBitmap::kSuccess;
}

int ApplyHue(CLeadBitmap& bitmap, int hue)
{
    return hue == 90 ? CLeadBitmap::kSuccess : bitmap.ChangeHue(hue - 90);
}

int ApplySharpness(CLeadBitmap& bitmap, int sharpness)
{
    return sharpness == 50 ? CLeadBitmap::kSuccess : bitmap.Sharpen((sharpness - 50) * 20);
}

int ApplyPhotoSettings(CLeadBitmap& bitmap, const SPhotoSettings& settings)
{
    // Each step works on the result of the one before, so after a failure the bitmap keeps the
    // steps already done.
    for (int i = 0; i < settings.equalizations; ++i)
        if (const int status = bitmap.Equalize(); status != CLeadBitmap::kSuccess)
            return status;
    if (const int status = ApplyBrightnessContrast(bitmap, settings.brightness, settings.contrast);
        status != CLeadBitmap::kSuccess)
        return status;
    if (const int status = ApplyHue(bitmap, settings.hue); status != CLeadBitmap::kSuccess)
        return status;
    return ApplySharpness(bitmap, settings.sharpness);
}

IMPLEMENT_SERVICE(PhotoWizard, InstallPhotoWizard, IPhotoWizard, CHeadlessPhotoWizard)

} // namespace photo_wizard
