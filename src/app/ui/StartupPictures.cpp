#include "app/ui/StartupPictures.h"

#include <QPainter>
#include <QSvgRenderer>

QImage LoadStartupPicture(const QString& name)
{
    QSvgRenderer renderer(QStringLiteral(":/startup/%1.svg").arg(name));
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return {};
    QImage image(renderer.defaultSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}
