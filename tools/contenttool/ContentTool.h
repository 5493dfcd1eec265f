// The generators of contenttool, each writing its part of the program folder.
#pragma once

#include <QDir>

// "contentpacks.ini": the shipped pack with one item per gallery tab.
void WriteContentPacks(const QDir& contentRoot);
// TabPics/: every tab picture, rendered from its drawing in sources/TabPics.
void WriteTabPictures(const QDir& contentRoot, const QDir& sources);
// ART/TextArt/: the Text gallery's decorative fonts, one folder of letter pictures each.
void WriteTextArt(const QDir& contentRoot);
// My Stuff's default page, Browsers/UserDt, and its pictures in ART/MyStuff.
void WriteMyStuffPage(const QDir& contentRoot, const QDir& sources);
// The Web Extras tab's page, Browsers/WebDt: the special items, their applet code taken
// from the program folder.
void WriteWebExtrasPage(const QDir& contentRoot, const QDir& sources, const QDir& programFolder);
// Help/keys.html: the help's keyboard page, from the program's accelerator table and menus.
void WriteHelpKeys(const QDir& contentRoot);
