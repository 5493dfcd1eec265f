// The Check Spelling command's way to the spelling dialog: the dialog registers itself
// here, the page view runs it. Without one (headless) checking does nothing.
//
// The runner takes the parent window, the text object to check and a function it calls
// once before the first replacement, so that the caller can open the text's undo record.
#pragma once

#include <functional>

class CTextObject;
class QWidget;

namespace text_services {

using SpellCheckRunner =
    std::function<void(QWidget* parent, CTextObject* text, const std::function<void()>& beforeFirstChange)>;

// An empty runner removes it.
void InstallSpellCheck(SpellCheckRunner runner);
// False when no runner is installed.
bool RunSpellCheck(QWidget* parent, CTextObject* text, const std::function<void()>& beforeFirstChange);

} // namespace text_services
