// The page wizard as the page view sees it: a page template dropped on a page starts it.
// The galleries install the wizard; headless there is none and a dropped template does
// nothing.
#pragma once

class CTransferData;

namespace page_wizard_service {

class IPageWizardRunner {
  public:
    virtual ~IPageWizardRunner() = default;
    // 1 when the template became a new page of the site, else 0.
    virtual int RunPageWizard(CTransferData& item) = 0;
};

// Not owned; nullptr restores the headless default.
void InstallRunner(IPageWizardRunner* runner);
// 0 for no item or without a wizard.
int RunPageWizard(CTransferData* item);

} // namespace page_wizard_service
