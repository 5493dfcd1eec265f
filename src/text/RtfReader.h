// The RTF reader: the stream-in side of the rich-text engine.
//
// It reads what rich-edit controls write, in both of their forms (with or without
// \ansicpg1252), and what word processors write, keeping what a text object can show:
//
//   header     \rtf1 \ansi \ansicpgN \deffN \deftabN
//   tables     {\fonttbl {\fN \fnil|\froman|\fswiss|\fmodern|\fscript|\fdecor|\ftech
//              \fprqN \fcharsetN name;} ...}  {\colortbl [;] \redN\greenN\blueN; ...}
//   paragraph  \pard \par \line \tab \liN \riN \fiN \txN \qc \qr \qj (read as left) \ql
//   character  \plain \fN \fsN \b \i \ul \ulnone \strike \cfN \highlightN \upN \dnN
//   text       \'xx in the current font's code page, \uN with \ucN (surrogate pairs
//              as two \u), \~ \_ \\ \{ \}
//   items      {\object ...} and {\pict ...}: one item each, its group's bytes kept
//   fields     {\field {\*\fldinst ...}{\fldrslt text}}: the result text
//
// Every other destination, and every {\* ...} group the reader does not know, is skipped.
// Input that does not start with "{\rtf" is Windows-1252 text. A zero byte ends the
// input. The reader is bounded for hostile input: group nesting beyond kMaxDepth keeps
// the outer state, \bin never reads past the end, numbers are clamped, the \uc skip is
// bounded, and unbalanced braces end or close the text.
#pragma once

#include "text/RtfContent.h"

#include <QByteArray>

namespace rtf {

constexpr int kMaxDepth = 400;

// Whether the bytes start (after blanks) with "{\rtf".
bool LooksLikeRtf(const QByteArray& bytes);

// The text of an RTF stream; non-RTF bytes as Windows-1252 text in the default format.
CRtfContent Read(const QByteArray& bytes);

} // namespace rtf
