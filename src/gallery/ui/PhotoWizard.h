// The photo wizard: five steps that correct a photograph (introduction, automatic
// correction, brightness and contrast, hue, sharpness). Each step works on its own copies
// and shows its result as it goes; Finish hands back the last step's picture and the
// settings that made it, so the same correction can be replayed on other pictures (the
// other frames of an animation).
//
// Each step takes its input once, when it is first shown, from the step before; a later
// change on an earlier step does not reach a step already shown.
#pragma once

#include "editor/PhotoWizardService.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class CLeadBitmap;
class QPushButton;
class QSlider;
class QStackedWidget;
class QLabel;

// Paints a picture fitted into the control, centred, keeping its proportions.
class CPhotoPreview : public QWidget {
    Q_OBJECT
  public:
    explicit CPhotoPreview(QWidget* parent = nullptr);
    void SetPicture(const CLeadBitmap* picture);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const CLeadBitmap* m_picture = nullptr; // not owned
};

class CPhotoWizard : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kPageCount = 5;

    CPhotoWizard(const CLeadBitmap& picture, QWidget* parent = nullptr);
    ~CPhotoWizard() override;

    // Runs the wizard modally. 1 after Finish (picture holds the corrected image, settings,
    // when given, what made it), else 0 with the picture untouched; 0 at once for no picture.
    static int Run(QWidget* parent, CLeadBitmap* picture, photo_wizard::SPhotoSettings* settings = nullptr);
    // The end of a run that closed: after Finish the picture is replaced by the result and
    // 1 given, else 0 and nothing changes.
    int Conclude(CLeadBitmap& picture, photo_wizard::SPhotoSettings* settings) const;

    int CurrentPage() const { return m_nPage; }
    void Next();
    void Back();
    // Finish and Cancel close the dialog as their buttons do.
    void Finish();

    const CLeadBitmap& Result() const;
    const photo_wizard::SPhotoSettings& ResultSettings() const;
    // The picture a page shows (page 0 its copy, the others their working picture); null
    // before the page was first shown.
    const CLeadBitmap* Shown(int page) const;

    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }
    QPushButton* TryButton() const { return m_try; }
    QPushButton* UndoButton() const { return m_undo; }
    QSlider* BrightnessSlider() const { return m_brightness; }
    QSlider* ContrastSlider() const { return m_contrast; }
    QSlider* HueSlider() const { return m_hue; }
    QSlider* SharpnessSlider() const { return m_sharpness; }
    CPhotoPreview* Preview(int page) const { return m_steps[static_cast<size_t>(page)].preview; }

  private:
    struct SStep {
        std::unique_ptr<CLeadBitmap> input;
        std::unique_ptr<CLeadBitmap> working;
        photo_wizard::SPhotoSettings inputSettings;
        photo_wizard::SPhotoSettings workingSettings;
        CPhotoPreview* preview = nullptr;
    };

    void ShowPage(int page);
    // The working picture of the current step made again from its input by change.
    void Remake(const std::function<void(CLeadBitmap&, photo_wizard::SPhotoSettings&)>& change);

    std::array<SStep, kPageCount> m_steps;
    int m_nPage = 0;
    QStackedWidget* m_stack;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_try = nullptr;
    QPushButton* m_undo = nullptr;
    QSlider* m_brightness = nullptr;
    QSlider* m_contrast = nullptr;
    QSlider* m_hue = nullptr;
    QSlider* m_sharpness = nullptr;
};

// The wizard for PHOTO, installed by the program.
class CPhotoWizardService : public photo_wizard::IPhotoWizard {
  public:
    explicit CPhotoWizardService(QWidget* parent) : m_parent(parent) {}
    int Run(CLeadBitmap& picture, photo_wizard::SPhotoSettings& settings) override
    {
        return CPhotoWizard::Run(m_parent, &picture, &settings);
    }

  private:
    QWidget* m_parent;
};
