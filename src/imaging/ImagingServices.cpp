/*
 * Supplies the default notice service, which hands each text to a logging category at info level.
 */
#include "imaging/ImagingServices.h"

#include "platform/ServiceSlot.h"

#include <QLoggingCategory>

// At this default level info messages stay off until a logging rule enables them.
Q_LOGGING_CATEGORY(lcImagingNotices, "lattica.imaging.notices", QtWarningMsg)

namespace services {
namespace {

class CLoggedNotices : public IImagingNotices {
  public:
    void ShowInformation(const QString& text) const override { qCInfo(lcImagingNotices).noquote() << text; }
};

} // namespace

IMPLEMENT_SERVICE(ImagingNotices, InstallImagingNotices, const IImagingNotices, const CLoggedNotices)

} // namespace services
