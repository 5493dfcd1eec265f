// The program's commands as data: every command id with its menu text and its
// "prompt\ntip" text, the three menus (the frame's 128 with no window open, the page
// window's 129, the preview window's 131; each ends with the Debug menu), and the frame's
// accelerator table. The shell builds one action per id from these tables.
#pragma once

#include "platform/Types.h"

#include <QKeyCombination>
#include <QString>
#include <vector>

namespace app_commands {

// Command ids the shell itself names.
enum : UINT {
    kFileNew = 32952,
    kFileOpen = 32953,
    kFileClose = 32916,
    kFileSave = 32955,
    kFileSaveAs = 32956,
    kSaveToInternet = 32778,
    kSaveToHardDrive = 33054,
    kNewPage = 32964,
    kDeletePage = 32965,
    kSiteProperties = 32966,
    kPrintPage = 57607,
    kPrintSetup = 57606,
    kSavePageAsGraphic = 32921,
    kCloseWindow = 32954,
    kAppExit = 57665,
    kViewGalleries = 32784,
    kViewPageList = 32814,
    kViewFormatToolbar = 33031,
    kViewSmallThumbnails = 33023,
    kViewPlaySounds = 33001,
    kHighlightNone = 33050,
    kHighlightSounds = 33002,
    kHighlightLinks = 33003,
    kHighlightOverlap = 33052,
    kHighlightTextGraphics = 33051,
    kInsertMyStuff = 32920,
    kInsertMyLink = 32963,
    kInsertSoundFromFile = 32962,
    kInsertPictureFromFile = 32957,
    kInsertPictureFromScan = 32958,
    kInsertBackgroundFromFile = 32959,
    kInsertBackgroundFromScan = 32960,
    kInsertTextFromFile = 32961,
    kFormatLeftJustify = 32970,
    kEditUndo = 57643,
    kEditRedo = 57644,
    kEditClear = 57632,
    kEditCut = 57635,
    kEditCopy = 57634,
    kEditPaste = 57637,
    kEditPasteAsBackground = 32967,
    kEditSelectAll = 57642,
    kAlignLeft = 32980,
    kAlignRight = 32981,
    kAlignTops = 32982,
    kAlignBottoms = 32983,
    kMakeEqualSize = 32999,
    kSpaceAcross = 32832,
    kSpaceDown = 32833,
    kBringToFront = 32779,
    kSendToBack = 32780,
    kMoveForward = 32807,
    kMoveBackward = 32808,
    // In no menu: only their keys give them.
    kBringForward = 32930,
    kSendBackward = 32931,
    kPreviewWebSite = 32989,
    kHelpIndex = 57667,
    kHelp = 57670,
    kGettingStarted = 33011,
    kOfficialSite = 33012,
    kFaq = 33013,
    kWebServices = 33015,
    kSupport = 33016,
    kFeatureGuide = 33017,
    kTipOfTheDay = 226,
    kAppAbout = 57664,
    kDebugLoadBrowser = 32915,
    kDebugSavePageAsWizard = 32914,
    kDebugBuildBrowser = 32922,
    kDebugScanTemplates = 33021,
    kDebugBuildDatabases = 33065,
    // Build Browsers: all graphic browsers, then kinds 1 to 7; the templates' thumbnails.
    kDebugBuildAllBrowsers = 33056,
    kDebugBuildClipartBrowsers = 33063,
    kDebugThumbnailTemplates = 33064,
    kStatusBar = 59393,
    kMainToolbar = 59392,
};

struct SCommand {
    UINT id;
    const char* text;   // the menu text, "\t" and the key where the menu shows one
    const char* prompt; // "prompt\ntip", or nullptr
};

// Every command, in id order of no importance; each id once.
const std::vector<SCommand>& Commands();
// nullptr for an id the table does not know.
const SCommand* FindCommand(UINT id);
// A menu text as words: without its key, its mnemonic marks and the dots that say it
// opens a dialog ("&Open...\tCtrl+O" is "Open").
QString PlainMenuText(const char* text);

// A menu item: a command (id), a separator (id 0, no text) or a submenu (text and items).
struct SMenuItem {
    UINT id = 0;
    const char* text = nullptr;
    std::vector<SMenuItem> items;
};

// The menu resources the shell knows.
enum : UINT { kFrameMenu = 128, kPageMenu = 129, kPreviewMenu = 131 };

// The top-level menus of the resource; empty for an unknown one. The last is "&Debug".
std::vector<SMenuItem> MenuResource(UINT menuId);

// Every command id a menu holds, submenus included, in menu order.
std::vector<UINT> MenuCommandIds(const std::vector<SMenuItem>& menu);

struct SAccelerator {
    QKeyCombination key;
    UINT id;
};

// The frame's 53 accelerators.
const std::vector<SAccelerator>& Accelerators();

} // namespace app_commands
