/*
 * Supplies the answers given when no dialogs are installed: empty file names, a refusal to every
 * question and silence for messages. Optional calls get theirs from the base class, the pure
 * virtual ones from a headless class the service slot falls back on.
 */
#include "editor/EditorShell.h"

#include "platform/ServiceSlot.h"

QString IEditorShell::GetOpenFileName(const QString&, const QString&)
{
    return {};
}

QStringList IEditorShell::GetOpenFileNames(const QString&)
{
    return {};
}

bool IEditorShell::AskOkCancel(const QString&)
{
    return false;
}

bool IEditorShell::AskYesNo(const QString&)
{
    return false;
}

void IEditorShell::SetStatusPrompt(const QString&) {}

namespace {

class CHeadlessEditorShell : public IEditorShell {
  public:
    void ReportError(const QString&) override {}
    QString GetSaveFileName(const QString&, const QString&) override { return {}; }
    bool AskFitOnOneSheet(bool current) override { return current; }
    bool ChooseColor(COLORREF&) override { return false; }
};

} // namespace

namespace services {
IMPLEMENT_SERVICE(EditorShell, InstallEditorShell, IEditorShell, CHeadlessEditorShell)
} // namespace services
