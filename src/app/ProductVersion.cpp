/*
 * Hands out the product name and version numbers that the build defines as macros, and formats a
 * version for display.
 */
#include "app/ProductVersion.h"

#include "app/Version.h"

namespace product_version {

SVersion Current()
{
    return {LATTICA_VERSION_MAJOR, LATTICA_VERSION_MINOR, LATTICA_VERSION_PATCH, LATTICA_VERSION_BUILD};
}

QString ProductName()
{
    return QStringLiteral(LATTICA_PRODUCT_NAME);
}

QString VersionText(const SVersion& version, bool withBuild)
{
    QString text = QStringLiteral("%1.%2").arg(version.major).arg(version.minor);
    // With withBuild, 2.0.0 build 7 reads "2.0 build 7"; 2.0.1 reads "2.0".
    if (withBuild && version.patch == 0)
        text += QStringLiteral(" build %1").arg(version.build);
    return text;
}

} // namespace product_version
