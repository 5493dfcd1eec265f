#include "text/TextServices.h"

namespace text_services {

namespace {

class CHeadlessShell : public ITextShell {
  public:
    void ShowError(const QString&) override {}
    void ShowLinkDescription(const QString&, const QString&, const QString&) override {}
};

CHeadlessShell g_headless;
ITextShell* g_shell = &g_headless;

} // namespace

ITextShell& Shell()
{
    return *g_shell;
}

void InstallShell(ITextShell* shell)
{
    g_shell = shell ? shell : &g_headless;
}

namespace {
ITextChangeRecorder* g_recorder = nullptr;
IFontDialog* g_fontDialog = nullptr;
} // namespace

ITextChangeRecorder* ChangeRecorder()
{
    return g_recorder;
}

void InstallChangeRecorder(ITextChangeRecorder* recorder)
{
    g_recorder = recorder;
}

IFontDialog* FontDialog()
{
    return g_fontDialog;
}

void InstallFontDialog(IFontDialog* dialog)
{
    g_fontDialog = dialog;
}

namespace {
IDroppedFont* g_droppedFont = nullptr;
} // namespace

QString GetDroppedFontSpec(const QMimeData* data)
{
    return g_droppedFont && data ? g_droppedFont->GetFontSpec(data) : QString();
}

void InstallDroppedFont(IDroppedFont* font)
{
    g_droppedFont = font;
}

} // namespace text_services
