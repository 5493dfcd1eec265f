// The photo wizard as the page editor sees it: PHOTO hands it a picture, and the gallery's
// dialog corrects it in five steps. Headless there is no wizard and nothing changes.
#pragma once

class CLeadBitmap;

namespace photo_wizard {

// What made a corrected picture: histogram equalisations, then brightness and contrast
// (1..100, 50 leaves it), hue (0..180, 90 leaves it) and sharpness (0..100, 50 leaves it).
struct SPhotoSettings {
    int equalizations = 0;
    int brightness = 50;
    int contrast = 50;
    int hue = 90;
    int sharpness = 50;
    bool operator==(const SPhotoSettings&) const = default;
};

// The brightness and contrast step of a fresh input copy.
int ApplyBrightnessContrast(CLeadBitmap& bitmap, int brightness, int contrast);
// The hue step: rotated by hue - 90 degrees unless hue is 90.
int ApplyHue(CLeadBitmap& bitmap, int hue);
// The sharpness step: sharpened by (sharpness - 50) x 20 unless sharpness is 50.
int ApplySharpness(CLeadBitmap& bitmap, int sharpness);
// Every step of the settings in the wizard's order; the imaging result.
int ApplyPhotoSettings(CLeadBitmap& bitmap, const SPhotoSettings& settings);

class IPhotoWizard {
  public:
    virtual ~IPhotoWizard() = default;
    // 1 when the user finished (picture corrected, settings say how), 0 when cancelled
    // (picture untouched).
    virtual int Run(CLeadBitmap& picture, SPhotoSettings& settings) = 0;
};

IPhotoWizard& PhotoWizard();
// Not owned; nullptr restores the headless default (which changes nothing and gives 0).
void InstallPhotoWizard(IPhotoWizard* wizard);

} // namespace photo_wizard
