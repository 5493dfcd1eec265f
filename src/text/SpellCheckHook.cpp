/*
 * Holds one program-wide spelling callback; RunSpellCheck passes its arguments straight to it, or
 * returns false when no callback or no text is given.
 */
#include "text/SpellCheckHook.h"

namespace text_services {

namespace {
SpellCheckRunner g_runner;
} // namespace

void InstallSpellCheck(SpellCheckRunner runner)
{
    g_runner = std::move(runner);
}

bool RunSpellCheck(QWidget* parent, const std::vector<CTextObject*>& texts,
                   const BeforeSpellingChange& beforeFirstChange)
{
    if (!g_runner || texts.empty())
        return false;
    g_runner(parent, texts, beforeFirstChange);
    return true;
}

} // namespace text_services
