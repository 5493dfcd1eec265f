#include "editor/PageWizardService.h"

namespace page_wizard_service {
namespace {

IPageWizardRunner* g_runner = nullptr;

} // namespace

void InstallRunner(IPageWizardRunner* runner)
{
    g_runner = runner;
}

int RunPageWizard(CTransferData* item)
{
    return item && g_runner ? g_runner->RunPageWizard(*item) : 0;
}

} // namespace page_wizard_service
