/*
 * Holds the command set as fixed tables and builds the menu trees from it. The command id ties
 * everything together: menu entries and accelerators carry just an id, and the id's row in the
 * command table supplies the words. The command and accelerator tables are built once and shared
 * by reference, while a menu tree is put together afresh on each request and belongs to the
 * caller. Small helpers make the items, separators and submenus, and a page flag decides which
 * commands a shared menu such as File or View gains. No order of calls is needed, since each table
 * builds itself on first use.
 */
#include "app/AppCommands.h"

#include <algorithm>

namespace app_commands {

// The table is a local static, filled on the first call and const afterwards. That is why
// FindCommand can hand out pointers into it: the vector never grows, so its rows never move, and
// the strings are literals that last as long as the program.
const std::vector<SCommand>& Commands()
{
    // Each row is id, menu text, prompt. The key after the tab is only text to show; the binding
    // itself is a separate row in Accelerators(). Moving Save from Ctrl+S to another key therefore
    // means changing the text here and the row for 32955 there. A nullptr prompt marks a command
    // without status or tip text, so readers must test it before use.
    static const std::vector<SCommand> commands = {
        // File
        {kFileNew, "&New\tCtrl+N", "Creates a new web site\nNew Web Site"},
        {kFileOpen, "&Open...\tCtrl+O", "Opens an existing web site\nOpen Web Site"},
        {kFileClose, "&Close", "Closes the web site\nClose Web Site"},
        {kFileSave, "&Save\tCtrl+S", "Saves the web site\nSave Web Site"},
        {kFileSaveAs, "Save &As...\tF12", "Saves the web site with a new name\nSave As"},
        {kSaveToInternet, "Save Web Site to &Internet...", nullptr},
        {kSaveToHardDrive, "Save Web Site to &Hard Drive...", nullptr},
        {kNewPage, "N&ew Page", "Adds a new page to the web site\nNew Page"},
        {kDeletePage, "&Delete Page", "Deletes the current page from the web site\nDelete Page"},
        {kSiteProperties, "Web Si&te Properties...", nullptr},
        {kPrintPage, "&Print Page...\tCtrl+P", nullptr},
        {kPrintSetup, "P&rint Setup...", "Changes the printer and printing options\nPrint Setup"},
        {kSavePageAsGraphic, "Save Page as &Graphic...", nullptr},
        {kCloseWindow, "Close &Window\tCtrl+W", "Closes the window\nClose Window"},
        {kAppExit, "E&xit\tCtrl+Q", "Quits the application\nExit"},
        // Edit
        {kEditUndo, "&Undo\tCtrl+Z", nullptr},
        {kEditRedo, "&Redo\tCtrl+Y", nullptr},
        {57635, "Cu&t\tCtrl+X", "Cuts the selected object or text and puts it on the Clipboard\nCut"},
        {57634, "&Copy\tCtrl+C", "Copies the selected object or text and puts it on the Clipboard\nCopy"},
        {57637, "&Paste\tCtrl+V", "Pastes the object or text from the Clipboard\nPaste"},
        {32967, "Paste as &Background",
         "Pastes the graphic on the clipboard as the background\nPaste as Background"},
        {57632, "C&lear", "Removes the selected object or text from the page\nClear"},
        {57642, "Select &All\tCtrl+A", "Selects all the objects or text\nSelect All"},
        {32994, "Check &Spelling...", nullptr},
        // View
        {kViewGalleries, "&Galleries\tAlt+B", nullptr},
        {kViewPageList, "Page &List\tAlt+P", nullptr},
        {kViewFormatToolbar, "&Format Toolbar", nullptr},
        {kViewSmallThumbnails, "Small &Thumbnails", nullptr},
        {kViewPlaySounds, "&Play Sounds", nullptr},
        {kHighlightNone, "&No Highlighting", nullptr},
        {kHighlightSounds, "With &Sounds", nullptr},
        {kHighlightLinks, "With &Links", nullptr},
        {kHighlightOverlap, "That &Overlap", nullptr},
        {kHighlightTextGraphics, "&Text Objects converted to Graphics on your Web Page", nullptr},
        {kMainToolbar, "&Main Toolbar\tAlt+T", nullptr},
        {kStatusBar, "&Status Bar\tAlt+S", nullptr},
        // Insert
        {kInsertPictureFromFile, "&Picture from File...", nullptr},
        {kInsertPictureFromScan, "Picture from S&can...", nullptr},
        {kInsertBackgroundFromFile, "&Background from File...", nullptr},
        {kInsertBackgroundFromScan, "Background from Sc&an...", nullptr},
        {kInsertTextFromFile, "&Text from File...", nullptr},
        {kInsertMyStuff, "My &Stuff Gallery graphics...", nullptr},
        {kInsertMyLink, "My &Links Gallery link...", nullptr},
        {kInsertSoundFromFile, "Soun&d from File...",
         "Prompts you for the name of a WAV sound file that you want to use for the selected "
         "object\nSound from File"},
        // Object
        {32807, "Move &Forward\tAlt+=", "Move the selected objects forward\nMove Forward"},
        {32808, "Move &Backward\tAlt+-", "Move the selected objects backward\nMove Backward"},
        {32780, "Send to Bac&k\tAlt+[", nullptr},
        {32779, "Bring to Fron&t\tAlt+]", nullptr},
        {kBringForward, "Bring Forward", nullptr},
        {kSendBackward, "Send Backward", nullptr},
        {32980, "Align &Left Sides\tAlt+Left", "Lines up the left sides of the selected objects\nAlign Left"},
        {32981, "Align &Right Sides\tAlt+Right",
         "Lines up the right sides of the selected objects\nAlign Right"},
        {32982, "Align T&ops\tAlt+Up", "Lines up the tops of the selected objects\nAlign Tops"},
        {32983, "Align Botto&ms\tAlt+Down", "Lines up the bottoms of the selected objects\nAlign Bottoms"},
        {32999, "Make &Equal Size", "Makes the size of all selected objects the same\nEqual Size"},
        {32832, "Space Evenly &Across",
         "Spaces the selected objects evenly across the page (use <CTRL> key for no space)\nSpace Across"},
        {32833, "Space Evenly &Down",
         "Spaces the selected objects evenly down the page (use <CTRL> key for no space)\nSpace Down"},
        {32976, "&Transparent\tCtrl+T", "Turns transparency on for the selectioned objects\nTransparent"},
        {32977, "Transparent &White",
         "Sets the transparent color to white for the selected object\nTransparent White"},
        {32979, "&Choose Color...",
         "Chooses the transparent color for the selected object\nChoose Transparent Color"},
        {32986, "Remove &Sound", "Removes the sound for the selected objects\nRemove Sound"},
        {32984, "Remove L&ink", nullptr},
        {32985, "Link I&nfo...", nullptr},
        {33053, "Remove Bac&kground", "Removes the background from active page\nRemove Background"},
        {33055, "Mer&ge Selected Objects",
         "Merges the selected objects into one graphic object\nMerge Objects"},
        {32987, "Object &Properties...",
         "Displays the property dialog for the selected object\nObject Properties"},
        {32988, "Pa&ge Properties...", "Displays the property dialog for the current page\nPage Properties"},
        // Format
        {57696, "&Font...\tCtrl+D", "Changes the font, color, size or style of the selected text\nFont"},
        {32969, "Text &Color...", "Change the color of the selected text\nText Color"},
        {33029, "Text Color", "Changes the color of the selected text\nText Color"},
        {32968, "Text &Background Color..",
         "Changes the background color of the selected text\nText Background Color"},
        {33000, "&Transparent Text Background",
         "Changes the background for selected text object to be transparent\nTransparent Text Background"},
        {kFormatLeftJustify, "&Left Justify\tCtrl+L",
         "Left justifies the paragraphs of the currently selected text\nLeft Justify"},
        {32971, "C&enter Justify\tCtrl+E",
         "Center justifies the paragraphs of the currently selected text\nCenter Justify"},
        {32972, "&Right Justify\tCtrl+R",
         "Right justifies the paragraphs of the currently selected text\nRight Justify"},
        {32973, "First Line &Indent\tCtrl+M",
         "Indents the first line in the selected paragraphs\nFirst Line Indent"},
        {32974, "&Hanging Indent\tCtrl+F",
         "Indents all but the first lines in the selected paragraphs\nHanging Indent"},
        {32975, "&Paragraph Indent", "Indents all of the lines in the selected paragraphs\nParagraph Indent"},
        {33026, "Bold\tCtrl+B", nullptr},
        {33027, "Italic\tCtrl+I", nullptr},
        {33028, "Underline\tCtrl+U", nullptr},
        // Keys of in-place text editing
        {32926, "Plain Text\tCtrl+Space", nullptr},
        {32929, "Upper Case\tCtrl+Shift+A", nullptr},
        {32938, "Extend Left\tShift+Left", nullptr},
        {32939, "Extend Right\tShift+Right", nullptr},
        {32940, "Previous Paragraph\tCtrl+Up", nullptr},
        {32941, "Next Paragraph\tCtrl+Down", nullptr},
        {32942, "Line End\tEnd", nullptr},
        {32943, "Line Start\tHome", nullptr},
        {32944, "Text Start\tCtrl+Home", nullptr},
        {32945, "Text End\tCtrl+End", nullptr},
        // Web
        {kPreviewWebSite, "&Preview Web Site\tF5", nullptr},
        {32824, "&Back", nullptr},
        {32823, "&Forward", nullptr},
        {32826, "&Stop", nullptr},
        {32825, "&Refresh", nullptr},
        {32993, "&Go to...", nullptr},
        {32992, "Back to &Preview", nullptr},
        // Help
        {kHelpIndex, "Lattica &Help", nullptr},
        {kHelp, "Help\tF1", nullptr},
        {kGettingStarted, "&Getting Started", nullptr},
        {kFeatureGuide, "Lattica Feature Gui&de", nullptr},
        {kOfficialSite, "&Official Lattica Web Site", nullptr},
        {kFaq, "Lattica &FAQ", nullptr},
        {kWebServices, "&Web Site Services", nullptr},
        {kSupport, "&Halvard Media Support", nullptr},
        {kTipOfTheDay, "&Tip of the Day...", nullptr},
        {kAppAbout, "&About Lattica...", "Displays program information, version number and copyright\nAbout"},
        // Debug
        {kDebugLoadBrowser, "&Load Browser/Wizard...", nullptr},
        {kDebugSavePageAsWizard, "Save Page as PageWizard...", nullptr},
        {kDebugBuildBrowser, "Build Browser...", nullptr},
        {kDebugScanTemplates, "Scan All Templates", nullptr},
        {kDebugBuildDatabases, "Build Artwork DataBases...", nullptr},
        {kDebugBuildAllBrowsers, "All Graphic Browsers", nullptr},
        {33057, "Backgrounds", nullptr},
        {33058, "Buttons", nullptr},
        {33059, "Signs", nullptr},
        {33060, "Dividers", nullptr},
        {33061, "Photos", nullptr},
        {33062, "Animations", nullptr},
        {kDebugBuildClipartBrowsers, "Clipart", nullptr},
        {kDebugThumbnailTemplates, "Thumbnail Templates", nullptr},
    };
    return commands;
}

// Scans the rows from the top, so the cost grows with the table and the first match wins. No row
// has id 0, so the id of a separator or a submenu gives nullptr as well.
const SCommand* FindCommand(UINT id)
{
    const auto& commands = Commands();
    const auto it =
        std::find_if(commands.begin(), commands.end(), [id](const SCommand& c) { return c.id == id; });
    // The end iterator must not be dereferenced, hence the test first; &*it turns a valid iterator
    // into a plain pointer to the row in the static table.
    return it == commands.end() ? nullptr : &*it;
}

// Works in three steps: "Save &As...\tF12" becomes "Save &As...", then "Save As...", then "Save
// As". The key has to go first, because while it is still there the text ends in the key and the
// dots are not at the end.
QString PlainMenuText(const char* text)
{
    // Section 0 to 0 is everything before the first tab. A text without a tab, such as "&Close",
    // has just that one section and comes through whole.
    QString words = QString::fromLatin1(text).section(QLatin1Char('\t'), 0, 0);
    // Every & is removed, wherever it stands in a word, so a text cannot carry a literal ampersand
    // through here.
    words.remove(QLatin1Char('&'));
    // Loops because the number of dots varies: "Text &Background Color.." has two where others
    // have three. Dots inside the text stay.
    while (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    return words;
}

namespace {

// Text stays null on purpose: the words of a command live in Commands() under the same id, so an
// id placed in a menu needs a row there.
SMenuItem Item(UINT id)
{
    return SMenuItem{id, nullptr, {}};
}
// All defaults: id 0, null text, no items. A submenu has id 0 too, so a reader tells the two apart
// by the text, not by the id.
SMenuItem Separator()
{
    return SMenuItem{};
}
// Takes the items by value and moves them in, so a caller that passes a vector with std::move
// gives it up. The text pointer is kept as it is, not copied, so it must outlive the item; the
// callers here pass string literals.
SMenuItem Sub(const char* text, std::vector<SMenuItem> items)
{
    return SMenuItem{0, text, std::move(items)};
}

// The File menu; the page window's adds the page commands.
SMenuItem FileMenu(bool page)
{
    // The part common to both forms, ending in the group that begins with New Page. From these 11
    // entries the plain menu grows to 17 and the page window's to 21, separators included.
    std::vector<SMenuItem> items = {Item(kFileNew), Item(kFileOpen),       Item(kFileClose),
                                    Separator(),    Item(kFileSave),       Item(kFileSaveAs),
                                    Separator(),    Item(kSaveToInternet), Item(kSaveToHardDrive),
                                    Separator(),    Item(kNewPage)};
    // Added before Site Properties so that it stands right under New Page.
    if (page)
        items.push_back(Item(kDeletePage));
    items.push_back(Item(kSiteProperties));
    items.push_back(Separator());
    // This group brings its own closing separator. Without the group, the separator pushed just
    // before it leads straight to the print commands, so neither form shows two separators in a
    // row.
    if (page) {
        items.push_back(Item(kSavePageAsGraphic));
        items.push_back(Item(kCloseWindow));
        items.push_back(Separator());
    }
    items.push_back(Item(kPrintPage));
    items.push_back(Item(kPrintSetup));
    items.push_back(Separator());
    items.push_back(Item(kAppExit));
    return Sub("&File", std::move(items));
}

// Main Toolbar and Status Bar have rows in Commands() but no entry here; they are reached through
// Alt+T and Alt+S in Accelerators(). The highlight submenu is added for the page window alone.
SMenuItem ViewMenu(bool page)
{
    std::vector<SMenuItem> items = {Item(kViewGalleries),       Item(kViewPageList), Item(kViewFormatToolbar),
                                    Item(kViewSmallThumbnails), Separator(),         Item(kViewPlaySounds)};
    if (page)
        items.push_back(
            Sub("&Highlight Objects", {Item(kHighlightNone), Item(kHighlightSounds), Item(kHighlightLinks),
                                       Item(kHighlightOverlap), Item(kHighlightTextGraphics)}));
    return Sub("&View", std::move(items));
}

// The same for all three menu resources. The command kHelp is not among the entries, as it is
// bound to F1 instead.
SMenuItem HelpMenu()
{
    return Sub("&Help", {Item(kHelpIndex), Item(kGettingStarted), Item(kFeatureGuide), Separator(),
                         Item(kOfficialSite), Item(kFaq), Item(kWebServices), Item(kSupport), Separator(),
                         Item(kTipOfTheDay), Item(kAppAbout)});
}

// The Debug menu; the page window's adds Save Page as PageWizard.
SMenuItem DebugMenu(bool page = false)
{
    std::vector<SMenuItem> browsers;
    // Relies on the ids from kDebugBuildAllBrowsers to kDebugBuildClipartBrowsers being
    // consecutive: 33056 to 33063 gives eight entries in id order. Each id in the range needs a
    // row in Commands(), and renumbering either end, or putting an unrelated command between them,
    // changes this submenu.
    for (UINT id = kDebugBuildAllBrowsers; id <= kDebugBuildClipartBrowsers; ++id)
        browsers.push_back(Item(id));
    std::vector<SMenuItem> items = {Item(kDebugLoadBrowser)};
    // Pushed between the two parts of the list so that it comes second, right after Load
    // Browser/Wizard.
    if (page)
        items.push_back(Item(kDebugSavePageAsWizard));
    // The elements of a braced list are const, so the loop variable is a copy by value, and that
    // copy can then be moved into the menu. The vector browsers is given up in the list and must
    // not be used after it.
    for (SMenuItem item :
         {Item(kDebugBuildBrowser), Item(kDebugScanTemplates), Item(kDebugBuildDatabases),
          Sub("Build Browsers", std::move(browsers)), Sub("Templates", {Item(kDebugThumbnailTemplates)})})
        items.push_back(std::move(item));
    return Sub("&Debug", std::move(items));
}

} // namespace

// Builds the whole tree on each call and returns it by value, so a caller may change its copy
// without touching later ones. An id added to a menu here also needs its row in Commands().
std::vector<SMenuItem> MenuResource(UINT menuId)
{
    switch (menuId) {
    // Five top-level menus, each in its plain form, without the commands that act on a page.
    case kFrameMenu:
        return {FileMenu(false), ViewMenu(false), Sub("&Web", {Item(kPreviewWebSite)}), HelpMenu(),
                DebugMenu()};
    case kPageMenu:
        // Nine top-level menus: File, View and Debug in their page form, plus Edit, Insert, Object
        // and Format, which appear in this resource alone. The bare numbers are the same ids the
        // header names where it has a name, such as 57635 for kEditCut and 32807 for kMoveForward.
        // Others, such as 32994, have no name and are tied to their row in Commands() by the
        // number alone.
        return {
            FileMenu(true),
            Sub("&Edit",
                {Item(kEditUndo), Item(kEditRedo), Separator(), Item(57635), Item(57634), Item(57637),
                 Item(32967), Item(57632), Separator(), Item(57642), Separator(), Item(32994)}),
            ViewMenu(true),
            Sub("&Insert", {Item(kInsertPictureFromFile), Item(kInsertPictureFromScan),
                            Item(kInsertBackgroundFromFile), Item(kInsertBackgroundFromScan),
                            Item(kInsertTextFromFile), Item(kInsertMyStuff), Item(kInsertMyLink), Item(kInsertSoundFromFile)}),
            Sub("&Object", {Item(32807), Item(32808),
                            Item(32780), Item(32779),
                            Separator(), Sub("&Align", {Item(32980), Item(32981), Item(32982), Item(32983)}),
                            Item(32999), Item(32832),
                            Item(32833), Separator(),
                            Item(32976), Sub("Transparent &Color", {Item(32977), Item(32979)}),
                            Item(32986), Item(32984),
                            Item(32985), Item(33053),
                            Item(33055), Separator(),
                            Item(32987), Item(32988)}),
            Sub("Fo&rmat",
                {Item(57696), Item(32969), Sub("Text &Background Color", {Item(32968), Item(33000)}),
                 Separator(), Item(kFormatLeftJustify), Item(32971), Item(32972), Separator(), Item(32973),
                 Item(32974), Item(32975)}),
            Sub("&Web", {Item(kPreviewWebSite)}),
            HelpMenu(),
            DebugMenu(true)};
    // File, View and Debug are the plain forms, as in the frame. The Web menu is what differs:
    // next to Preview Web Site it holds Back, Forward, Stop, Refresh, Go to and Back to Preview.
    case kPreviewMenu:
        return {FileMenu(false), ViewMenu(false),
                Sub("&Web", {Item(kPreviewWebSite), Separator(), Item(32824), Item(32823), Item(32826),
                             Item(32825), Separator(), Item(32993), Item(32992)}),
                HelpMenu(), DebugMenu()};
    // An unknown id, 130 for example, gives an empty vector rather than an error, and
    // MenuCommandIds makes an empty list of that.
    default:
        return {};
    }
}

// Walks the tree depth first, so the commands of a submenu stand where the submenu itself stands.
// For the preview window's Web menu, nine entries with two separators give seven ids, starting
// with 32989. An id placed twice in a menu would be listed twice.
std::vector<UINT> MenuCommandIds(const std::vector<SMenuItem>& menu)
{
    std::vector<UINT> ids;
    for (const SMenuItem& item : menu) {
        // Separators and submenu headings both have id 0 and add nothing themselves.
        if (item.id != 0)
            ids.push_back(item.id);
        // Runs for every item, not just submenus. A command or separator has no items, so the call
        // returns an empty list and the recursion ends there.
        const std::vector<UINT> inner = MenuCommandIds(item.items);
        ids.insert(ids.end(), inner.begin(), inner.end());
    }
    return ids;
}

// Like Commands(), built on the first call and shared afterwards. Each key combination stands in
// one row only, and a new row should keep to that, as one key cannot name two commands. The
// reverse is allowed: Copy has both Ctrl+C and Ctrl+Insert, Cut has Ctrl+X and Shift+Delete, and
// Paste has Ctrl+V and Shift+Insert.
const std::vector<SAccelerator>& Accelerators()
{
    using K = Qt::Key;
    constexpr auto alt = Qt::AltModifier;
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto shift = Qt::ShiftModifier;
    // Lets a key without modifiers be written like the other rows: none | Key_F5 is plain F5.
    constexpr auto none = Qt::NoModifier;
    // The ids are mostly bare numbers, equal to the header's names where it has them: 32784 is
    // kViewGalleries and 32955 is kFileSave. The keys are not read from the menu texts, and a
    // command may have a key its text does not show, as Clear does with Alt+Delete.
    static const std::vector<SAccelerator> table = {
        {alt | K::Key_Minus, 32808},
        // Characters 27 and 29 are typed as Ctrl+[ and Ctrl+].
        {alt | ctrl | K::Key_BracketLeft, kBringForward},
        {alt | ctrl | K::Key_BracketRight, kSendBackward},
        {alt | K::Key_Equal, 32807},
        {ctrl | K::Key_A, 57642},
        {ctrl | shift | K::Key_A, 32929},
        {ctrl | K::Key_B, 33026},
        {alt | K::Key_B, 32784},
        {ctrl | K::Key_C, 57634},
        {ctrl | K::Key_D, 57696},
        {ctrl | K::Key_E, 32971},
        {ctrl | K::Key_F, 32974},
        {ctrl | K::Key_I, 33027},
        {ctrl | K::Key_L, 32970},
        {ctrl | K::Key_M, 32973},
        {ctrl | K::Key_N, 32952},
        {ctrl | K::Key_O, 32953},
        {ctrl | K::Key_P, 57607},
        {alt | K::Key_P, 32814},
        {ctrl | K::Key_Q, 57665},
        {ctrl | K::Key_R, 32972},
        {ctrl | K::Key_S, 32955},
        {alt | K::Key_S, 59393},
        {ctrl | K::Key_T, 32976},
        {alt | K::Key_T, 59392},
        {ctrl | K::Key_U, 33028},
        {ctrl | K::Key_V, 57637},
        {alt | K::Key_Delete, 57632},
        {shift | K::Key_Delete, 57635},
        {ctrl | K::Key_Down, 32941},
        {alt | K::Key_Down, 32983},
        {none | K::Key_End, 32942},
        {ctrl | K::Key_End, 32945},
        {none | K::Key_F1, 57670},
        {none | K::Key_F5, 32989},
        {none | K::Key_F12, 32956},
        {none | K::Key_Home, 32943},
        {ctrl | K::Key_Home, 32944},
        {ctrl | K::Key_Insert, 57634},
        {shift | K::Key_Insert, 57637},
        {alt | K::Key_Left, 32980},
        {shift | K::Key_Left, 32938},
        {alt | K::Key_Right, 32981},
        {shift | K::Key_Right, 32939},
        {ctrl | K::Key_Space, 32926},
        {ctrl | K::Key_Up, 32940},
        {alt | K::Key_Up, 32982},
        {ctrl | K::Key_W, 32954},
        {ctrl | K::Key_X, 57635},
        {ctrl | K::Key_Y, 57644},
        {ctrl | K::Key_Z, 57643},
        {alt | K::Key_BracketLeft, 32780},
        {alt | K::Key_BracketRight, 32779},
    };
    return table;
}

} // namespace app_commands
