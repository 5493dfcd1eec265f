// The gallery art and its gallery pages.
#pragma once

#include <QDir>

void GenerateArt(const QDir& contentRoot);
