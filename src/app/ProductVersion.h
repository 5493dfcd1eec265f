// The program's name, version and build, from the one place the build keeps them (the
// project version of the top-level CMakeLists.txt, written into a generated header), and
// the version text the About box shows.
#pragma once

#include <QString>

namespace product_version {

struct SVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;
};

// This build's version and product name.
SVersion Current();
QString ProductName();

// "major.minor"; with withBuild and a patch of 0, " build N" follows (a non-zero patch
// shows the two-part version alone).
QString VersionText(const SVersion& version, bool withBuild);

} // namespace product_version
