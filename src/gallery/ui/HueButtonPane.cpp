/*
 * Turns button clicks into a hue change or a step up the folder tree, and keeps the buttons'
 * enabled state in line with the result. Create places the buttons and records the first control
 * id; OnCmdMsg later recognises its own clicks by that id, calls the hue target or the navigator,
 * then refreshes. Refresh reads the state back from that same object, so no copy of the hue or the
 * depth is kept here.
 */
#include "gallery/ui/HueButtonPane.h"

#include "platform/StringTable.h"

#include <QWidget>

namespace {

const QString kHuePicture = QStringLiteral("HUE_BTN");
const QString kParentPicture = QStringLiteral("PARENT_FLDR");

} // namespace

CSize GetHueButtonSize()
{
    static const CSize size = GetButtonPictureSize(kHuePicture + QLatin1Char('U'));
    return size;
}

CSize GetParentFolderButtonSize()
{
    static const CSize size = GetButtonPictureSize(kParentPicture + QLatin1Char('U'));
    return size;
}

CSize GetHueStripSizeFor(bool twoColumns, int count)
{
    const CSize b = GetHueButtonSize();
    if (!twoColumns)
        return CSize(b.cx + (count - 1) * (b.cx * 3 / 2), b.cy);
    // With a 20 x 20 button and a count of 8, two columns ask for 20 + 30 = 50 by 3 * 30 + 20 =
    // 110; the single row above asks for 20 + 7 * 30 = 230 by 20.
    return CSize(b.cx + ((count - 1) % 2 == 1 ? b.cx * 3 / 2 : 0), ((count - 1) / 2) * (b.cy * 3 / 2) + b.cy);
}

// ---- CHueButtonPane ----

CHueButtonPane::~CHueButtonPane() = default;

int CHueButtonPane::Create(QWidget* parent, CPoint origin, int firstId)
{
    m_buttons.clear();
    m_buttons.resize(size_t(m_nCount));
    m_rect = CRect(origin, origin);
    m_nID = firstId;
    if (parent == nullptr)
        return m_nCount;
    const CSize size = GetHueButtonSize();
    for (int i = 0; i < m_nCount; ++i) {
        const CRect r(GetButtonPos(origin, i), size);
        m_rect |= r;
        auto button = std::make_unique<CBitmapButton>(parent, firstId + i);
        // A button whose picture fails to load leaves a null slot, so the later buttons keep their
        // index, id and hue. Its rectangle has already been added to m_rect, so the gap stays part
        // of the pane.
        if (!button->AutoLoad(kHuePicture, i * 360 / m_nCount))
            continue;
        button->setGeometry(r.ToQRect());
        button->show();
        m_buttons[size_t(i)] = std::move(button);
    }
    return m_nCount;
}

void CHueButtonPane::Destroy()
{
    m_buttons.clear();
}

bool CHueButtonPane::OnCmdMsg(UINT id, int code)
{
    if (m_nID < 0 || id < UINT(m_nID) || id >= UINT(m_nID + m_nCount) || code != 0)
        return false;
    // The offset from the first id gives the same angle that Create used for the picture: the
    // fourth button is offset 3, and 3 * 360 / 8 = 135.
    m_pTarget->SetHue(int((id - UINT(m_nID)) * 360u / UINT(m_nCount)));
    Refresh(-1, -1);
    return true;
}

bool CHueButtonPane::GetPrompt(QWidget* window, CPoint, QString& text)
{
    for (const auto& button : m_buttons)
        if (button && window == button.get()) {
            text = LoadString(kPromptString);
            return true;
        }
    return false;
}

void CHueButtonPane::Refresh(int, int)
{
    // With 8 buttons each one covers 45 degrees: hue 100 disables button 2, and hue -45 becomes
    // 315 and disables button 7.
    const int hue = m_pTarget->GetHue();
    // A negative hue counts from 360 down, so that every hue names one button.
    const int current = ((hue % 360) + 360) % 360 / (360 / m_nCount);
    for (int i = 0; i < int(m_buttons.size()); ++i)
        if (m_buttons[size_t(i)])
            m_buttons[size_t(i)]->setEnabled(i != current);
}

CPoint CHueButtonRow::GetButtonPos(CPoint origin, int i)
{
    return CPoint(origin.x + i * (GetHueButtonSize().cx + kSpacing), origin.y);
}

CPoint CHueButtonColumns::GetButtonPos(CPoint origin, int i)
{
    const CSize b = GetHueButtonSize();
    // Buttons fill the columns row by row: button 5 is odd, so it goes right, and 5 / 2 = 2 puts
    // it in the third row.
    return CPoint(origin.x + (i % 2 == 1 ? b.cx + kSpacing : 0), origin.y + (i / 2) * (b.cy + kSpacing));
}

// ---- CParentFolderPane ----

CParentFolderPane::~CParentFolderPane() = default;

int CParentFolderPane::Create(QWidget* parent, CPoint origin, int firstId)
{
    m_rect = CRect(origin, GetParentFolderButtonSize());
    m_nID = firstId;
    if (parent == nullptr)
        return 0;
    auto button = std::make_unique<CBitmapButton>(parent, firstId);
    // On failure the local pointer destroys the widget again, and the result 0 tells the caller
    // that no control id was used.
    if (!button->AutoLoad(kParentPicture))
        return 0;
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(m_rect.ToQRect());
    button->show();
    m_button = std::move(button);
    return 1;
}

void CParentFolderPane::Destroy()
{
    m_button.reset();
}

bool CParentFolderPane::OnCmdMsg(UINT id, int code)
{
    if (m_nID < 0 || id != UINT(m_nID) || code != 0)
        return false;
    m_pNav->GoUp(1);
    Refresh(-1, -1);
    return true;
}

bool CParentFolderPane::GetPrompt(QWidget* window, CPoint, QString& text)
{
    if (!m_button || window != m_button.get())
        return false;
    text = LoadString(kPromptString);
    return true;
}

void CParentFolderPane::Refresh(int, int)
{
    if (!m_button)
        return;
    // GetLevel reports the name as well, but only the depth matters here; depth 0 is the top
    // level, with nothing above it.
    QString name;
    int depth = 0;
    m_pNav->GetLevel(name, depth);
    m_button->setEnabled(depth != 0);
}
