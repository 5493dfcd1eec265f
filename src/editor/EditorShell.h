// What the page editor asks of the program's shell: a message for the user, a file name to
// save to, and the printing question. The shell installs its dialogs; headless, no
// question is asked (the current choice stands), no file is chosen and messages are
// dropped.
#pragma once

#include "platform/ColorRef.h"

#include <QString>
#include <QStringList>

class IEditorShell {
  public:
    virtual ~IEditorShell() = default;
    // An error for the user.
    virtual void ReportError(const QString& message) = 0;
    // A path to save to, or an empty string when the user cancelled. filter as for a file
    // dialog ("Bitmap File (*.bmp)"), the default extension without the dot.
    virtual QString GetSaveFileName(const QString& filter, const QString& defaultExtension) = 0;
    // Printing Options: true to scale the page to one sheet, false for actual size; the
    // current choice is offered.
    virtual bool AskFitOnOneSheet(bool current) = 0;
    // A colour from the colour dialog; false when the user cancelled.
    virtual bool ChooseColor(COLORREF& color) = 0;

    // The object property commands and sheets. Headless: no file is chosen, every
    // question is answered No (or Cancel) and the status text goes nowhere.
    // An existing file to open, or an empty string; filter as the string table writes
    // it ("Wave Files (*.wav)|*.wav|...").
    virtual QString GetOpenFileName(const QString& filter, const QString& initialName);
    // Several existing files to open; none when the user cancelled.
    virtual QStringList GetOpenFileNames(const QString& filter);
    // A question with OK and Cancel (true for OK) or with Yes and No (true for Yes).
    virtual bool AskOkCancel(const QString& text);
    virtual bool AskYesNo(const QString& text);
    // The hint in the status bar's first pane.
    virtual void SetStatusPrompt(const QString& text);
};

namespace services {
IEditorShell& EditorShell();
// nullptr restores the headless default.
void InstallEditorShell(IEditorShell* shell);
} // namespace services
