// What placing a special gallery item asks of the user: the slide-show wizard, the
// e-mail address, the text of a server fragment, the texts and colours of a text
// effect, and the error messages of the slide show's picture test.
//
// The user interface installs the dialogs at start-up and the slide-show wizard (the
// object property sheet in wizard mode) beside them. Without them the defaults work
// headless: every dialog is cancelled, so nothing is placed, and no message is shown.
#pragma once

#include "platform/ColorRef.h"

#include <QString>
#include <QStringList>

class CFolioDoc;

namespace special_items {

// How the slides of a slide show change.
enum SlideMode : int {
    kSlidesAutomatic = 0, // every ten seconds
    kSlidesButtons = 1,   // Next and Previous buttons
    kSlidesClick = 2,     // a click on the slide
};

// What the slide-show wizard answers on Finish.
struct SSlideShowAnswers {
    int mode = kSlidesAutomatic;
    COLORREF background = 0xFFFFFF;
    // The chosen pictures in the user's order.
    QStringList files;
};

// The five text effects.
enum class CoolTextKind { Scroll, Tracker, TrackFade, Coalesce, CoalesceMulti };

// What a text-effect dialog answers on OK. The caller fills the starting colours.
struct SCoolTextAnswers {
    QString text; // the lines as typed, separated by line breaks
    COLORREF background = 0xFFFFFF;
    COLORREF textColor = 0x000000;
    COLORREF highlight = 0x7F7F7F; // tracker only
};

// The two-page wizard of the slide show: options (mode and colour), then the attached
// files. True on Finish with a changed file list; false on Cancel or a Finish that
// changed nothing. The answers come in with the starting colour.
class ISlideShowWizard {
  public:
    virtual ~ISlideShowWizard() = default;
    virtual bool RunSlideShowWizard(CFolioDoc& page, SSlideShowAnswers& answers) = 0;
};

class ISpecialItemDialogs {
  public:
    virtual ~ISpecialItemDialogs() = default;
    // The e-mail address; false on Cancel.
    virtual bool AskEmailAddress(QString& address) = 0;
    // A server fragment's prompt under its caption; the user's text; false on Cancel.
    virtual bool AskPromptText(const QString& caption, const QString& prompt, QString& userText) = 0;
    // A text-effect dialog; false on Cancel.
    virtual bool AskCoolText(CoolTextKind kind, SCoolTextAnswers& answers) = 0;
    // The error dialog.
    virtual void ShowError(const QString& message) = 0;
};

ISlideShowWizard& SlideShowWizard();
// Not owned; nullptr restores the default.
void InstallSlideShowWizard(ISlideShowWizard* wizard);

ISpecialItemDialogs& Dialogs();
// Not owned; nullptr restores the default.
void InstallDialogs(ISpecialItemDialogs* dialogs);

} // namespace special_items
