/*
 * Keeps the replaceable user-interface services that text objects call, naming a do-nothing
 * fallback for the shell alone.
 */
#include "text/TextServices.h"

#include "platform/ServiceSlot.h"

namespace text_services {

namespace {

class CHeadlessShell : public ITextShell {
  public:
    void ShowError(const QString&) override {}
    void ShowLinkDescription(const QString&, const QString&, const QString&) override {}
};

CServiceSlot<IDroppedFont> g_droppedFont;

} // namespace

IMPLEMENT_SERVICE(Shell, InstallShell, ITextShell, CHeadlessShell)
IMPLEMENT_SERVICE(ChangeRecorder, InstallChangeRecorder, ITextChangeRecorder)
IMPLEMENT_SERVICE(FontDialog, InstallFontDialog, IFontDialog)

QString GetDroppedFontSpec(const QMimeData* data)
{
    // Either the service or the data may be missing; both cases give an empty string, and the
    // service is never called with null data.
    IDroppedFont* font = g_droppedFont.Get();
    return font && data ? font->GetFontSpec(data) : QString();
}
IMPLEMENT_SERVICE_INSTALLER(g_droppedFont, InstallDroppedFont)

} // namespace text_services
