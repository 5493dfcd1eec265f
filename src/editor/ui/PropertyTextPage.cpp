// The Text page of the object property sheet.
#include "documents/ui/ColorSwatch.h"
#include "editor/EditorShell.h"
#include "editor/TextActions.h"
#include "editor/ui/PropertyPages.h"
#include "objects/HTMLColor.h"
#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr UINT kTextPropertiesId = 67;
constexpr COLORREF kNoColorGrey = 0x808080;

} // namespace

// Nothing is built here; the controls stay null until OnInitDialog runs, so the other methods must
// allow for a page that was not shown.
CPropertyText::CPropertyText() : CObjectPropertyPage(property_page::kText, QStringLiteral("Text")) {}

CPropertyText::~CPropertyText() = default;

void CPropertyText::OnInitDialog()
{
    // An object of another type gives null; the page then shows its defaults: no colour, unchecked
    // boxes and 0 characters.
    auto* text = dynamic_cast<CTextObject*>(Object());
    // The clone lets the user try colours without touching the object; only the action made in
    // OnOK carries the choice over.
    if (text && text->GetBackgroundColor())
        m_pColor = text->GetBackgroundColor()->Clone();
    m_picture = new QCheckBox(tr("&Always convert object to web page graphic"), this);
    m_picture->setObjectName(QStringLiteral("check1149"));
    m_picture->setChecked(text && text->GetRenderMode() == CTextObject::kRenderPicture);
    const int length = text && text->GetEditCtrl() ? text->GetEditCtrl()->GetTextLength() : 0;
    auto* count = new QLineEdit(QString::number(length), this);
    count->setObjectName(QStringLiteral("edit1009"));
    count->setReadOnly(true);
    m_remove = new QCheckBox(tr("&Remove Background Color"), this);
    m_remove->setObjectName(QStringLiteral("check1161"));
    // The background's colour, grey while it has none.
    m_swatch = new CColorSwatch([this] { return m_pColor ? m_pColor->GetColor() : kNoColorGrey; }, this);
    m_swatch->setObjectName(QStringLiteral("static1166"));
    m_swatch->setMinimumSize(48, 24);
    auto* select = new QPushButton(tr("&Select Background Color..."), this);
    select->setObjectName(QStringLiteral("button1219"));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then open
    // the colour dialog.
    select->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, &CPropertyText::SelectBackgroundColor);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_picture, 0, 0, 1, 2);
    layout->addWidget(new QLabel(tr("Number of Characters:"), this), 1, 0);
    layout->addWidget(count, 1, 1);
    layout->addWidget(m_swatch, 2, 0);
    layout->addWidget(select, 2, 1);
    layout->addWidget(m_remove, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
}

void CPropertyText::SelectBackgroundColor()
{
    COLORREF color = 0;
    if (!services::EditorShell().ChooseColor(color))
        return;
    // The first choice creates the colour object; later ones change the page's own copy in place.
    if (!m_pColor)
        m_pColor = std::make_unique<CHTMLColor>(color);
    m_pColor->SetColor(color);
    // The swatch is null when this is called before the page was shown.
    if (m_swatch)
        m_swatch->update();
}

void CPropertyText::OnOK()
{
    auto* text = dynamic_cast<CTextObject*>(Object());
    // The check boxes exist only after initialization, so this test must come before they are
    // read.
    if (!IsInitialized() || !text)
        return;
    const QString name = LoadString(kTextPropertiesId);
    // Removal wins over a colour chosen on the same page; with neither, the background gets no
    // action.
    if (m_remove->isChecked())
        AddAction(std::make_unique<CTextBackTransparentAction>(text, name));
    else if (m_pColor)
        AddAction(std::make_unique<CTextBackColorAction>(text, name, m_pColor->GetColor()));
    // A render mode other than automatic and picture stays unless the box is checked.
    const bool picture = m_picture->isChecked();
    // With the mode at picture, clearing the box gives false against true and adds kRenderAuto.
    // With a third mode and the box clear, both sides are false and nothing is added.
    if (picture != (text->GetRenderMode() == CTextObject::kRenderPicture))
        AddAction(std::make_unique<CTextRenderModeAction>(
            text, name, picture ? CTextObject::kRenderPicture : CTextObject::kRenderAuto));
}
