/*
 * Connects the gallery's text items to the editor by handing out hooks. Install gives two
 * file-level objects and a render function to the services that call them, and Uninstall passes
 * nullptr to the same three in reverse order. An alphabet drop finds its page view through the
 * selection's host, then goes on to text_creation with either the dialogs given at construction or
 * ones made for that single call.
 */
#include "gallery/ui/TextArtJoins.h"

#include "editor/ui/FolioView.h"
#include "editor/ui/TextCreationDialogs.h"
#include "gallery/TextArtContents.h"
#include "text/TextServices.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int kPlaceholderPicture = 423;

class CGalleryDroppedFont : public text_services::IDroppedFont {
  public:
    QString GetFontSpec(const QMimeData* data) override { return gallery_items::GetTransferFontSpec(data); }
};

CAlphabetTextJoin g_alphabet;
CGalleryDroppedFont g_droppedFont;

} // namespace

bool CAlphabetTextJoin::AddGraphicalAlphabetText(CPageSelection& selection, const CPoint& at,
                                                 const QString& folder)
{
    // A selection hosted by something other than a folio view returns false and places nothing.
    auto* view = dynamic_cast<CFolioView*>(selection.GetHost());
    if (!view)
        return false;
    if (m_pDialogs)
        return text_creation::AddGraphicalAlphabetText(*view, at, folder, *m_pDialogs);
    CTextCreationDialogs dialogs(view->window());
    return text_creation::AddGraphicalAlphabetText(*view, at, folder, dialogs);
}

namespace text_art_joins {

QImage RenderPlaceholder()
{
    QSvgRenderer renderer(QStringLiteral(":/gallery/%1.svg").arg(kPlaceholderPicture));
    if (!renderer.isValid())
        return {};
    QImage picture(renderer.defaultSize(), QImage::Format_RGB32);
    // QImage leaves its pixels uninitialised, and transparent parts of the drawing would show
    // them.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

void Install()
{
    gallery_items::InstallAlphabetText(&g_alphabet);
    text_services::InstallDroppedFont(&g_droppedFont);
    text_art::InstallPlaceholder(&RenderPlaceholder);
}

void Uninstall()
{
    text_art::InstallPlaceholder(nullptr);
    text_services::InstallDroppedFont(nullptr);
    gallery_items::InstallAlphabetText(nullptr);
}

} // namespace text_art_joins
