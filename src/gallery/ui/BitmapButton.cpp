/*
 * Renders the button's three state pictures from SVG resources in AutoLoad and lets paintEvent
 * choose among the kept images. Each picture passes from LoadButtonPicture through TurnHue into
 * its member; until AutoLoad has run all three are null and the button paints nothing.
 */
#include "gallery/ui/BitmapButton.h"

#include "gallery/ui/BrowserPane.h"
#include "gallery/ui/PaneWindowRouter.h"
#include "imaging/LeadBitmap.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

// Gives the picture back as it came when there is nothing to turn (null, or an angle such as 0 or
// 360) or when a bitmap step fails: a failure costs the tint, not the picture.
QImage TurnHue(const QImage& picture, int angle)
{
    if (picture.isNull() || angle % 360 == 0)
        return picture;
    CLeadBitmap bitmap;
    if (bitmap.FromDDB(picture) != CLeadBitmap::kSuccess || bitmap.ChangeHue(angle) != CLeadBitmap::kSuccess)
        return picture;
    return bitmap.ToDDB().convertToFormat(QImage::Format_RGB32);
}

} // namespace

QImage LoadButtonPicture(const QString& name)
{
    QSvgRenderer renderer(QStringLiteral(":/gallery/%1.svg").arg(name));
    if (!renderer.isValid())
        return {};
    QImage image(renderer.defaultSize(), QImage::Format_RGB32);
    // A new QImage is uninitialised and RGB32 has no transparency, so whatever the SVG leaves open
    // shows this white.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

CSize GetButtonPictureSize(const QString& name)
{
    const QSvgRenderer renderer(QStringLiteral(":/gallery/%1.svg").arg(name));
    return renderer.isValid() ? CSize(renderer.defaultSize().width(), renderer.defaultSize().height())
                              : CSize();
}

CBitmapButton::CBitmapButton(QWidget* parent, int id) : QAbstractButton(parent), m_id(id)
{
    SetControlId(this, id);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this,
            [this] { SendPaneCommand(parentWidget(), UINT(m_id), 0); });
}

bool CBitmapButton::AutoLoad(const QString& name, int hueAngle)
{
    m_up = TurnHue(LoadButtonPicture(name + QLatin1Char('U')), hueAngle);
    m_down = TurnHue(LoadButtonPicture(name + QLatin1Char('D')), hueAngle);
    m_disabled = TurnHue(LoadButtonPicture(name + QLatin1Char('X')), hueAngle);
    update();
    // The pictures that were found stay in use even when the result is false.
    return !m_up.isNull() && !m_down.isNull() && !m_disabled.isNull();
}

QSize CBitmapButton::sizeHint() const
{
    return m_up.isNull() ? QSize(16, 16) : m_up.size();
}

void CBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Disabled wins over pressed.
    const QImage& picture = !isEnabled() ? m_disabled : isDown() ? m_down : m_up;
    if (!picture.isNull())
        painter.drawImage(0, 0, picture);
}
