// What a list pane hands its owner with each row to draw: the three list fonts, each with
// the vertical offset of its text within a row, and the row's entry.
#pragma once

#include <QFont>

struct ListFont {
    QFont font;
    int offset = 0; // of the text within a row, in pixels
};

enum ListFontIndex : int { kListFontRegular = 0, kListFontBold = 1, kListFontItalic = 2 };

struct ListDrawInfo {
    const ListFont* fonts; // three, by ListFontIndex
    int value;             // the row's entry
};
