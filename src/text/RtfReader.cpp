/*
 * Turns a stream of bytes into paragraphs, runs and embedded items. Read() cuts the input at its
 * first zero byte and hands it to ContentFromPlainText() or, when it opens like RTF, to a Reader,
 * whose Run() makes one pass and sends braces, control words, control symbols and text bytes to
 * their handlers. A '{' pushes a copy of the State and a '}' brings it back, so character formats
 * and destinations end with their group, while paragraph formats live in m_para and outlast it.
 * Bytes that need a code page wait in m_pendingBytes and have to be flushed before the format, the
 * destination or the group changes.
 */
#include "text/RtfReader.h"

#include "platform/Codec1252.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <algorithm>
#include <map>
#include <optional>

namespace {

constexpr int kMaxWordLength = 32;
constexpr int kMaxDigits = 10;
constexpr qint64 kNumberLimit = 0x7FFFFFFF;
// More skipped characters after \uN than any real \uc asks for.
constexpr int kMaxUnicodeSkip = 16;
// An inch has 1440 twips and, at 96 dpi, 96 pixels: 1440 / 96 = 15.
constexpr int kTwipsPerPixel = 15;
// The largest picture of an item that is decoded for drawing.
constexpr int kMaxPictureMegabytes = 16;

// Where characters go at the moment. Text leads to the paragraphs, FontEntry to a font's name; in
// a ColorTable the ';' alone counts, and Skip drops them.
enum class Dest { Text, FontTable, FontEntry, ColorTable, Skip };

// One font of the font table, filled word by word in Word(). The family sits in the high nibble
// and the pitch in the low bits, so that SelectFont() can simply join them.
struct FontDef {
    QString name;
    BYTE family = 0; // the pitch-and-family family nibble
    BYTE pitch = 0;
    BYTE charset = 0;
    int codePage = 0; // \cpg, 0 when not given
};

// What a group inherits from its parent and loses at its end. Anything that must survive a '}'
// belongs in Reader instead.
struct State {
    Dest dest = Dest::Text;
    CRtfCharFormat chars;
    // -1 until a font is selected; AddByte() then decodes with the document's own code page.
    int fontIndex = -1;
    int uc = 1;
    bool inField = false;
    // Where the group starts in the input.
    qsizetype groupStart = 0;
};

// The code page of a font's character set.
int CodePageOfCharset(int charset)
{
    static const std::map<int, int> pages{{161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
                                          {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {128, 932},
                                          {129, 949},  {134, 936},  {136, 950}};
    const auto it = pages.find(charset);
    return it == pages.end() ? 1252 : it->second;
}

// Decodes the bytes of one code page. If Qt has no decoder of that name, or a single byte sequence
// does not fit, the whole batch is read as Windows-1252, so no bytes are lost to an unknown page.
QString DecodeBytes(const QByteArray& bytes, int codePage)
{
    if (codePage != 1252 && codePage != 0) {
        QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(codePage));
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    return codec1252::Decode(bytes);
}

// Unpaired surrogates become U+FFFD: the engine and the writer only see whole characters.
QString FixSurrogates(QString text)
{
    // A high half followed by a low half is stepped over as a pair; any half on its own is
    // replaced in place, so the length never changes.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else
                text[i] = QChar(0xFFFD);
        } else if (c.isLowSurrogate()) {
            text[i] = QChar(0xFFFD);
        }
    }
    return text;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// hasParam tells "\b" (on) from "\b0" (off), since param is 0 in both.
struct ControlWordToken {
    QByteArray word;
    bool hasParam = false;
    int param = 0;
};

// The control word whose first letter is at `at` (after its backslash), with its number
// and the blank that ends it; `at` moves past them. Letters beyond the longest word are
// dropped with it, and numbers are clamped.
ControlWordToken ReadControlWord(const QByteArray& in, qsizetype& at)
{
    ControlWordToken t;
    const qsizetype start = at;
    while (at < in.size() && IsLetter(in[at]))
        ++at;
    // For "fs24 x" the word is "fs", the number 24, and `at` ends on the 'x'.
    t.word = in.mid(start, std::min<qsizetype>(at - start, kMaxWordLength));
    bool negative = false;
    if (at < in.size() && in[at] == '-') {
        negative = true;
        ++at;
    }
    qint64 value = 0;
    int digits = 0;
    while (at < in.size() && in[at] >= '0' && in[at] <= '9') {
        // Digits past the tenth are consumed but not counted. Clamping at each step keeps the
        // product within 64 bits, and the limit can be negated within an int.
        if (digits++ < kMaxDigits)
            value = std::min<qint64>(value * 10 + (in[at] - '0'), kNumberLimit);
        t.hasParam = true;
        ++at;
    }
    // Exactly one blank belongs to the word; a second one is text.
    if (at < in.size() && in[at] == ' ')
        ++at;
    t.param = static_cast<int>(negative ? -value : value);
    return t;
}

// An item's group from its '{' at `from` to its matching '}': its bytes, its size words
// and the data of its (innermost last) picture. Braces are counted without a limit and
// \bin data is stepped over, so the group ends where it ends whatever it nests. Returns
// the position after the group, or -1 when the input ends first.
qsizetype ScanItemGroup(const QByteArray& in, qsizetype from, CRtfObject& item)
{
    int depth = 0;
    // The depth of the picture group being read, -1 outside one.
    int pictDepth = -1;
    int picW = 0, picH = 0, goalW = 0, goalH = 0;
    QByteArray hex, bin;
    qsizetype i = from;
    while (i < in.size()) {
        const char c = in[i];
        if (c == '{') {
            ++depth;
            ++i;
        } else if (c == '}') {
            // Compared before the depth goes down: this brace closes the group that \pict stood
            // in.
            if (depth == pictDepth)
                pictDepth = -1;
            --depth;
            ++i;
            if (depth == 0)
                break;
        } else if (c == '\\') {
            ++i;
            if (i >= in.size())
                break;
            if (!IsLetter(in[i])) {
                // Three characters for the quote and two hex digits, one for any other symbol.
                // Stepping over the symbol keeps "\{" and "\}" out of the brace count.
                i += in[i] == '\'' ? 3 : 1;
                continue;
            }
            const ControlWordToken token = ReadControlWord(in, i);
            const QByteArray& word = token.word;
            const int param = token.param;
            if (word == "bin") {
                // The count is held within the input. ReadControlWord() has already taken the
                // blank after the number, so the data starts right at i.
                const qsizetype n = std::min<qsizetype>(std::max(param, 0), in.size() - i);
                if (pictDepth >= 0)
                    bin = in.mid(i, n);
                i += n;
            } else if (word == "pict") {
                // A later \pict starts afresh, which is why the last picture found is the one that
                // is decoded.
                pictDepth = depth;
                hex.clear();
                bin.clear();
            } else if (word == "picw") {
                picW = param;
            } else if (word == "pich") {
                picH = param;
            } else if (word == "picwgoal" || word == "objw") {
                // The object's and the picture's widths share one variable, in twips; whichever
                // comes last in the group wins.
                goalW = param;
            } else if (word == "pichgoal" || word == "objh") {
                goalH = param;
            }
        } else {
            // Characters directly in the picture's group are its hex data; those of groups nested
            // in it are not. The buffer stops growing at 64 MiB of digits.
            if (pictDepth >= 0 && depth == pictDepth && hex.size() < (qsizetype(64) << 20))
                hex.append(c);
            ++i;
        }
    }
    if (depth != 0)
        return -1;
    item.groupBytes = in.mid(from, i - from);
    // Binary data takes precedence over hex. fromHex() passes over blanks and line ends between
    // the digits.
    QByteArray data = bin.isEmpty() ? QByteArray::fromHex(hex) : bin;
    if (!data.isEmpty()) {
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        // By the size the picture states, before it is read (the readers' own allocation
        // limit is the whole process's, not this reader's).
        const QSize stated = reader.size();
        // At 4 bytes a pixel the limit is 16777216 bytes, so 2048 x 2048 is just accepted. A
        // picture that is too large or cannot be read leaves the item without an image, but its
        // bytes and size are kept.
        QImage image;
        if (stated.isValid() &&
            4LL * stated.width() * stated.height() <= (qint64(kMaxPictureMegabytes) << 20) &&
            reader.read(&image))
            item.picture = image;
    }
    // A goal size of 1500 twips gives 100 pixels; without a goal the stated \picw or \pich is
    // taken as it is. Each axis chooses for itself.
    int w = goalW > 0 ? goalW / kTwipsPerPixel : picW;
    int h = goalH > 0 ? goalH / kTwipsPerPixel : picH;
    // If either side is missing, both come from the decoded picture, so that its proportions hold.
    if ((w <= 0 || h <= 0) && !item.picture.isNull()) {
        w = item.picture.width();
        h = item.picture.height();
    }
    // An item with neither a size nor a picture still gets 1 x 1, never an empty box.
    item.size = CSize(std::clamp(w, 1, 4000), std::clamp(h, 1, 4000));
    return i;
}

// The parser for one stream, good for one Run(): position, tables and output all start empty and
// are not reset.
class Reader {
  public:
    explicit Reader(const QByteArray& input) : m_in(input) {}

    CRtfContent Run();

  private:
    // ---- tokens ----
    bool AtEnd() const { return m_pos >= m_in.size(); }
    void ControlWord();
    void ControlSymbol(char c);
    void Word(const QByteArray& word, bool hasParam, int param);
    void GroupOpen();
    void GroupClose();
    void SkipBin(int count);

    // ---- text ----
    void AddChar(char16_t c, bool item = false);
    void AddByte(unsigned char b);
    void FlushBytes();
    void EndParagraph();
    void AddItem(CRtfObject item);
    // Reads the group of an \\object or \\pict whole as one item.
    void TakeItem();
    bool Skipping() const;
    // Whether the current word is the first of a group of its own (after an optional \*):
    // only such a group can be kept whole as an item.
    bool OpensItsGroup() const;

    // ---- tables ----
    void FontText(char16_t c);
    COLORREF ColorAt(int index, bool& isAuto) const;
    void SelectFont(int index);

    // A reference, not a copy: the caller's bytes must outlive the reader.
    const QByteArray& m_in;
    qsizetype m_pos = 0;
    State m_state;
    // One saved State for each open group, so its size is 1 directly inside the document's group.
    std::vector<State> m_stack;
    // Groups opened beyond the depth limit. They are only counted, to match their closing braces,
    // and share the state of the deepest group on the stack.
    int m_overflowDepth = 0;
    int m_ucSkip = 0;

    CRtfContent m_out;
    // The paragraph being built. Its format carries over to the next one until \pard.
    CRtfParagraph m_para;
    // Bytes not yet decoded, all of m_pendingCodePage. They are kept together because a character
    // of a double-byte page may arrive as two \' symbols.
    QByteArray m_pendingBytes;
    int m_pendingCodePage = 1252;
    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    std::map<int, FontDef> m_fonts;
    int m_currentFontDef = -1;
    QString m_fontName;
    // The document group's format at its closing brace, kept because the pop right after it would
    // lose it.
    CRtfCharFormat m_lastChars;
    std::vector<COLORREF> m_colors;
    // Parallel to m_colors: true for an entry that named no red, green or blue.
    std::vector<bool> m_colorAuto;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorTouched = false;
    qsizetype m_wordStart = 0; // where the control word being handled starts
    int m_objectDepth = 0;
    bool m_ended = false;
    // True from a paragraph end until the next character; tells Run() whether a last paragraph is
    // still due.
    bool m_sawParEnd = false;
};

bool Reader::OpensItsGroup() const
{
    if (m_stack.size() < 2)
        return false; // the document's own group
    // Line ends are no text; anything else before the word (a blank too) would be.
    QByteArray between = m_in.mid(m_state.groupStart + 1, m_wordStart - m_state.groupStart - 1);
    // For "{\pict" nothing is left between the brace and the word's backslash; a word before it,
    // as in "{\b\pict", leaves "\b" and the answer is no.
    between.replace('\r', QByteArray()).replace('\n', QByteArray());
    return m_in.at(m_state.groupStart) == '{' && (between.isEmpty() || between == "\\*");
}

// True in the font and colour tables as well as in Skip, so callers must deal with the tables
// before they ask.
bool Reader::Skipping() const
{
    return m_state.dest != Dest::Text;
}

// Decodes the waiting bytes into the current destination and format. Callers run it before they
// change either, or the text would take on what comes after it.
void Reader::FlushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    // The buffer is emptied first, so nothing called from here can see the same bytes again.
    const QByteArray bytes = std::exchange(m_pendingBytes, {});
    const QString text = DecodeBytes(bytes, m_pendingCodePage);
    if (m_state.dest == Dest::FontEntry) {
        m_fontName.append(QString(text).remove(QChar(0))); // no character 0, as in the text
        return;
    }
    for (const QChar c : text)
        AddChar(c.unicode());
}

void Reader::AddByte(unsigned char b)
{
    if (m_ucSkip > 0) {
        --m_ucSkip;
        return;
    }
    if (m_state.dest == Dest::FontEntry) {
        if (b == ';') {
            FontText(u';');
            return;
        }
        // A name is decoded by the entry's own \cpg or, without one, by its character set, so
        // those words have to precede the name.
        int page = 1252;
        if (m_currentFontDef >= 0) {
            const FontDef& def = m_fonts[m_currentFontDef];
            page = def.codePage ? def.codePage : CodePageOfCharset(def.charset);
        }
        if (!m_pendingBytes.isEmpty() && page != m_pendingCodePage)
            FlushBytes();
        m_pendingCodePage = page;
        m_pendingBytes.append(char(b));
        return;
    }
    if (Skipping())
        return;
    // A selected font found in the table decides the page, even when that comes out as 1252; the
    // document's page serves while there is no such font.
    int page = m_ansiCodePage;
    if (m_state.fontIndex >= 0) {
        const auto it = m_fonts.find(m_state.fontIndex);
        if (it != m_fonts.end())
            page = it->second.codePage ? it->second.codePage : CodePageOfCharset(it->second.charset);
    }
    // A batch holds one code page only; a change of page closes it.
    if (!m_pendingBytes.isEmpty() && page != m_pendingCodePage)
        FlushBytes();
    m_pendingCodePage = page;
    m_pendingBytes.append(char(b));
}

// The single way for characters into the paragraph, the font names and the colour table.
void Reader::AddChar(char16_t c, bool item)
{
    if (c == 0)
        return;
    if (c == rtf::kObjectChar && !item)
        c = 0xFFFD; // only an item is an item
    if (m_state.dest == Dest::FontEntry) {
        FontText(c);
        return;
    }
    if (m_state.dest == Dest::ColorTable) {
        // A ';' ends an entry, an empty one too: "{\colortbl;\red255;}" gives entry 0 as automatic
        // and entry 1 as RGB 255, 0, 0.
        if (c == u';') {
            m_colors.push_back(RGB(m_red, m_green, m_blue));
            m_colorAuto.push_back(!m_colorTouched);
            m_red = m_green = m_blue = 0;
            m_colorTouched = false;
        }
        return;
    }
    if (Skipping())
        return;
    m_sawParEnd = false;
    std::vector<CRtfRun>& runs = m_para.runs;
    // Formats are compared by value, so words that change nothing, such as "\b\b0", do not split a
    // run.
    if (runs.empty() || !(runs.back().format == m_state.chars))
        runs.push_back(CRtfRun{QString(), m_state.chars});
    runs.back().text.append(QChar(c));
}

// Collects a font's name up to the ';' that completes the entry.
void Reader::FontText(char16_t c)
{
    if (c != u';') {
        // Bytes that came before this character must stand before it in the name.
        FlushBytes();
        m_fontName.append(QChar(c));
        return;
    }
    FlushBytes();
    // Without a preceding \f there is no entry to name, and the collected text is discarded.
    if (m_currentFontDef >= 0)
        m_fonts[m_currentFontDef].name = m_fontName.trimmed();
    m_fontName.clear();
}

void Reader::EndParagraph()
{
    FlushBytes();
    m_para.endFormat = m_state.chars;
    // Copied, not moved: the next paragraph starts with the same format, and only the runs are
    // cleared.
    m_out.paragraphs.push_back(m_para);
    m_para.runs.clear();
    m_sawParEnd = true;
}

// Any index outside the table answers automatic, so \cf words without a colour table are harmless
// to look up.
COLORREF Reader::ColorAt(int index, bool& isAuto) const
{
    if (index < 0 || index >= static_cast<int>(m_colors.size())) {
        isAuto = true;
        return 0;
    }
    isAuto = m_colorAuto[index];
    return m_colors[index];
}

void Reader::SelectFont(int index)
{
    // The index is kept even for a font the table lacks; the face, family and charset then stay as
    // they were.
    m_state.fontIndex = index;
    const auto it = m_fonts.find(index);
    if (it == m_fonts.end())
        return;
    m_state.chars.face = it->second.name;
    // A swiss font of pitch 2 gives 0x20 | 2 = 0x22.
    m_state.chars.pitchAndFamily = BYTE(it->second.family | it->second.pitch);
    m_state.chars.charset = it->second.charset;
}

void Reader::GroupOpen()
{
    FlushBytes();
    m_ucSkip = 0;
    if (static_cast<int>(m_stack.size()) >= rtf::kMaxDepth) {
        ++m_overflowDepth;
        return;
    }
    m_stack.push_back(m_state);
    // m_pos is already past the '{'. OpensItsGroup() and TakeItem() rely on this being the brace
    // itself.
    m_state.groupStart = m_pos - 1;
    if (m_state.dest == Dest::FontTable)
        m_state.dest = Dest::FontEntry;
}

// Undoes GroupOpen(). The flush comes first, because the bytes belong to the group that is ending.
void Reader::GroupClose()
{
    FlushBytes();
    m_ucSkip = 0;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.empty()) {
        m_ended = true; // the closing brace of the document, or one too many
        return;
    }
    // An entry closed without its ';' still gets its name.
    if (m_state.dest == Dest::FontEntry && !m_fontName.isEmpty())
        FontText(u';');
    if (m_stack.size() == 1)
        m_lastChars = m_state.chars; // the document group's last format

    m_state = m_stack.back();
    m_stack.pop_back();
    if (m_stack.empty())
        m_ended = true;
}

// Adds the item and its character in one step, which keeps the n-th U+FFFC of the text matched to
// the n-th entry of `objects`.
void Reader::AddItem(CRtfObject item)
{
    if (Skipping())
        return; // inside a skipped destination: not part of the text
    m_out.objects.push_back(std::move(item));
    AddChar(rtf::kObjectChar, true);
}

// Rescans from the group's brace and continues behind its end. The caller has made sure that the
// group is on the stack and not beyond the depth limit.
void Reader::TakeItem()
{
    CRtfObject item;
    const qsizetype end = ScanItemGroup(m_in, m_state.groupStart, item);
    if (end < 0) {
        // An item group the input never closes: nothing after it is text.
        m_pos = m_in.size();
        return;
    }
    m_pos = end;
    // The jump passes the closing '}', so GroupClose() never sees it and the state is restored
    // here. This has to precede AddItem(): the item takes the surrounding text's format and
    // destination.
    m_state = m_stack.back();
    m_stack.pop_back();
    if (m_stack.empty())
        m_ended = true;
    AddItem(std::move(item));
}

void Reader::SkipBin(int count)
{
    m_pos += std::min<qsizetype>(std::max(count, 0), m_in.size() - m_pos);
}

void Reader::ControlSymbol(char c)
{
    switch (c) {
    case '\'': {
        auto hex = [&](char h) -> int {
            if (h >= '0' && h <= '9')
                return h - '0';
            if (h >= 'a' && h <= 'f')
                return h - 'a' + 10;
            if (h >= 'A' && h <= 'F')
                return h - 'A' + 10;
            return -1;
        };
        int value = 0;
        // Stops at the first character that is no hex digit and leaves it in the input: "\'4g"
        // gives byte 4 and then the text 'g'.
        for (int i = 0; i < 2 && !AtEnd(); ++i) {
            const int d = hex(m_in[m_pos]);
            if (d < 0)
                break;
            value = value * 16 + d;
            ++m_pos;
        }
        AddByte(static_cast<unsigned char>(value));
        return;
    }
    case '*':
        if (m_state.dest == Dest::Text || m_state.dest == Dest::FontEntry)
            m_state.dest = Dest::Skip; // an optional destination; those we know are set again
        return;
    case '~':
        FlushBytes();
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        AddChar(0x00A0);
        return;
    // The non-breaking hyphen is kept as a plain one.
    case '_':
        FlushBytes();
        AddChar(u'-');
        return;
    // An optional hyphen shows only at a line break, so none goes into the text.
    case '-':
        return;
    // A backslash before a line end means the same as \par.
    case '\n':
    case '\r':
        Word("par", false, 0);
        return;
    // The symbol stands for itself, which is how "\\", "\{" and "\}" become text.
    default:
        FlushBytes();
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        AddChar(static_cast<unsigned char>(c));
        return;
    }
}

void Reader::ControlWord()
{
    m_wordStart = m_pos - 1;
    const ControlWordToken token = ReadControlWord(m_in, m_pos);
    if (token.word != "bin" && token.word != "u")
        FlushBytes();
    Word(token.word, token.hasParam, token.param);
}

void Reader::Word(const QByteArray& w, bool hasParam, int param)
{
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !hasParam || param != 0;
    // Handled before the skip count and the destination: binary data may contain braces and
    // backslashes, and must be stepped over even in a group that is dropped.
    if (w == "bin") {
        FlushBytes();
        SkipBin(param);
        return;
    }
    if (m_ucSkip > 0 && w != "u") {
        --m_ucSkip;
        return;
    }
    // Destinations first: they decide what the rest of the group is.
    if (w == "fonttbl") {
        m_state.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        m_state.dest = Dest::ColorTable;
        return;
    }
    if (w == "shppict") {
        if (m_state.dest == Dest::Skip)
            m_state.dest = Dest::Text; // the picture of a shape: its \pict is the item
        return;
    }
    if (w == "object" || w == "pict") {
        // The whole group is one item, read apart from the text whatever it holds.
        if (m_state.dest == Dest::Text && m_overflowDepth == 0 && OpensItsGroup())
            TakeItem();
        else if (m_state.dest == Dest::Text)
            m_state.dest = Dest::Skip;
        return;
    }
    // A field's instruction is dropped and its result is shown.
    if (w == "fldinst") {
        m_state.dest = Dest::Skip;
        return;
    }
    if (w == "fldrslt") {
        if (m_state.dest == Dest::Skip)
            m_state.dest = Dest::Text; // \*\fldrslt is still the visible result
        return;
    }
    if (w == "field")
        return;
    // Groups whose contents are not body text. Skip lasts until the group closes, and groups
    // inside inherit it.
    static const char* const skipped[] = {"stylesheet",   "info",
                                          "header",       "footer",
                                          "headerl",      "headerr",
                                          "headerf",      "footerl",
                                          "footerr",      "footerf",
                                          "footnote",     "annotation",
                                          "listtable",    "listoverridetable",
                                          "revtbl",       "rsidtbl",
                                          "generator",    "xmlnstbl",
                                          "themedata",    "colorschememapping",
                                          "latentstyles", "datastore",
                                          "pntext",       "pntxta",
                                          "pntxtb",       "filetbl",
                                          "private",      "bkmkstart",
                                          "bkmkend",      "nonshppict",
                                          "userprops",    "template",
                                          "txe",          "xe",
                                          "tc",           "atnid",
                                          "atnauthor",    "mmathPr",
                                          "pgdsctbl"};
    for (const char* s : skipped) {
        if (w == s) {
            m_state.dest = Dest::Skip;
            return;
        }
    }

    // RTF writes the code as a signed 16-bit number: -3913 + 65536 = 61623, which is U+F0B7.
    if (w == "u") {
        FlushBytes();
        if (m_state.dest == Dest::Text || m_state.dest == Dest::FontEntry)
            AddChar(static_cast<char16_t>(param < 0 ? param + 65536 : param));
        // Set in dropped groups too.
        m_ucSkip = m_state.uc;
        return;
    }
    if (m_state.dest == Dest::FontTable || m_state.dest == Dest::FontEntry) {
        if (w == "f") {
            m_state.dest = Dest::FontEntry;
            m_currentFontDef = param;
            // Creates the entry if it is new, so that the words after it and SelectFont() find it.
            m_fonts[param];
        } else if (m_currentFontDef >= 0) {
            FontDef& def = m_fonts[m_currentFontDef];
            if (w == "fnil")
                def.family = 0;
            else if (w == "froman")
                def.family = 0x10;
            else if (w == "fswiss")
                def.family = 0x20;
            else if (w == "fmodern")
                def.family = 0x30;
            else if (w == "fscript")
                def.family = 0x40;
            else if (w == "fdecor")
                def.family = 0x50;
            else if (w == "fprq")
                def.pitch = BYTE(std::clamp(param, 0, 3));
            else if (w == "fcharset")
                def.charset = BYTE(std::clamp(param, 0, 255));
            else if (w == "cpg")
                def.codePage = std::clamp(param, 0, 65535);
        }
        return;
    }
    if (m_state.dest == Dest::ColorTable) {
        if (w == "red")
            m_red = std::clamp(param, 0, 255), m_colorTouched = true;
        else if (w == "green")
            m_green = std::clamp(param, 0, 255), m_colorTouched = true;
        else if (w == "blue")
            m_blue = std::clamp(param, 0, 255), m_colorTouched = true;
        return;
    }
    if (m_state.dest != Dest::Text)
        return;

    // ---- header ----
    if (w == "ansicpg") {
        m_ansiCodePage = param > 0 ? param : 1252;
    } else if (w == "deff") {
        // Only remembered, since the font table usually follows; \plain is what selects it.
        m_defaultFont = param;
    } else if (w == "deftab") {
        m_out.defaultTab = std::clamp(param, 1, 31680);
    }
    // ---- paragraph ----
    else if (w == "par") {
        EndParagraph();
    } else if (w == "pard") {
        const CRtfParaFormat fresh;
        m_para.format = fresh;
    } else if (w == "line") {
        AddChar(u'\n');
    } else if (w == "tab") {
        AddChar(u'\t');
    } else if (w == "li") {
        // \li is the left edge of the lines after the first; the first adds \fi to it.
        const int fi = -m_para.format.offset;
        // Either order of the two words gives the same result. \li720 then \fi-360: start 720,
        // then 360 with offset 360. \fi-360 then \li720: start -360 with offset 360, then 360.
        // Both ways the following lines begin at 360 + 360 = 720.
        m_para.format.startIndent = std::clamp(param, -31680, 31680) + fi;
    } else if (w == "fi") {
        const int li = m_para.format.startIndent + m_para.format.offset;
        const int fi = std::clamp(param, -31680, 31680);
        m_para.format.startIndent = li + fi;
        m_para.format.offset = -fi;
    } else if (w == "ri") {
        m_para.format.rightIndent = std::clamp(param, -31680, 31680);
    } else if (w == "tx") {
        // The rich-edit control holds 32 tab stops; further ones are ignored.
        if (m_para.format.tabs.size() < 32)
            m_para.format.tabs.push_back(std::clamp(param, 0, 31680));
    } else if (w == "ql" || w == "qj") {
        m_para.format.alignment = 1;
    } else if (w == "qr") {
        m_para.format.alignment = 2;
    } else if (w == "qc") {
        m_para.format.alignment = 3;
    }
    // ---- character ----
    else if (w == "plain") {
        const int uc = m_state.uc;
        m_state.chars = CRtfCharFormat();
        // After the reset, because it fills in fields of the fresh format.
        SelectFont(m_defaultFont);
        m_state.uc = uc;
    } else if (w == "f") {
        SelectFont(param);
    } else if (w == "fs") {
        // The number is in half-points of 10 twips each: \fs24 is 240 twips, or 12 points. A bare
        // \fs means 24.
        m_state.chars.sizeTwips = std::clamp(hasParam ? param : 24, 2, 3276) * 10;
    } else if (w == "b") {
        m_state.chars.bold = on;
    } else if (w == "i") {
        m_state.chars.italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") {
        // The model has a single underline, so every style of it becomes that one.
        m_state.chars.underline = on;
    } else if (w == "ulnone") {
        m_state.chars.underline = false;
    } else if (w == "strike") {
        m_state.chars.strike = on;
    } else if (w == "cf") {
        bool isAuto = true;
        m_state.chars.color = ColorAt(param, isAuto);
        m_state.chars.autoColor = isAuto;
        if (isAuto)
            m_state.chars.color = 0;
    } else if (w == "highlight") {
        bool isAuto = true;
        const COLORREF c = ColorAt(param, isAuto);
        // Index 0 means no highlight, whatever the table's first entry holds.
        m_state.chars.hasHighlight = param != 0 && !isAuto;
        m_state.chars.highlight = m_state.chars.hasHighlight ? c : 0;
    } else if (w == "up") {
        m_state.chars.offsetTwips = std::clamp(hasParam ? param : 6, 0, 3276) * 10;
    } else if (w == "dn") {
        m_state.chars.offsetTwips = -std::clamp(hasParam ? param : 6, 0, 3276) * 10;
    } else if (w == "uc") {
        m_state.uc = std::clamp(param, 0, kMaxUnicodeSkip);
    } else if (w == "emdash") {
        AddChar(0x2014);
    } else if (w == "endash") {
        AddChar(0x2013);
    } else if (w == "bullet") {
        AddChar(0x2022);
    } else if (w == "lquote") {
        AddChar(0x2018);
    } else if (w == "rquote") {
        AddChar(0x2019);
    } else if (w == "ldblquote") {
        AddChar(0x201C);
    } else if (w == "rdblquote") {
        AddChar(0x201D);
    }
}

// The main loop. It ends with the input or with the document group's closing brace; anything after
// that brace is not read.
CRtfContent Reader::Run()
{
    m_state.dest = Dest::Text;
    // "{\rtf" is the document group.
    while (!AtEnd() && !m_ended) {
        const char c = m_in[m_pos];
        if (c == '{') {
            ++m_pos;
            GroupOpen();
        } else if (c == '}') {
            ++m_pos;
            GroupClose();
        } else if (c == '\\') {
            ++m_pos;
            if (AtEnd())
                break;
            const char n = m_in[m_pos];
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
                ControlWord();
            } else {
                ++m_pos;
                ControlSymbol(n);
            }
        } else if (c == '\r' || c == '\n') {
            // Raw line ends only lay out the file; they are neither text nor fallback characters.
            ++m_pos;
        } else {
            ++m_pos;
            // In a font entry ASCII bytes take this way too, so that a name is decoded as a whole
            // in its font's code page.
            if (static_cast<unsigned char>(c) >= 0x80 || m_state.dest == Dest::FontEntry) {
                AddByte(static_cast<unsigned char>(c));
            } else {
                // Keeps the order: bytes still waiting precede this character.
                FlushBytes();
                if (m_ucSkip > 0) {
                    --m_ucSkip;
                    continue;
                }
                AddChar(static_cast<unsigned char>(c));
            }
        }
    }
    FlushBytes();
    // An item group left open at the end of the input is dropped.
    // The paragraph after the last \par holds what followed it; the control's own final
    // paragraph end absorbs a last \par with nothing after it.
    if (!m_sawParEnd || m_out.paragraphs.empty()) {
        // Once the document group is closed, m_state is back to its defaults, so the saved format
        // is used; in input that breaks off, the current state still holds it.
        m_para.endFormat = m_ended ? m_lastChars : m_state.chars;
        m_out.paragraphs.push_back(m_para);
    }
    for (CRtfParagraph& p : m_out.paragraphs)
        for (CRtfRun& run : p.runs)
            run.text = FixSurrogates(run.text);
    return m_out;
}

} // namespace

// Joins the runs as they are, so items appear as U+FFFC and line breaks as '\n'. No '\r' follows
// the last paragraph.
QString CRtfContent::PlainText() const
{
    QString text;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            text.append(u'\r');
        for (const CRtfRun& run : paragraphs[i].runs)
            text.append(run.text);
    }
    return text;
}

namespace rtf {

bool LooksLikeRtf(const QByteArray& bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

// Splits at the line ends; the last piece is a paragraph too, so "a\r\n" gives "a" and an empty
// one, and empty text gives one empty paragraph.
CRtfContent ContentFromPlainText(const QString& text, const CRtfCharFormat& format)
{
    CRtfContent content;
    CRtfParagraph para;
    para.endFormat = format;
    QString current;
    auto flush = [&] {
        para.runs.clear();
        // An empty paragraph has no run; its format is then held by endFormat alone.
        if (!current.isEmpty())
            para.runs.push_back(CRtfRun{current, format});
        content.paragraphs.push_back(para);
        current.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // "\r\n" is one end, not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            flush();
        } else if (c == u'\n' || c == QChar::ParagraphSeparator) {
            flush();
        } else if (c == QChar::LineSeparator) {
            // U+2028 stays inside the paragraph, as \line does in RTF.
            current.append(u'\n');
        } else if (c.unicode() == kObjectChar || (c.unicode() < 0x20 && c != u'\t')) {
            continue; // no items and no control characters in plain text
        } else {
            current.append(c);
        }
    }
    flush();
    for (CRtfParagraph& p : content.paragraphs)
        for (CRtfRun& run : p.runs)
            run.text = FixSurrogates(run.text);
    return content;
}

CRtfContent Read(const QByteArray& input)
{
    QByteArray bytes = input;
    // The cut comes before the test for RTF, so both ways of reading see the same bytes.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    if (!LooksLikeRtf(bytes))
        return ContentFromPlainText(codec1252::Decode(bytes), CRtfCharFormat());
    Reader reader(bytes);
    return reader.Run();
}

} // namespace rtf
