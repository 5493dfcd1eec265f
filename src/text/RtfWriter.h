// The RTF writer: the stream-out side of the rich-text engine.
//
//     {\rtf1\ansi\ansicpg1252\deff0\deftab720\uc1
//     {\fonttbl{\f0\fswiss\fprq2\fcharset0 Arial;}...}
//     {\colortbl ;\red255\green0\blue0;...}
//     \pard\li360\fi-360\qc\plain\f0\fs20\b text\par
//     }
//
// The tables hold what the text uses, fonts under the faces the text holds (the web name,
// never the installed substitute). Every paragraph, the last one too, ends with \par, as
// the rich-edit control writes it; characters outside Windows-1252 (and every non-ASCII
// character in a font of another code page) are written as \uN?. Items are written back
// as the bytes of their group. Reading what this writes gives the same content, and
// writing that again gives the same bytes.
#pragma once

#include "text/RtfContent.h"

#include <QByteArray>

namespace rtf {

QByteArray Write(const CRtfContent& content);

} // namespace rtf
