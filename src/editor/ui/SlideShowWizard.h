// The slide-show wizard: the object property sheet in wizard mode with two pages, the
// options (how the slides change and the applet's background colour) and the pictures
// (an Attached Files page). The caller builds the slide show from the answer.
#pragma once

#include "documents/SpecialItemServices.h"
#include "platform/ColorRef.h"

#include <QStringList>
#include <functional>
#include <optional>

class CFolioDoc;
class CObjectPropertySheet;
class QWidget;

struct SSlideShowChoice {
    // 0 every ten seconds, 1 with Next and Previous buttons, 2 by clicking on the slides.
    int mode = 0;
    COLORREF color = 0xFFFFFF;
    // In list order, each in the portable "$" form where it lies in the program folder.
    QStringList files;
};

// Runs the wizard for the page; nullopt when it was cancelled or finished without a
// picture list. runner stands in for the modal loop (tests drive the sheet).
std::optional<SSlideShowChoice>
RunSlideShowWizard(CFolioDoc& page, QWidget* parent,
                   const std::function<void(CObjectPropertySheet&)>& runner = {});

// The wizard as the special items see it, over the application's active window.
class CSlideShowWizardService final : public special_items::ISlideShowWizard {
  public:
    bool RunSlideShowWizard(CFolioDoc& page, special_items::SSlideShowAnswers& answers) override;
};
