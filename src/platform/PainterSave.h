// Keeps a painter's state (clip, composition mode, pens) for a scope.
#pragma once

#include <QPainter>

class CPainterSave {
  public:
    explicit CPainterSave(QPainter& painter) : m_painter(painter) { m_painter.save(); }
    ~CPainterSave() { m_painter.restore(); }
    CPainterSave(const CPainterSave&) = delete;
    CPainterSave& operator=(const CPainterSave&) = delete;

  private:
    QPainter& m_painter;
};
