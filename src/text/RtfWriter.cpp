/*
 * Turns a CRtfContent into RTF bytes in two passes over the same paragraphs. The first pass
 * gathers the fonts and colours in use into numbered tables; the second writes the header, those
 * tables and then each paragraph, naming fonts and colours by their table numbers. Both passes
 * must look at the same formats, because a number is fetched with at(), which throws for a key the
 * first pass did not store. Object groups are taken from the content's list in the order their
 * placeholder characters turn up in the text.
 */
#include "text/RtfWriter.h"

#include "platform/Codec1252.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

using FontKey = std::tuple<QString, BYTE, BYTE>;

FontKey KeyOf(const CRtfCharFormat& f)
{
    return {f.face, f.pitchAndFamily, f.charset};
}

// The default font gets no table entry. Text in it is written with \plain and no \f, and \deff
// then carries a number that no entry has.
bool IsDefaultFont(const FontKey& key)
{
    return std::get<0>(key).isEmpty() && std::get<1>(key) == 0 && std::get<2>(key) == 0;
}

// Character sets whose \'xx bytes readers take as Windows-1252.
bool CharsetIs1252(BYTE charset)
{
    return charset == 0 || charset == 1 || charset == 2 || charset == 255 || charset == 77;
}

const char* FamilyWord(BYTE pitchAndFamily)
{
    // The high four bits hold the family; the low two hold the pitch, which Run writes separately
    // as \fprq.
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return "\\froman";
    case 0x20:
        return "\\fswiss";
    case 0x30:
        return "\\fmodern";
    case 0x40:
        return "\\fscript";
    case 0x50:
        return "\\fdecor";
    default:
        return "\\fnil";
    }
}

void AppendUnicode(QByteArray& out, char16_t c)
{
    out += "\\u";
    out += QByteArray::number(static_cast<int>(static_cast<std::int16_t>(c)));
    out += '?';
}

void AppendText(QByteArray& out, const QString& text, bool as1252, bool inFontName)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t' && !inFontName) {
            out += "\\tab ";
        } else if (c == u'\n' && !inFontName) {
            out += "\\line ";
        } else if (c < 0x20 || c == 0x7F) {
            // Inside a font name, tab and newline land here as well, since \tab and \line are text
            // controls.
            AppendUnicode(out, c);
        } else if (c < 0x80) {
            out += char(c);
        } else if (const auto b = codec1252::FromUnicode(c); b && as1252) {
            // Two hex digits, high half first: U+00E9 is byte E9 and becomes \'e9.
            static const char* const hex = "0123456789abcdef";
            out += "\\'";
            out += hex[*b >> 4];
            out += hex[*b & 15];
        } else {
            AppendUnicode(out, c);
        }
    }
}

class Writer {
  public:
    explicit Writer(const CRtfContent& content) : m_content(content) {}
    QByteArray Run();

  private:
    void CollectTables();
    void CharProps(QByteArray& out, const CRtfCharFormat& f);
    // Valid only after CollectTables, and only for a colour that pass has seen.
    int ColorIndex(COLORREF c) const { return m_colorIndex.at(c); }

    // Held by reference, so the content must outlive the writer.
    const CRtfContent& m_content;
    std::map<FontKey, int> m_fontIndex;
    // A font's position here is its \f number.
    std::vector<FontKey> m_fonts;
    bool m_usesDefaultFont = false;
    std::map<COLORREF, int> m_colorIndex;
    std::vector<COLORREF> m_colors;
};

void Writer::CollectTables()
{
    auto font = [&](const CRtfCharFormat& f) {
        const FontKey key = KeyOf(f);
        if (IsDefaultFont(key)) {
            m_usesDefaultFont = true;
        } else if (!m_fontIndex.contains(key)) {
            m_fontIndex.emplace(key, static_cast<int>(m_fonts.size()));
            m_fonts.push_back(key);
        }
        auto color = [&](COLORREF c) {
            if (!m_colorIndex.contains(c)) {
                // Pushing before taking the size makes numbering start at 1: the first colour
                // leaves a size of 1 and is written as \cf1.
                m_colors.push_back(c);
                m_colorIndex.emplace(c, static_cast<int>(m_colors.size())); // 0 is the auto entry
            }
        };
        // The same two flags guard ColorIndex in CharProps; if the tests differed, a lookup there
        // could throw.
        if (!f.autoColor)
            color(f.color);
        if (f.hasHighlight)
            color(f.highlight);
    };
    for (const CRtfParagraph& p : m_content.paragraphs) {
        for (const CRtfRun& run : p.runs)
            font(run.format);
        // The paragraph mark has a format of its own, which may use a font or colour that no run
        // has.
        font(p.endFormat);
    }
}

void Writer::CharProps(QByteArray& out, const CRtfCharFormat& f)
{
    // \plain resets the character properties, so only those that are set need writing and nothing
    // has to be switched off.
    out += "\\plain";
    const FontKey key = KeyOf(f);
    if (!IsDefaultFont(key)) {
        out += "\\f";
        out += QByteArray::number(m_fontIndex.at(key));
    }
    out += "\\fs";
    // Twips become half-points, ten twips each, rounded to the nearest: 200 gives \fs20 and 205
    // gives \fs21. The clamp keeps the result between 2 and 3276.
    out += QByteArray::number(std::clamp((f.sizeTwips + 5) / 10, 2, 3276));
    if (f.bold)
        out += "\\b";
    if (f.italic)
        out += "\\i";
    if (f.underline)
        out += "\\ul";
    if (f.strike)
        out += "\\strike";
    if (!f.autoColor) {
        out += "\\cf";
        out += QByteArray::number(ColorIndex(f.color));
    }
    if (f.hasHighlight) {
        out += "\\highlight";
        out += QByteArray::number(ColorIndex(f.highlight));
    }
    if (f.offsetTwips > 0) {
        out += "\\up";
        out += QByteArray::number(std::min((f.offsetTwips + 5) / 10, 3276));
    } else if (f.offsetTwips < 0) {
        // \dn takes a positive distance, so the sign is turned first: -60 twips gives \dn6.
        out += "\\dn";
        out += QByteArray::number(std::min((-f.offsetTwips + 5) / 10, 3276));
    }
    // The blank ends the last control word and is not text. Without it, a run starting with "5"
    // after \fs20 would read as \fs205.
    out += ' ';
}

QByteArray Writer::Run()
{
    CollectTables();
    QByteArray out;
    out.reserve(1024);
    // One past the last entry when the default font is in use: with two fonts in the table this is
    // 2, which matches neither \f0 nor \f1.
    const int deff = m_usesDefaultFont ? static_cast<int>(m_fonts.size()) : 0;
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff";
    out += QByteArray::number(deff);
    out += "\\deftab";
    out += QByteArray::number(m_content.defaultTab);
    out += "\\uc1";
    out += "{\\fonttbl";
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        const auto& [face, pitchAndFamily, charset] = m_fonts[i];
        out += "{\\f";
        out += QByteArray::number(static_cast<int>(i));
        out += FamilyWord(pitchAndFamily);
        if (pitchAndFamily & 3) {
            out += "\\fprq";
            out += QByteArray::number(pitchAndFamily & 3);
        }
        out += "\\fcharset";
        out += QByteArray::number(charset);
        out += ' ';
        QString name = face;
        // A semicolon ends the name in a font table entry, so one inside the face would cut it
        // short.
        name.replace(u';', u' ');
        AppendText(out, name, false, true);
        out += ";}";
    }
    out += "}\r\n";
    if (!m_colors.empty()) {
        // The leading semicolon is the empty entry 0, which is why the stored colours count from
        // 1.
        out += "{\\colortbl ;";
        for (COLORREF c : m_colors) {
            out += "\\red" + QByteArray::number(GetRValue(c)) + "\\green" + QByteArray::number(GetGValue(c)) +
                   "\\blue" + QByteArray::number(GetBValue(c)) + ';';
        }
        out += "}\r\n";
    }
    std::size_t item = 0;
    for (const CRtfParagraph& p : m_content.paragraphs) {
        const CRtfParaFormat& pf = p.format;
        out += "\\pard";
        // \fi is relative to \li, so the first line starts at startIndent and the others at
        // startIndent plus offset: 0 and 360 give \li360\fi-360. The 64-bit sums keep extreme
        // values from overflowing.
        const qint64 li = qint64(pf.startIndent) + pf.offset;
        const qint64 fi = -qint64(pf.offset);
        if (li != 0)
            out += "\\li" + QByteArray::number(li);
        if (fi != 0)
            out += "\\fi" + QByteArray::number(fi);
        if (pf.rightIndent != 0)
            out += "\\ri" + QByteArray::number(pf.rightIndent);
        if (pf.alignment == 2)
            out += "\\qr";
        else if (pf.alignment == 3)
            out += "\\qc";
        for (int tab : pf.tabs)
            out += "\\tx" + QByteArray::number(tab);
        // Starting from null makes every paragraph write its format in full, even when it equals
        // the end of the one before.
        const CRtfCharFormat* current = nullptr;
        for (const CRtfRun& run : p.runs) {
            if (!current || !(*current == run.format))
                CharProps(out, run.format);
            current = &run.format;
            const bool as1252 = CharsetIs1252(run.format.charset);
            qsizetype from = 0;
            for (;;) {
                // Splits the run at each placeholder: for "a", placeholder, "b" it writes "a", the
                // object's group, then "b". A length of -1 takes the rest of the run.
                const qsizetype at = run.text.indexOf(QChar(rtf::kObjectChar), from);
                AppendText(out, run.text.mid(from, at < 0 ? -1 : at - from), as1252, false);
                if (at < 0)
                    break;
                // The count runs on across runs and paragraphs. A placeholder beyond the end of
                // the list writes nothing but is still counted.
                if (item < m_content.objects.size())
                    out += m_content.objects[item].groupBytes;
                ++item;
                from = at + 1;
            }
        }
        // An empty paragraph has no current format, so its mark's format is written here.
        if (!current || !(*current == p.endFormat))
            CharProps(out, p.endFormat);
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace

namespace rtf {

QByteArray Write(const CRtfContent& content)
{
    return Writer(content).Run();
}

} // namespace rtf
