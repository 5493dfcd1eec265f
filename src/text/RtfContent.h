// What a stream of rich text holds, between the RTF codec and the rich-text engine:
// paragraphs of runs, each run one character format, and the embedded items.
//
// Text inside a run: '\t' is a tab, '\n' a line break inside the paragraph (RTF \line) and
// U+FFFC an embedded item (the run's items in order index into `objects`). Paragraph ends
// are not characters of the runs: each paragraph is one, as in the engine, where a
// paragraph end is one position.
#pragma once

#include "platform/ColorRef.h"
#include "platform/Geometry.h"
#include "platform/Types.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

struct CRtfCharFormat {
    // Empty: the stream had no font table.
    QString face;
    BYTE pitchAndFamily = 0;
    BYTE charset = 0;
    int sizeTwips = 240; // RTF's default of 12 points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool autoColor = true;
    COLORREF color = 0;
    bool hasHighlight = false;
    COLORREF highlight = 0;
    // Raised (positive) or lowered baseline, twips.
    int offsetTwips = 0;

    bool operator==(const CRtfCharFormat&) const = default;
};

struct CRtfParaFormat {
    // The rich-edit paragraph values in twips: the first line starts at startIndent, the
    // following lines at startIndent + offset.
    int startIndent = 0;
    int rightIndent = 0;
    int offset = 0;
    WORD alignment = 1; // 1 left, 2 right, 3 centre
    std::vector<int> tabs;

    bool operator==(const CRtfParaFormat&) const = default;
};

struct CRtfRun {
    QString text;
    CRtfCharFormat format;

    bool operator==(const CRtfRun&) const = default;
};

struct CRtfParagraph {
    CRtfParaFormat format;
    std::vector<CRtfRun> runs;
    // The character format of the paragraph end (what new text at an empty paragraph gets).
    CRtfCharFormat endFormat;

    bool operator==(const CRtfParagraph&) const = default;
};

// An \object or \pict group kept whole: written back byte for byte, drawn from its picture
// when that could be decoded.
struct CRtfObject {
    QByteArray groupBytes;
    QImage picture;
    CSize size; // pixels at 96 dpi

    bool operator==(const CRtfObject& o) const { return groupBytes == o.groupBytes && size == o.size; }
};

struct CRtfContent {
    std::vector<CRtfParagraph> paragraphs;
    std::vector<CRtfObject> objects;
    int defaultTab = 720;

    bool operator==(const CRtfContent&) const = default;

    // All text with '\r' for each paragraph end but the last.
    QString PlainText() const;
};

namespace rtf {

// The embedded item's character in runs.
constexpr char16_t kObjectChar = 0xFFFC;

// Text as paragraphs in one format: "\r\n", "\r" and "\n" each end a paragraph.
CRtfContent ContentFromPlainText(const QString& text, const CRtfCharFormat& format);

} // namespace rtf
