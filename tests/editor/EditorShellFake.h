// The editor's shell for tests: answers set beforehand, messages and questions counted.
#pragma once

#include "editor/EditorShell.h"

#include <QStringList>

// Answers the editor's questions from fields a test fills in beforehand, so no dialog opens, and
// keeps what was reported or asked.
class CFakeEditorShell : public IEditorShell {
  public:
    void ReportError(const QString& message) override { errors << message; }
    QString GetSaveFileName(const QString&, const QString&) override { return savePath; }
    bool AskFitOnOneSheet(bool current) override
    {
        ++questions;
        // Keeps the value the editor proposed, so a test can check it separately from the answer.
        offered = current;
        return answer;
    }
    bool ChooseColor(COLORREF& chosen) override
    {
        // Counted before the answer, so a refused choice counts too; chosen is then left
        // untouched.
        ++colorsAsked;
        if (!colorChosen)
            return false;
        chosen = color;
        return true;
    }
    QStringList errors;
    QString savePath;
    int questions = 0;
    bool offered = false;
    bool answer = true;
    bool colorChosen = false;
    COLORREF color = 0;
    int colorsAsked = 0;
};
