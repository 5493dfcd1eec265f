// The Check Spelling command's way to the spelling dialog: the dialog registers itself
// here, the page view runs it. Without one (headless) checking does nothing.
//
// The runner takes the parent window, the text objects to check in one run (one dialog,
// one summary) and a function it calls once per object before that object's first
// replacement, so that the caller can open the object's undo record.
#pragma once

#include <functional>
#include <vector>

class CTextObject;
class QWidget;

namespace text_services {

using BeforeSpellingChange = std::function<void(CTextObject& text)>;
using SpellCheckRunner = std::function<void(QWidget* parent, const std::vector<CTextObject*>& texts,
                                            const BeforeSpellingChange& beforeFirstChange)>;

// An empty runner removes it.
void InstallSpellCheck(SpellCheckRunner runner);
// False when no runner is installed or there is no text to check.
bool RunSpellCheck(QWidget* parent, const std::vector<CTextObject*>& texts,
                   const BeforeSpellingChange& beforeFirstChange);

} // namespace text_services
