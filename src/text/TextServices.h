// What text objects ask of the user interface: the program's error dialog and the Link
// Description dialog. Headless, both show nothing; the application installs real ones.
#pragma once

#include "platform/Types.h"

#include <QString>
#include <memory>

class CObject;
class CTextObject;
class QMimeData;
class QWidget;
struct CTextSnapshot;
class CTextFormat;

namespace text_services {

class ITextShell {
  public:
    virtual ~ITextShell() = default;
    virtual void ShowError(const QString& text) = 0;
    // The Link Description dialog over the main window with its three texts.
    virtual void ShowLinkDescription(const QString& first, const QString& second, const QString& third) = 0;
};

ITextShell& Shell();
// Not owned; nullptr restores the headless default.
void InstallShell(ITextShell* shell);

// Where the records of edits inside a text object go: the page editor turns each into an
// undo step of the object's page (into the group when one is given). Headless, nothing
// is recorded.
class ITextChangeRecorder {
  public:
    virtual ~ITextChangeRecorder() = default;
    // The edit has already happened; wasEditing says that the text was being edited in
    // place when the record closed, so that undoing it resumes editing.
    virtual void RecordTextChange(CTextObject& object, const QString& name,
                                  std::unique_ptr<CTextSnapshot> before, std::unique_ptr<CTextSnapshot> after,
                                  bool wasEditing, CObject* group) = 0;
};

ITextChangeRecorder* ChangeRecorder();
void InstallChangeRecorder(ITextChangeRecorder* recorder);

// The Font dialog over a text format: every part in the mask, filled from the selection;
// true on OK with the dialog's choice in the format. Headless, it is cancelled.
class IFontDialog {
  public:
    virtual ~IFontDialog() = default;
    virtual bool Run(CTextFormat& format, QWidget* parent) = 0;
};

IFontDialog* FontDialog();
void InstallFontDialog(IFontDialog* dialog);

// The font a dragged item carries (the galleries' font items): its font spec, else an
// empty string. The galleries install it; headless no item carries a font.
class IDroppedFont {
  public:
    virtual ~IDroppedFont() = default;
    virtual QString GetFontSpec(const QMimeData* data) = 0;
};

// The installed service's answer; empty without one.
QString GetDroppedFontSpec(const QMimeData* data);
void InstallDroppedFont(IDroppedFont* font);

} // namespace text_services
