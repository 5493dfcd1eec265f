// Reading a picture file into a new page object, with the messages the user gets when it
// cannot be read. The insertion commands of the page editor build on it.
#pragma once

#include "platform/Geometry.h"

#include <QString>
#include <memory>

class CContentProps;
class CGraphicObject;

namespace picture_insertion {

// Where the messages of picture insertion go: the program installs its error dialog;
// without one they are logged.
class IMessages {
  public:
    virtual ~IMessages() = default;
    virtual void ShowError(const QString& text) = 0;
};
// Not owned; nullptr restores the default.
void InstallMessages(IMessages* messages);
void ShowError(const QString& text);

// "Lattica couldn't read the graphic file ..." and "Lattica couldn't find the file ...".
constexpr unsigned kCannotReadId = 2;
constexpr unsigned kCannotFindId = 177;
// "A page background cannot be animated ..."
constexpr unsigned kAnimatedBackgroundId = 353;
// Content kind of page backgrounds.
constexpr int kBackgroundKind = 2;

} // namespace picture_insertion

// A new picture object at the rectangle's top-left corner holding the file's picture (an
// animation for an animated GIF), sized to it. The stored path may use "\" and another
// letter case than the file. nullptr after telling the user: 177 with the path when no
// such file exists, 353 for an animated GIF offered as a page background (which cannot be
// one), else 2.
std::unique_ptr<CGraphicObject> LoadGraphicFromFile(const CContentProps& props, const CRect& rect,
                                                    const QString& path);
