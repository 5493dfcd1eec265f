// The tag writer: every piece of HTML the program generates goes through these functions,
// so tag names in capitals, attribute order, indentation and blank lines are the same
// everywhere.
//
// One program-wide indentation depth (two blanks a level) gives the pages their nesting,
// so one HTML file is written at a time. Block tags stand on their own indented lines and
// indent their contents; inline tags are written where the text stands. Line ends are CR LF.
//
// An optional attribute is omitted when its text is std::nullopt. Values are written as
// given, except those that come from what the user typed or named (ALT texts, link
// addresses, anchor and map names): a double quote, "<" and ">" in them are written as
// entities so that they cannot end the tag. "&" stays, so ordinary addresses are unchanged.
// The extra texts are the user's own HTML and are written raw.
#pragma once

#include <QString>
#include <optional>

class CHTMLColor;
class CHTMLStream;
class CTextBuffer;

using OptionalText = std::optional<QString>;

// The text as an optional attribute: none when it is empty.
inline OptionalText UnlessEmpty(const QString& text)
{
    return text.isEmpty() ? OptionalText() : OptionalText(text);
}

// Indentation depth.
void SetHTMLIndent(int depth);
int GetHTMLIndent();
void IncHTMLIndent();
void DecHTMLIndent();
void ResetHTMLIndent();

void WriteIndent(CHTMLStream& out);
void WriteNewlines(CHTMLStream& out, int count);
void WriteTagClose(CHTMLStream& out, int newlines);

void WriteDocType(CHTMLStream& out, const QString& version);
void WriteHTMLEnd(CHTMLStream& out);
void WriteHeadStart(CHTMLStream& out);
void WriteHeadEnd(CHTMLStream& out);

void WriteTableStart(CHTMLStream& out, int border, int cellSpacing, int cellPadding, int width,
                     const CHTMLColor* background);
void WriteTableEnd(CHTMLStream& out);
void WriteRowStart(CHTMLStream& out, int vAlign, int hAlign);
void WriteRowEnd(CHTMLStream& out);
void WriteCellStart(CHTMLStream& out, bool noWrap, int vAlign, int hAlign, int width, int height, int colSpan,
                    int rowSpan);
void WriteCellEnd(CHTMLStream& out);

void WriteDivStart(CHTMLStream& out, const OptionalText& id, const OptionalText& cls,
                   const OptionalText& style, const OptionalText& extra);
void WriteDivEnd(CHTMLStream& out);
void WriteSpanStart(CHTMLStream& out, const OptionalText& cls, const OptionalText& style);
void WriteSpanEnd(CHTMLStream& out);

void WriteScriptStart(CHTMLStream& out, const QString& language);
void WriteScriptEnd(CHTMLStream& out);
void WriteStyleStart(CHTMLStream& out, const QString& type);
void WriteStyleEnd(CHTMLStream& out);

void WriteAppletStart(CHTMLStream& out, const OptionalText& codeBase, const OptionalText& code,
                      const OptionalText& name, int width, int height, const OptionalText& archive);
void WriteParam(CHTMLStream& out, const QString& name, const QString& value);
void WriteAppletEnd(CHTMLStream& out);

void WriteImg(CHTMLStream& out, const OptionalText& src, const OptionalText& style, const OptionalText& cls,
              int width, int height, int border, const OptionalText& alt, const OptionalText& useMap,
              const OptionalText& extra);
void WriteSpacer(CHTMLStream& out, int width, int height);

void WriteTitle(CHTMLStream& out, const QString& title);
void WriteMeta(CHTMLStream& out, const QString& name, const QString& content);
void WriteBreak(CHTMLStream& out);

void WriteAnchorStart(CHTMLStream& out, bool block, const OptionalText& href, const OptionalText& name,
                      const OptionalText& extra);
void WriteAnchorEnd(CHTMLStream& out, bool block);
void WriteArea(CHTMLStream& out, const QString& shape, const QString& coords, const QString& href,
               const OptionalText& extra);

// One character of text: the double quote, "&", "<", ">" and the characters 160 to 255 as
// "&#N;", a line feed as CR LF, a character outside Windows-1252 as its numeric reference,
// anything else as its byte.
void WriteHTMLChar(CHTMLStream& out, char32_t character);
// A UTF-16 unit; text with characters beyond the BMP goes through the char32_t form.
void WriteHTMLChar(CHTMLStream& out, QChar character);

// The indented line (nothing but the line end when it is empty).
void WriteHTMLLine(CHTMLStream& out, const QString& line);
// The user's HTML text, line by line.
void WriteTextToHTML(CHTMLStream& out, const QString& text);
// A file's lines; throws CFileException (generic, error -1) when it cannot be loaded.
void WriteFileToHTML(CHTMLStream& out, const QString& path);
// Every line of the buffer from its start.
void WriteTextLines(CHTMLStream& out, CTextBuffer& buffer);

// 1 "TOP", 2 "LEFT", 3 "CENTER", 4 "RIGHT", otherwise an empty text.
QString GetAlignKeyword(int alignment);
// The clock's time as Greenwich time in the format of string 61469, with English names.
QString GetGmtTimeString();

// Text from user data for the inside of an element that holds only text (TITLE): "&",
// "<" and ">" as entities.
QString EscapeElementText(const QString& text);
// A value for an attribute from user data: the double quote, "<" and ">" as entities.
QString EscapeAttributeValue(const QString& value);
// Text for the inside of a single- or double-quoted script string that itself stands in
// a double-quoted attribute: the backslash and both quotes, "&", "<", ">" and control
// characters as "\xNN" escapes, so the script sees the text as it is.
QString EscapeScriptString(const QString& value);

inline int HalfOf(int n)
{
    return n / 2;
}
