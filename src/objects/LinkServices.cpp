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

} // namespace

IMPLEMENT_SERVICE(AnchorDialog, InstallAnchorDialog, IAnchorDialog, CNoAnchorDialog)
IMPLEMENT_SERVICE(Notifier, InstallNotifier, ILinkNotifier, CSilentNotifier)

} // namespace link_services
