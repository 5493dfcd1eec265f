#include "app/ui/TemplatePreview.h"

#include "common/ShellUtils.h"
#include "documents/FolioDoc.h"
#include "objects/FolioObj.h"
#include "objects/GraphicObject.h"
#include "platform/Exceptions.h"
#include "platform/PainterSave.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPainter>

namespace {

QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The rectangle of the size's proportions that fits the area, centred.
QRect Fitted(QSize size, const QRect& area)
{
    CRect inner(0, 0, size.width(), size.height());
    FitRectInRect(
        inner, CRect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height()), true);
    return ToQRect(inner);
}

} // namespace

CTemplatePreview::CTemplatePreview(QWidget* parent, QListWidget& list, const std::vector<CFolioObj*>& items,
                                   std::function<QString(const CFolioObj&)> path, int delayMs)
    : QFrame(parent), m_list(list), m_items(items), m_path(std::move(path))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(false);
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &CTemplatePreview::OnTimer);
}

QRect CTemplatePreview::DrawingRect() const
{
    return rect().adjusted(1, 1, -1, -1);
}

CFolioObj* CTemplatePreview::SelectedItem() const
{
    const int row = m_list.currentRow();
    if (row < 0 || row >= static_cast<int>(m_items.size()) || !m_list.currentItem() ||
        !m_list.currentItem()->isSelected())
        return nullptr;
    return m_items[row];
}

void CTemplatePreview::OnSelChange()
{
    CFolioObj* selected = SelectedItem();
    if (selected && selected != m_pRendered) {
        m_rendering = QImage();
        m_pRendered = nullptr;
        if (m_bRender)
            m_timer.start(); // every change starts the wait again
    }
    update();
}

void CTemplatePreview::OnTimer()
{
    m_timer.stop();
    CFolioObj* selected = SelectedItem();
    const QString path = selected ? m_path(*selected) : QString();
    if (!selected || selected == m_pRendered || path.isEmpty() || !QFileInfo(path).isFile()) {
        // From now on only the gallery items are shown.
        m_bRender = false;
        return;
    }
    CFolioDoc page;
    try {
        if (!page.LoadFromFile(path)) {
            m_bRender = false;
            return;
        }
    } catch (const CException&) {
        // A damaged template keeps its thumbnail.
        return;
    }
    const CSize size = page.GetPageSize();
    const QRect target = Fitted(QSize(size.cx, size.cy), DrawingRect());
    if (size.cx <= 0 || size.cy <= 0 || target.isEmpty())
        return;
    QImage picture(target.size(), QImage::Format_RGB32);
    if (picture.isNull())
        return; // the rendering is dropped
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(double(target.width()) / size.cx, double(target.height()) / size.cy);
        page.RefreshPageRect();
        page.DrawObjects(painter, nullptr);
    }
    page.CloseWithoutSite();
    m_rendering = std::move(picture);
    m_pRendered = selected;
    ++m_nRenders;
    update();
}

void CTemplatePreview::DrawItem(QPainter& painter, CFolioObj& item, const QRect& area)
{
    const CRect target(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    if (auto* picture = dynamic_cast<CGraphicObject*>(&item)) {
        picture->DrawFitted(painter, target, true, 0);
        return;
    }
    // Any other item draws itself, moved into the corner of the area.
    const CPainterSave guard(painter);
    painter.setClipRect(area);
    const CRect position = item.GetPosition();
    painter.translate(area.left() - position.left, area.top() - position.top);
    item.Draw(painter, nullptr, true);
}

void CTemplatePreview::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const QRect area = DrawingRect();
        if (CFolioObj* selected = SelectedItem(); selected && !area.isEmpty()) {
            if (selected == m_pRendered && !m_rendering.isNull()) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(Fitted(m_rendering.size(), area), m_rendering);
            } else {
                DrawItem(painter, *selected, area);
            }
        }
    }
    QFrame::paintEvent(event);
}
