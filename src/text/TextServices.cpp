#include "text/TextServices.h"

#include "platform/ServiceSlot.h"

namespace text_services {

namespace {

class CHeadlessShell : public ITextShell {
  public:
    void ShowError(const QString&) override {}
    void ShowLinkDescription(const QString&, const QString&, const QString&) override {}
};

CServiceSlot<ITextShell, CHeadlessShell> g_shell;
CServiceSlot<ITextChangeRecorder> g_recorder;
CServiceSlot<IFontDialog> g_fontDialog;
CServiceSlot<IDroppedFont> g_droppedFont;

} // namespace

ITextShell& Shell()
{
    return g_shell.Get();
}
void InstallShell(ITextShell* shell)
{
    g_shell.Install(shell);
}

ITextChangeRecorder* ChangeRecorder()
{
    return g_recorder.Get();
}
void InstallChangeRecorder(ITextChangeRecorder* recorder)
{
    g_recorder.Install(recorder);
}

IFontDialog* FontDialog()
{
    return g_fontDialog.Get();
}
void InstallFontDialog(IFontDialog* dialog)
{
    g_fontDialog.Install(dialog);
}

QString GetDroppedFontSpec(const QMimeData* data)
{
    IDroppedFont* font = g_droppedFont.Get();
    return font && data ? font->GetFontSpec(data) : QString();
}
void InstallDroppedFont(IDroppedFont* font)
{
    g_droppedFont.Install(font);
}

} // namespace text_services
