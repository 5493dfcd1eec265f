// A push button drawn from three pictures of the program's resources: NAME"U" (up),
// NAME"D" (pressed) and NAME"X" (disabled), each an SVG file in ":/gallery" rendered at
// its own size. There is no focus picture. A click is sent to the parent window as the
// button's command (its control id, code 0).
#pragma once

#include "platform/Geometry.h"

#include <QAbstractButton>
#include <QImage>
#include <QString>

// The picture of that name rendered at its own size; null when the resource is missing.
QImage LoadButtonPicture(const QString& name);
// Its size, (0, 0) when missing.
CSize GetButtonPictureSize(const QString& name);

class CBitmapButton : public QAbstractButton {
  public:
    CBitmapButton(QWidget* parent, int id);

    // Loads the three pictures, their hue turned by the angle; false when one is missing.
    bool AutoLoad(const QString& name, int hueAngle = 0);

    int GetControlId() const { return m_id; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int m_id;
    QImage m_up, m_down, m_disabled;
};
