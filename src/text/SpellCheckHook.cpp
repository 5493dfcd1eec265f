#include "text/SpellCheckHook.h"

namespace text_services {

namespace {
SpellCheckRunner g_runner;
} // namespace

void InstallSpellCheck(SpellCheckRunner runner)
{
    g_runner = std::move(runner);
}

bool RunSpellCheck(QWidget* parent, CTextObject* text, const std::function<void()>& beforeFirstChange)
{
    if (!g_runner || !text)
        return false;
    g_runner(parent, text, beforeFirstChange);
    return true;
}

} // namespace text_services
