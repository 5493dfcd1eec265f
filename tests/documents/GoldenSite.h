// The three-page site of the golden test, which the browser test opens as well.
#pragma once

#include "platform/Geometry.h"

#include <QString>
#include <map>

// Builds the site into `out` (both HTML versions, ".htm" names) at a fixed time, with
// object names that do not depend on what ran before; `work` holds its sound files.
// `boxes` receives every object's name and rectangle.
void BuildGoldenSite(const QString& work, const QString& out, std::map<QString, CRect>* boxes = nullptr);
