#include "imaging/ImagingServices.h"

#include "platform/ServiceSlot.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImagingNotices, "lattica.imaging.notices", QtWarningMsg)

namespace services {
namespace {

class CLoggedNotices : public IImagingNotices {
  public:
    void ShowInformation(const QString& text) const override { qCInfo(lcImagingNotices).noquote() << text; }
};

CServiceSlot<const IImagingNotices, const CLoggedNotices> g_notices;

} // namespace

const IImagingNotices& ImagingNotices()
{
    return g_notices.Get();
}
void InstallImagingNotices(const IImagingNotices* notices)
{
    g_notices.Install(notices);
}

} // namespace services
