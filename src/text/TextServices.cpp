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

} // namespace text_services
