// What the program folder's shipped content pack holds: one content item per gallery
// tab, with the folders its art lies in. The generators of the art and the writer of the
// pack description both read this table, so the two always agree.
#pragma once

#include <QString>
#include <array>

namespace content_layout {

inline constexpr const char* kPackKey = "Lattica Art";
inline constexpr const char* kPackName = "Lattica Art";
inline constexpr const char* kPackDescription = "The art that comes with Lattica";
inline constexpr const char* kInstallDir = "$";
inline constexpr unsigned kPackVersion = 1;

struct SGalleryTab {
    const char* key;         // the item's key
    const char* title;       // "DisplayName"
    const char* page;        // "PgvName": the gallery page in Browsers/
    unsigned category;       // "ContentCategory"
    unsigned tabProperties;  // "ContentTabProperties"
    unsigned behaviors;      // "ContentBehaviors"
    const char* path;        // "Path": the art folder, inside the program folder
    const char* tabPicture;  // "TabPicName" in TabPics/
    const char* description; // "Description"
};

inline constexpr std::array<SGalleryTab, 7> kPackTabs = {{
    {"Backgrounds", "Backgrounds", "BackDt", 2, 0x0D, 4, "ART\\Backgrounds", "Back_Tab.bmp",
     "This gallery contains backgrounds for your page."},
    {"Buttons", "Buttons", "ButtonDt", 1, 0x0D, 4, "ART\\Buttons", "Button_Tab.bmp",
     "This gallery contains buttons you can add to your page."},
    {"Lines", "Lines", "LineDt", 9, 0x0C, 0, "ART\\Lines", "Line_Tab.bmp",
     "This gallery contains lines and bullets you can add to your page."},
    {"Signs", "Signs", "SignDt", 3, 0x01, 0, "ART\\Signs", "Sign_Tab.bmp",
     "This gallery contains signs you can add to your page."},
    {"ClipArt", "Clip Art", "ClipDt", 0, 0x0D, 1, "ART\\ClipArt", "Clip_Tab.bmp",
     "This gallery contains clip art you can add to your page."},
    {"PageTemplates", "Page Templates", "WizDt", 8, 0x01, 0, "ART\\Templates", "Templates_Tab.bmp",
     "This gallery contains page templates: drop one on a page to make a new page."},
    // Its items carry everything they place: the tab has no art folder.
    {"WebExtras", "Web Extras", "WebDt", 0, 0x01, 0, "<unused>", "WebExtras_Tab.bmp",
     "This gallery contains site indexes, dates, slide shows, text effects and other web extras."},
}};

// The pack's decorative fonts for the Text gallery (kind 11): no tab of their own.
inline constexpr std::array<SGalleryTab, 1> kTextArtItems = {{
    {"TextArt", "Decorative Fonts", "TextDt", 11, 0, 0, "ART\\TextArt", "Text_Tab.bmp",
     "Decorative fonts: drag one of their alphabets onto a page to write with its letters."},
}};

// The pictures of the standard tabs, beside those of the pack's tabs.
inline constexpr std::array<const char*, 5> kStandardTabPictures = {
    "Text_Tab.bmp", "Special_Tab.bmp", "Sound_Tab.bmp", "Links_Tab.bmp", "MyStuff_Tab.bmp"};

// The folders of the program folder.
inline constexpr const char* kBrowsersFolder = "Browsers";
inline constexpr const char* kTabPicsFolder = "TabPics";

} // namespace content_layout
