#include "objects/LinkServices.h"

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

CNoAnchorDialog g_defaultDialog;
CSilentNotifier g_defaultNotifier;
IAnchorDialog* g_dialog = nullptr;
ILinkNotifier* g_notifier = nullptr;

} // namespace

IAnchorDialog& AnchorDialog()
{
    return g_dialog ? *g_dialog : g_defaultDialog;
}
void InstallAnchorDialog(IAnchorDialog* dialog)
{
    g_dialog = dialog;
}

ILinkNotifier& Notifier()
{
    return g_notifier ? *g_notifier : g_defaultNotifier;
}
void InstallNotifier(ILinkNotifier* notifier)
{
    g_notifier = notifier;
}

} // namespace link_services
