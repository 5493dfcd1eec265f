#include "objects/LinkServices.h"

#include "platform/ServiceSlot.h"

namespace link_services {
namespace {

// Headless: there is nobody to ask, so a new anchor is never made.
class CNoAnchorDialog : public IAnchorDialog {
  public:
    bool RunAddAnchor(QString&, QString&) override { return false; }
};

// Without a Links gallery nothing happens.
class CSilentNotifier : public ILinkNotifier {
  public:
    void NotifyLinkChange(const QString&, const QString&, const QString&, const QString&) override {}
};

CServiceSlot<IAnchorDialog, CNoAnchorDialog> g_dialog;
CServiceSlot<ILinkNotifier, CSilentNotifier> g_notifier;

} // namespace

IAnchorDialog& AnchorDialog()
{
    return g_dialog.Get();
}
void InstallAnchorDialog(IAnchorDialog* dialog)
{
    g_dialog.Install(dialog);
}

ILinkNotifier& Notifier()
{
    return g_notifier.Get();
}
void InstallNotifier(ILinkNotifier* notifier)
{
    g_notifier.Install(notifier);
}

} // namespace link_services
