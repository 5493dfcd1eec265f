/*
 * Renders an SVG resource into an image of its default size.
 */
#include "app/ui/StartupPictures.h"

#include <QPainter>
#include <QSvgRenderer>

QImage LoadStartupPicture(const QString& name, bool transparent)
{
    QSvgRenderer renderer(QStringLiteral(":/startup/%1.svg").arg(name));
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return {};
    QImage image(renderer.defaultSize(),
                 transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is drawn.
    image.fill(transparent ? Qt::transparent : Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}
