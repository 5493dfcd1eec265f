/*
 * Hands a template item to the installed wizard runner and gives its result, or 0 when either is
 * missing.
 */
#include "editor/PageWizardService.h"

#include "platform/ServiceSlot.h"

namespace page_wizard_service {
namespace {

CServiceSlot<IPageWizardRunner> g_runner;

} // namespace

IMPLEMENT_SERVICE_INSTALLER(g_runner, InstallRunner)

int RunPageWizard(CTransferData* item)
{
    IPageWizardRunner* runner = g_runner.Get();
    return item && runner ? runner->RunPageWizard(*item) : 0;
}

} // namespace page_wizard_service
