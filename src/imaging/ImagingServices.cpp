#include "imaging/ImagingServices.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcImagingNotices, "lattica.imaging.notices", QtWarningMsg)

namespace services {
namespace {

class CLoggedNotices : public IImagingNotices {
  public:
    void ShowInformation(const QString& text) const override { qCInfo(lcImagingNotices).noquote() << text; }
};

const CLoggedNotices g_defaultNotices;
const IImagingNotices* g_notices = nullptr;

} // namespace

const IImagingNotices& ImagingNotices()
{
    return g_notices ? *g_notices : g_defaultNotices;
}
void InstallImagingNotices(const IImagingNotices* notices)
{
    g_notices = notices;
}

} // namespace services
