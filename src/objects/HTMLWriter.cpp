/*
 * Writes HTML markup into a CHTMLStream: tags with their attributes, script and style blocks,
 * lines of text and single characters, and it escapes strings for the places they go. Block tags
 * pass through BlockOpen() and BlockClose(), which share one indentation depth for the whole
 * program, so every start call needs its end call, in nested order. A page abandoned halfway
 * leaves the depth raised until it is set or reset. Inline tags leave the depth and the line
 * alone.
 */
#include "objects/HTMLWriter.h"

#include "common/TextBuffer.h"
#include "objects/HTMLColor.h"
#include "objects/HTMLStream.h"
#include "platform/Clock.h"
#include "platform/Codec1252.h"
#include "platform/Exceptions.h"
#include "platform/StringTable.h"

#include <array>
#include <clocale>
#include <ctime>
#include <locale.h>
#include <new>

namespace {

// String ids of the texts the writer takes from the string table.
constexpr UINT kIdsSpacerFile = 251; // "SPACER.GIF"
constexpr UINT kIdsGmtTimeFormat = 61469;

// The one indentation depth of the HTML being written.
int g_indent = 0;

// The value goes between the quotes as it stands, and a double quote in it would end the attribute
// early. Escaping is the caller's part, as WriteImg() does for ALT.
void WriteQuoted(CHTMLStream& out, const char* name, const QString& value)
{
    out << " " << name << "=\"" << value << "\"";
}

void WriteQuotedIf(CHTMLStream& out, const char* name, const OptionalText& value)
{
    if (value)
        WriteQuoted(out, name, *value);
}

void WriteNumber(CHTMLStream& out, const char* name, int value)
{
    out << " " << name << "=" << value;
}

// The extra text is raw markup, such as further attributes; the blank that parts it from the tag
// is added here.
void WriteExtra(CHTMLStream& out, const OptionalText& extra)
{
    if (extra)
        out << " " << *extra;
}

// A line of one tag with a quoted NAME and one more quoted value; nothing when either text
// is empty (PARAM, META).
void WriteNamedLine(CHTMLStream& out, const char* tag, const QString& name, const char* valueName,
                    const QString& value)
{
    if (name.isEmpty() || value.isEmpty())
        return;
    WriteIndent(out);
    out << tag;
    WriteQuoted(out, "NAME", name);
    WriteQuoted(out, valueName, value);
    WriteTagClose(out, 1);
}

// Indents before raising the depth, so the tag stands at its parent's level and its content one
// level deeper. At depth 1 the tag gets two blanks and what follows gets four. A tag passed
// without its ">" stays open for attributes until WriteTagClose().
void BlockOpen(CHTMLStream& out, const char* tag)
{
    WriteIndent(out);
    IncHTMLIndent();
    out << tag;
}

// Lowers the depth before indenting, the reverse of BlockOpen(), so that the end tag lines up with
// its start tag.
void BlockClose(CHTMLStream& out, const char* tag, int newlines)
{
    DecHTMLIndent();
    WriteIndent(out);
    out << tag;
    WriteNewlines(out, newlines);
}

// A SCRIPT or STYLE block with its one attribute, its content inside an HTML comment
// that old browsers skip.
void CommentedBlockOpen(CHTMLStream& out, const char* tag, const char* attribute, const QString& value)
{
    BlockOpen(out, tag);
    WriteQuoted(out, attribute, value);
    WriteTagClose(out, 1);
    // The comment counts as a block of its own, so the content stands two levels inside the tag
    // and the closing function has to undo both.
    BlockOpen(out, "<!--");
    WriteNewlines(out, 1);
}

void CommentedBlockClose(CHTMLStream& out, const char* commentEnd, const char* tag)
{
    BlockClose(out, commentEnd, 1);
    BlockClose(out, tag, 2);
}

// The C locale, for the day and month names of the date.
locale_t CLocale()
{
    // Created on the first call and kept until the program ends. It is null if creation failed,
    // which the caller has to check.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

void SetHTMLIndent(int depth)
{
    // A negative depth is taken as 0.
    g_indent = depth > 0 ? depth : 0;
}

int GetHTMLIndent()
{
    return g_indent;
}

void IncHTMLIndent()
{
    ++g_indent;
}

void DecHTMLIndent()
{
    // The depth stops at 0, so a surplus end tag is written at the margin.
    if (g_indent > 0)
        --g_indent;
}

void ResetHTMLIndent()
{
    g_indent = 0;
}

void WriteIndent(CHTMLStream& out)
{
    for (int i = 0; i < g_indent; ++i)
        out << "  ";
}

void WriteNewlines(CHTMLStream& out, int count)
{
    for (int i = 0; i < count; ++i)
        out << "\r\n";
}

void WriteTagClose(CHTMLStream& out, int newlines)
{
    // With a count of 0 the next output follows directly, which inline tags need: a line break
    // there would show as a blank in the text.
    out << ">";
    WriteNewlines(out, newlines);
}

void WriteDocType(CHTMLStream& out, const QString& version)
{
    // The version completes the public identifier: "4.0" gives "-//W3C//DTD HTML 4.0//EN".
    WriteIndent(out);
    out << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML " << version << "//EN\">";
    WriteNewlines(out, 2);
    BlockOpen(out, "<HTML>");
    WriteNewlines(out, 2);
}

void WriteHTMLEnd(CHTMLStream& out)
{
    BlockClose(out, "</HTML>", 1);
}

void WriteHeadStart(CHTMLStream& out)
{
    BlockOpen(out, "<HEAD>");
    WriteNewlines(out, 2);
}

void WriteHeadEnd(CHTMLStream& out)
{
    BlockClose(out, "</HEAD>", 2);
}

void WriteTableStart(CHTMLStream& out, int border, int cellSpacing, int cellPadding, int width,
                     const CHTMLColor* background)
{
    BlockOpen(out, "<TABLE");
    // These three are written even when they are 0, because browsers apply spacing and padding of
    // their own when the attributes are absent.
    WriteNumber(out, "BORDER", border);
    WriteNumber(out, "CELLSPACING", cellSpacing);
    WriteNumber(out, "CELLPADDING", cellPadding);
    if (width > 0)
        WriteNumber(out, "WIDTH", width);
    if (background)
        WriteQuoted(out, "BGCOLOR", background->GetHTMLText());
    WriteTagClose(out, 2);
}

void WriteTableEnd(CHTMLStream& out)
{
    BlockClose(out, "</TABLE>", 2);
}

void WriteRowStart(CHTMLStream& out, int vAlign, int hAlign)
{
    BlockOpen(out, "<TR");
    // An alignment of 0 leaves the attribute out. Codes 1 to 4 have a keyword, so 3 gives
    // "CENTER"; another code would produce an empty value.
    if (vAlign != 0)
        WriteQuoted(out, "VALIGN", GetAlignKeyword(vAlign));
    if (hAlign != 0)
        WriteQuoted(out, "ALIGN", GetAlignKeyword(hAlign));
    WriteTagClose(out, 1);
}

void WriteRowEnd(CHTMLStream& out)
{
    BlockClose(out, "</TR>", 2);
}

void WriteCellStart(CHTMLStream& out, bool noWrap, int vAlign, int hAlign, int width, int height, int colSpan,
                    int rowSpan)
{
    BlockOpen(out, "<TD");
    if (noWrap)
        out << " NOWRAP";
    if (vAlign != 0)
        WriteQuoted(out, "VALIGN", GetAlignKeyword(vAlign));
    if (hAlign != 0)
        WriteQuoted(out, "ALIGN", GetAlignKeyword(hAlign));
    if (width > 0)
        WriteNumber(out, "WIDTH", width);
    if (height > 0)
        WriteNumber(out, "HEIGHT", height);
    // A span of 1 is what HTML assumes anyway, so only larger ones are written.
    if (colSpan > 1)
        WriteNumber(out, "COLSPAN", colSpan);
    if (rowSpan > 1)
        WriteNumber(out, "ROWSPAN", rowSpan);
    WriteTagClose(out, 1);
}

void WriteCellEnd(CHTMLStream& out)
{
    BlockClose(out, "</TD>", 1);
}

void WriteDivStart(CHTMLStream& out, const OptionalText& id, const OptionalText& cls,
                   const OptionalText& style, const OptionalText& extra)
{
    BlockOpen(out, "<DIV");
    WriteQuotedIf(out, "ID", id);
    WriteQuotedIf(out, "CLASS", cls);
    WriteQuotedIf(out, "STYLE", style);
    WriteExtra(out, extra);
    WriteTagClose(out, 1);
}

void WriteDivEnd(CHTMLStream& out)
{
    BlockClose(out, "</DIV>", 1);
}

// No indent and no line break, since white space around an inline tag would become part of the
// text.
void WriteSpanStart(CHTMLStream& out, const OptionalText& cls, const OptionalText& style)
{
    out << "<SPAN";
    WriteQuotedIf(out, "CLASS", cls);
    WriteQuotedIf(out, "STYLE", style);
    WriteTagClose(out, 0);
}

void WriteSpanEnd(CHTMLStream& out)
{
    out << "</SPAN>";
}

void WriteScriptStart(CHTMLStream& out, const QString& language)
{
    CommentedBlockOpen(out, "<SCRIPT", "LANGUAGE", language);
}

void WriteScriptEnd(CHTMLStream& out)
{
    // The slashes make the end of the HTML comment a comment in the script too. A style sheet
    // needs none, because CSS skips "-->" by itself.
    CommentedBlockClose(out, "//-->", "</SCRIPT>");
}

void WriteStyleStart(CHTMLStream& out, const QString& type)
{
    CommentedBlockOpen(out, "<STYLE", "TYPE", type);
}

void WriteStyleEnd(CHTMLStream& out)
{
    CommentedBlockClose(out, "-->", "</STYLE>");
}

void WriteAppletStart(CHTMLStream& out, const OptionalText& codeBase, const OptionalText& code,
                      const OptionalText& name, int width, int height, const OptionalText& archive)
{
    // The depth stays raised until WriteAppletEnd(), so PARAM lines written in between are
    // indented inside the applet.
    BlockOpen(out, "<APPLET");
    WriteQuotedIf(out, "CODEBASE", codeBase);
    WriteQuotedIf(out, "CODE", code);
    WriteQuotedIf(out, "NAME", name);
    if (width > 0)
        WriteNumber(out, "WIDTH", width);
    if (height > 0)
        WriteNumber(out, "HEIGHT", height);
    WriteQuotedIf(out, "ARCHIVE", archive);
    WriteTagClose(out, 1);
}

void WriteParam(CHTMLStream& out, const QString& name, const QString& value)
{
    WriteNamedLine(out, "<PARAM", name, "VALUE", value);
}

void WriteAppletEnd(CHTMLStream& out)
{
    BlockClose(out, "</APPLET>", 2);
}

void WriteImg(CHTMLStream& out, const OptionalText& src, const OptionalText& style, const OptionalText& cls,
              int width, int height, int border, const OptionalText& alt, const OptionalText& useMap,
              const OptionalText& extra)
{
    out << "<IMG";
    WriteQuotedIf(out, "SRC", src);
    WriteQuotedIf(out, "STYLE", style);
    WriteQuotedIf(out, "CLASS", cls);
    if (width > 0)
        WriteNumber(out, "WIDTH", width);
    if (height > 0)
        WriteNumber(out, "HEIGHT", height);
    // Written even for 0, because browsers may draw a border around a linked image when the
    // attribute is missing.
    WriteNumber(out, "BORDER", border);
    if (alt)
        WriteQuoted(out, "ALT", EscapeAttributeValue(*alt));
    // Takes the bare name of the map: "menu" gives USEMAP="#menu".
    if (useMap)
        WriteQuoted(out, "USEMAP", QLatin1Char('#') + EscapeAttributeValue(*useMap));
    WriteExtra(out, extra);
    WriteTagClose(out, 0);
}

void WriteSpacer(CHTMLStream& out, int width, int height)
{
    WriteImg(out, LoadString(kIdsSpacerFile), std::nullopt, std::nullopt, width, height, 0, std::nullopt,
             std::nullopt, std::nullopt);
}

void WriteTitle(CHTMLStream& out, const QString& title)
{
    if (title.isEmpty())
        return;
    WriteIndent(out);
    // The title is text, not markup: no character of it can end the element.
    out << "<TITLE>" << EscapeElementText(title) << "</TITLE>";
    WriteNewlines(out, 2);
}

void WriteMeta(CHTMLStream& out, const QString& name, const QString& content)
{
    WriteNamedLine(out, "<META", name, "CONTENT", content);
}

void WriteBreak(CHTMLStream& out)
{
    out << "<BR>";
    WriteNewlines(out, 1);
}

// WriteAnchorEnd() must get the same `block` value. A block start closed as inline would leave the
// depth one too high, and the reverse would lower it once too often.
void WriteAnchorStart(CHTMLStream& out, bool block, const OptionalText& href, const OptionalText& name,
                      const OptionalText& extra)
{
    if (block)
        BlockOpen(out, "<A");
    else
        out << "<A";
    if (href)
        WriteQuoted(out, "HREF", EscapeAttributeValue(*href));
    if (name)
        WriteQuoted(out, "NAME", EscapeAttributeValue(*name));
    WriteExtra(out, extra);
    WriteTagClose(out, block ? 1 : 0);
}

void WriteAnchorEnd(CHTMLStream& out, bool block)
{
    if (block)
        BlockClose(out, "</A>", 1);
    else
        out << "</A>";
}

void WriteArea(CHTMLStream& out, const QString& shape, const QString& coords, const QString& href,
               const OptionalText& extra)
{
    // AREA has no end tag, so the line is indented without raising the depth.
    WriteIndent(out);
    out << "<AREA";
    WriteQuoted(out, "SHAPE", shape);
    WriteQuoted(out, "COORDS", coords);
    WriteQuoted(out, "HREF", EscapeAttributeValue(href));
    // The handlers bring their own leading blank.
    if (extra)
        out << *extra;
    WriteTagClose(out, 1);
}

// Writes a character as a raw byte where that is unambiguous, otherwise as a numeric reference.
// Omega (U+03A9) is not in Windows-1252 and becomes "&#937;", e acute is byte 233 and becomes
// "&#233;", and the euro sign goes out as the single byte 128.
void WriteHTMLChar(CHTMLStream& out, char32_t character)
{
    std::optional<unsigned char> byte;
    // The code page lookup takes 16 bits. Without this test a larger code would be cut short and
    // could match an unrelated character.
    if (character <= 0xFFFF)
        byte = codec1252::FromUnicode(static_cast<char16_t>(character));
    if (!byte) {
        out << "&#" << static_cast<int>(character) << ";";
        return;
    }
    const unsigned char b = *byte;
    // From 160 up, Windows-1252 and Unicode numbers agree, so the byte value is a correct
    // reference. From 128 to 159 they differ, and those bytes are written raw.
    if (b == '"' || b == '&' || b == '<' || b == '>' || b >= 160) {
        out << "&#" << static_cast<int>(b) << ";";
    } else if (b == '\n') {
        // The page files were text files: a line feed ends the line as CR LF.
        out << "\r\n";
    } else {
        const char c = static_cast<char>(b);
        out.WriteBytes(&c, 1);
    }
}

// Takes one UTF-16 unit; a character above U+FFFF has to go through the char32_t overload as a
// whole.
void WriteHTMLChar(CHTMLStream& out, QChar character)
{
    WriteHTMLChar(out, static_cast<char32_t>(character.unicode()));
}

void WriteHTMLLine(CHTMLStream& out, const QString& line)
{
    // An empty line gets only its line end, without trailing blanks from the indent.
    if (!line.isEmpty()) {
        WriteIndent(out);
        out << line;
    }
    WriteNewlines(out, 1);
}

void WriteTextLines(CHTMLStream& out, CTextBuffer& buffer)
{
    buffer.ResetSelection();
    QString line;
    while (buffer.GetLine(line))
        WriteHTMLLine(out, line);
}

void WriteTextToHTML(CHTMLStream& out, const QString& text)
{
    if (text.isEmpty())
        return;
    CTextBuffer buffer;
    if (!buffer.SetText(text))
        throw CMemoryException();
    WriteTextLines(out, buffer);
}

void WriteFileToHTML(CHTMLStream& out, const QString& path)
{
    CTextBuffer buffer;
    // The file is loaded in full before any output, so a failed load leaves the stream as it was.
    if (!buffer.LoadFile(path))
        throw CFileException(CFileException::genericException, path, -1);
    WriteTextLines(out, buffer);
}

QString GetAlignKeyword(int alignment)
{
    switch (alignment) {
    case 1:
        return QStringLiteral("TOP");
    case 2:
        return QStringLiteral("LEFT");
    case 3:
        return QStringLiteral("CENTER");
    case 4:
        return QStringLiteral("RIGHT");
    default:
        return QString();
    }
}

// Builds the current UTC time as text by filling a tm from the clock and formatting it with a
// pattern from the string table.
QString GetGmtTimeString()
{
    const SystemTime now = clock_service::NowUtcFields();
    std::tm fields{};
    // A tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    // timegm fills in the day of the week and of the year.
    std::time_t t = timegm(&fields);
    // Reading the time back brings all fields, the weekday included, into agreement before they
    // are formatted.
    gmtime_r(&t, &fields);

    const QByteArray format = LoadString(kIdsGmtTimeFormat).toLatin1();
    std::array<char, 256> text{};
    const locale_t c = CLocale();
    // The C locale keeps day and month names English whatever the user's language is. If it could
    // not be created, the program's current locale is used.
    const std::size_t n = c ? strftime_l(text.data(), text.size(), format.constData(), &fields, c)
                            : std::strftime(text.data(), text.size(), format.constData(), &fields);
    // The count is 0 when the result does not fit into the array, and the function then returns an
    // empty string.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(n));
}

namespace {

// The entity of a character markup gives a meaning to; empty for any other.
QLatin1String EntityOf(QChar c)
{
    switch (c.unicode()) {
    case u'&':
        return QLatin1String("&amp;");
    case u'"':
        return QLatin1String("&quot;");
    case u'<':
        return QLatin1String("&lt;");
    case u'>':
        return QLatin1String("&gt;");
    default:
        return {};
    }
}

// The text with each of the listed characters that has an entity replaced by it.
QString ReplaceByEntities(const QString& text, QStringView characters)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Each source character is looked at once, so the "&" of an inserted entity is not escaped
        // again.
        const QLatin1String entity = characters.contains(c) ? EntityOf(c) : QLatin1String();
        if (entity.isEmpty())
            out += c;
        else
            out += entity;
    }
    return out;
}

} // namespace

// Turns "a<b&c" into "a&lt;b&amp;c". Quotes stay, as they have no meaning between tags.
QString EscapeElementText(const QString& text)
{
    return ReplaceByEntities(text, u"&<>");
}

// Leaves "&" alone, so an address like "x?a=1&b=2" and references already in the value pass
// through unchanged.
QString EscapeAttributeValue(const QString& value)
{
    return ReplaceByEntities(value, u"\"<>");
}

// Makes text fit for a quoted script string; the caller adds the quotes.
QString EscapeScriptString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        const char16_t u = c.unicode();
        // Quotes, backslashes and control characters could end or break the string. The markup
        // characters are replaced as well, so that HTML parsing finds no tag, comment end or
        // reference in it. An apostrophe becomes \x27 and a line feed \x0a, which the script reads
        // back as the same characters.
        if (u < 0x20 || u == 0x7F || u == u'\\' || u == u'\'' || u == u'"' || u == u'&' || u == u'<' ||
            u == u'>')
            out += QStringLiteral("\\x%1").arg(static_cast<uint>(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
