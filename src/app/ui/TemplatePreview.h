// CTemplatePreview: the picture of the page template selected in the Open Page Template
// list. Until a template is rendered it shows the template's gallery item (its
// thumbnail); a rendering is made once the selection has rested for the delay (500 ms),
// each change of selection starting the wait again. The page is drawn scaled into the
// preview's own rectangle, so the size a template file claims never decides how much
// memory the picture takes.
//
// When a selected template cannot be rendered (its file is missing), rendering stops for
// the rest of the dialog's life and only the gallery items are shown.
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

class CFolioObj;
class QListWidget;

class CTemplatePreview : public QFrame {
  public:
    static constexpr int kDefaultDelayMs = 500;

    // items: the gallery item of each list line, by row (not owned). path: the template
    // file of an item.
    CTemplatePreview(QWidget* parent, QListWidget& list, const std::vector<CFolioObj*>& items,
                     std::function<QString(const CFolioObj&)> path, int delayMs);

    // The list's selection changed: a different item drops the rendering and starts the
    // wait again.
    void OnSelChange();
    // The wait is over: renders the selected template.
    void OnTimer();

    bool CanRender() const { return m_bRender; }
    const CFolioObj* RenderedItem() const { return m_pRendered; }
    const QImage& Rendering() const { return m_rendering; }
    int RenderCount() const { return m_nRenders; }
    QTimer& Timer() { return m_timer; }
    // Where the picture is drawn: the widget less one pixel on each side.
    QRect DrawingRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CFolioObj* SelectedItem() const;
    void DrawItem(QPainter& painter, CFolioObj& item, const QRect& area);

    QListWidget& m_list;
    const std::vector<CFolioObj*>& m_items;
    std::function<QString(const CFolioObj&)> m_path;
    QImage m_rendering;
    CFolioObj* m_pRendered = nullptr;
    bool m_bRender = true;
    int m_nRenders = 0;
    QTimer m_timer;
};
