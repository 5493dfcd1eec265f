/*
 * Builds pages of the object property sheet and turns what the user changed on them into actions.
 * A page fills its controls from Object() in OnInitDialog; edits then stay in the controls, or in
 * a prepared picture or sound, until OnOK passes actions to AddAction. OnOK mostly works by
 * comparing the controls with the object's present state, so an untouched setting adds nothing;
 * the attached file list is handed over regardless. The picture pages run their choosers on a
 * detached copy, so the page's object keeps its picture until OK. RegisterEditorPropertyPages, at
 * the end, ties each page id to a factory that makes the page.
 */
#include "editor/ui/PropertyPages.h"

#include "common/FileUtils.h"
#include "documents/FolioDoc.h"
#include "documents/ui/ColorSwatch.h"
#include "editor/EditorShell.h"
#include "editor/ObjectActions.h"
#include "editor/PropertyActions.h"
#include "imaging/LeadBitmap.h"
#include "imaging/PictureTypes.h"
#include "objects/AnimationObject.h"
#include "objects/BackgroundObject.h"
#include "objects/GraphicObject.h"
#include "objects/HTMLObject.h"
#include "objects/HyperLink.h"
#include "objects/SoundObject.h"
#include "platform/Codec1252.h"
#include "platform/StringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <map>

namespace {

// The constants ending in Id are string table numbers, to be passed to LoadString; the rest are
// limits and colours.
constexpr UINT kSetPropertiesId = 70;
constexpr UINT kBackgroundPropertiesId = 68;
constexpr UINT kImportErrorId = 19;
constexpr UINT kSoundFilterId = 61450;
constexpr UINT kHTMLFilterId = 61452;
constexpr UINT kCannotLoadId = 61453;
constexpr UINT kNotApplicableId = 61451;
constexpr UINT kDeleteFilesId = 300;
// Counted in QString's UTF-16 units. Import accepts a text of exactly 32767 units and refuses one
// of 32768.
constexpr int kMaxEditText = 32767;
// Left and top may be negative, so an object can start above or to the left of the origin. Width
// and height have their own lower limit, kMinSize.
constexpr int kMinCoordinate = -1000;
constexpr int kMaxCoordinate = 32767;
constexpr int kMinSize = 2;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kGrey = 0x808080;

// The name given to the actions of these pages, except those of the Background page, which loads
// its own string.
QString Name()
{
    return LoadString(kSetPropertiesId);
}

// A swatch of the page's colour.
CColorSwatch* Swatch(const COLORREF* color, QWidget* parent)
{
    // The getter keeps the address and reads the colour each time it is called. The pointed-to
    // member must therefore outlive the swatch, and a page that changes it calls update() to have
    // it redrawn.
    auto* swatch = new CColorSwatch([color] { return *color; }, parent);
    swatch->setObjectName(QStringLiteral("static1166"));
    swatch->setMinimumSize(48, 24);
    return swatch;
}

// Check, Button and Edit name their control from a prefix and the id, so id 1242 gives
// "check1242". The parent widget owns the control, and callers never delete it.
QCheckBox* Check(QWidget* parent, const QString& text, int id)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QStringLiteral("check%1").arg(id));
    return box;
}

QPushButton* Button(QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    // Qt makes push buttons in a dialog autoDefault by itself. Enter would then press this button
    // whenever it had the focus, instead of the dialog's default one.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* Edit(QWidget* parent, const QString& text, int id)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    return edit;
}

// The colour-count text of a depth; the Background page says "N/A" where the others say
// "Zillions!".
QString ColorCountText(int depth, bool background)
{
    // Depths not listed, 0 among them, reach the default branch. Depth() returns 0 when there is
    // no picture object, and on the Background page also after a plain colour was chosen; that
    // page then shows string 61451 and the others string 256.
    switch (depth) {
    case 1:
        return LoadString(71);
    case 4:
        return LoadString(72);
    case 8:
        return LoadString(73);
    case 16:
        return LoadString(74);
    case 24:
        return LoadString(75);
    case 32:
        return LoadString(256);
    default:
        return LoadString(background ? kNotApplicableId : 256);
    }
}

// A working copy of a picture object: bound to no page, with the prepared picture when
// there is one.
std::unique_ptr<CGraphicObject> WorkingCopy(CGraphicObject& object, const CLeadBitmap* prepared)
{
    // Clone returns the base type, so ownership moves over in two steps. If the cast fails, clone
    // still owns the object and deletes it on return.
    std::unique_ptr<CFolioObj> clone = object.Clone(true);
    std::unique_ptr<CGraphicObject> copy(dynamic_cast<CGraphicObject*>(clone.get()));
    if (!copy)
        return nullptr;
    // From the cast until this line both pointers hold the same object. The release must come
    // before either one can be destroyed, or the object would be deleted twice.
    clone.release();
    copy->SetDocument(nullptr);
    // Starting from the prepared picture lets edits build on each other: a colour chosen after a
    // conversion is chosen on the converted picture.
    if (prepared)
        copy->ReplaceImage(*prepared, false);
    return copy;
}

// Whether the copy's picture differs from the picture the page shows now (the prepared
// one, else the object's).
bool PictureChanged(CGraphicObject& copy, CGraphicObject& object, const CLeadBitmap* prepared)
{
    // Nothing is prepared yet, so the object's own picture is the one to compare with.
    if (!prepared)
        return !IsSamePicture(copy, object);
    // A copy that yields no picture counts as changed. The pixels are compared only when the
    // depths are equal.
    const std::unique_ptr<CLeadBitmap> picture = copy.GetImage();
    return !picture || picture->BitsPerPixel() != prepared->BitsPerPixel() ||
           picture->Image() != prepared->Image();
}

// Runs the 256-colour chooser on a working copy of the picture; a reduced picture that
// differs from the one shown becomes the prepared one. False when nothing ran.
bool ConvertPreparedTo256Colors(CObjectPropertySheet& sheet, CGraphicObject& object,
                                std::unique_ptr<CLeadBitmap>& prepared)
{
    std::unique_ptr<CGraphicObject> copy = WorkingCopy(object, prepared.get());
    if (!copy)
        return false;
    // Transparency is switched off on the copy alone; the object's mode and the page's check box
    // stay as they are.
    copy->SetTransparencyMode(0);
    // A cancelled chooser returns here with the prepared picture untouched.
    if (!sheet.RunConvertChooser(*copy))
        return false;
    if (PictureChanged(*copy, object, prepared.get()))
        prepared = copy->GetImage();
    // Also true when the picture came out unchanged; the caller then merely refreshes its controls
    // once more.
    return true;
}

} // namespace

// ---- General ----

CPropertyGeneral::CPropertyGeneral() : CObjectPropertyPage(property_page::kGeneral, QStringLiteral("General"))
{
}

void CPropertyGeneral::OnInitDialog()
{
    CFolioObj* object = Object();
    const CRect r = object->GetBounds(false);
    auto* id = Edit(this, object->GetName(), 1007);
    id->setReadOnly(true);
    // Validated in the order Height, Horizontal, Vertical, Width.
    m_height = AddIntField(QStringLiteral("edit1154"), r.Height(), kMinSize, kMaxCoordinate);
    m_left = AddIntField(QStringLiteral("edit1152"), r.left, kMinCoordinate, kMaxCoordinate);
    m_top = AddIntField(QStringLiteral("edit1008"), r.top, kMinCoordinate, kMaxCoordinate);
    m_width = AddIntField(QStringLiteral("edit1153"), r.Width(), kMinSize, kMaxCoordinate);
    m_lockSize = Check(this, tr("Lock Object &Size"), 1242);
    m_lockPosition = Check(this, tr("Lock Object &Position"), 1244);
    m_lockSize->setChecked(object->IsSizeLocked());
    m_lockPosition->setChecked(object->IsPositionLocked());
    // Ticking a lock greys out its fields at once, before OK applies the lock to the object: size
    // governs width and height, position governs left and top.
    const auto follow = [this] {
        m_width->setEnabled(!m_lockSize->isChecked());
        m_height->setEnabled(!m_lockSize->isChecked());
        m_left->setEnabled(!m_lockPosition->isChecked());
        m_top->setEnabled(!m_lockPosition->isChecked());
    };
    // clicked is sent for the user's clicks and not for setChecked. That is why follow() is called
    // once by hand below, to match the fields to the locks just loaded.
    connect(m_lockSize, &QCheckBox::clicked, this, follow);
    connect(m_lockPosition, &QCheckBox::clicked, this, follow);
    follow();
    auto* form = new QFormLayout(this);
    form->addRow(tr("ID Number:"), id);
    form->addRow(tr("&Horizontal:"), m_left);
    form->addRow(tr("&Vertical:"), m_top);
    form->addRow(tr("&Width:"), m_width);
    form->addRow(tr("H&eight:"), m_height);
    form->addRow(m_lockSize);
    form->addRow(m_lockPosition);
}

void CPropertyGeneral::OnOK()
{
    if (!IsInitialized())
        return;
    CFolioObj* object = Object();
    const CRect current = object->GetBounds(false);
    const int left = IntValue(m_left);
    const int top = IntValue(m_top);
    // CRect takes edges, not a size: left 10, top 20, width 100 and height 50 give (10, 20, 110,
    // 70). Comparing whole rectangles makes a move and a resize together one action.
    const CRect wanted(left, top, left + IntValue(m_width), top + IntValue(m_height));
    if (wanted != current)
        AddAction(std::make_unique<CObjectRectAction>(object, Name(), current, wanted));
    // The lock is compared with the object's present state, and the action carries the new state
    // as 1 or 0.
    if (m_lockSize->isChecked() != object->IsSizeLocked())
        AddAction(std::make_unique<CLockSizeAction>(object, Name(), m_lockSize->isChecked() ? 1 : 0));
    if (m_lockPosition->isChecked() != object->IsPositionLocked())
        AddAction(std::make_unique<CLockPositionAction>(object, Name(), m_lockPosition->isChecked() ? 1 : 0));
}

// ---- Link ----

CPropertyLink::CPropertyLink() : CObjectPropertyPage(property_page::kLink, QStringLiteral("Link")) {}

void CPropertyLink::OnInitDialog()
{
    CFolioObj* object = Object();
    const CHyperLink* link = object->GetLink();
    // OnOK resolves the link with the same argument. The two calls must agree, or an untouched URL
    // would look edited and be replaced.
    m_strShown = link ? link->ResolveHref(2) : QString();
    m_url = Edit(this, m_strShown, 1167);
    // A link with brackets is shown but cannot be typed over. Erase URL below enables the field
    // and clears it, which is the way to enter another address.
    m_url->setEnabled(!(link && link->ContainsBrackets()));
    m_disable = Check(this, tr("&Disable Link"), 1169);
    // Link flag 0 means disabled, so the box shows the opposite of the flag.
    m_disable->setChecked(object->GetLinkFlag() == 0);
    auto* erase = Button(this, tr("&Erase URL"), 1213);
    connect(erase, &QPushButton::clicked, this, [this] {
        m_url->setEnabled(true);
        m_url->clear();
    });
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("URL:"), this), 0, 0);
    layout->addWidget(m_url, 0, 1);
    layout->addWidget(erase, 0, 2);
    layout->addWidget(m_disable, 1, 1);
    layout->setRowStretch(2, 1);
}

void CPropertyLink::OnOK()
{
    if (!IsInitialized())
        return;
    CFolioObj* object = Object();
    // The link is read again here, so the text is compared with what the object holds at the
    // moment of OK.
    const CHyperLink* current = object->GetLink();
    const QString shown = current ? current->ResolveHref(2) : QString();
    const QString text = m_url->text();
    if (text != shown) {
        // An emptied field leaves this pointer null, and the action is given no link at all rather
        // than one with an empty URL.
        std::unique_ptr<CHyperLink> link;
        if (!text.isEmpty()) {
            link = std::make_unique<CHyperLink>();
            // The new link gets the object's document before its URL is set.
            link->SetDocument(object->GetDocument());
            link->SetURL(text);
        }
        AddAction(std::make_unique<CSetLinkAction>(object, Name(), std::move(link)));
    }
    // The box and the flag run opposite ways. With the box ticked and the flag at 1, disabled is 1
    // and the object's side is 0, so they differ and the action receives the new flag, 0.
    const int disabled = m_disable->isChecked() ? 1 : 0;
    if ((object->GetLinkFlag() == 0 ? 1 : 0) != disabled)
        AddAction(std::make_unique<CLinkEnabledAction>(object, Name(), disabled ? 0 : 1));
}

// ---- Sound and Background Sound ----

CPropertySound::CPropertySound(bool background)
    : CObjectPropertyPage(background ? property_page::kBackgroundSound : property_page::kSound,
                          background ? QStringLiteral("Background Sound") : QStringLiteral("Sound")),
      m_bBackground(background)
{
}

CPropertySound::~CPropertySound() = default;

void CPropertySound::OnInitDialog()
{
    CFolioObj* object = Object();
    auto* layout = new QVBoxLayout(this);
    // The trigger choice exists on the Sound page only. On the Background Sound page m_trigger
    // stays null, so the other methods test it before use.
    if (!m_bBackground) {
        auto* box = new QGroupBox(tr("Play sound"), this);
        m_trigger = new QButtonGroup(this);
        auto* v = new QVBoxLayout(box);
        // The last argument is the button's id in the group and also the trigger value stored by
        // the object: OnOK passes checkedId() straight to the action. The mode buttons below work
        // the same way.
        v->addWidget(Radio(box, m_trigger, tr("When object is &clicked"), 1078, 0));
        v->addWidget(Radio(box, m_trigger, tr("While &mouse is over the object"), 1080, 1));
        // A trigger other than 1 is shown as 0, so one of the two buttons is always checked.
        m_trigger->button(object->GetSoundTrigger() == 1 ? 1 : 0)->setChecked(true);
        layout->addWidget(box);
    }
    auto* modeBox = new QGroupBox(tr("How to play"), this);
    m_mode = new QButtonGroup(this);
    auto* v = new QVBoxLayout(modeBox);
    v->addWidget(
        Radio(modeBox, m_mode, m_bBackground ? tr("&Once when page loads") : tr("Play &once"), 1155, 0));
    v->addWidget(
        Radio(modeBox, m_mode, m_bBackground ? tr("&Continuously") : tr("Play c&ontinuously"), 1156, 1));
    m_mode->button(object->GetSoundMode() == 1 ? 1 : 0)->setChecked(true);
    layout->addWidget(modeBox);
    m_remove = Check(this, tr("&Remove Sound"), 1157);
    layout->addWidget(m_remove);
    const CSoundObject* sound = object->GetSound();
    // Backslashes are turned into slashes first, because QFileInfo does not split at them on every
    // platform. A stored "C:\Sounds\ding.wav" is then shown as "ding.wav".
    m_name =
        Edit(this, sound ? QFileInfo(QString(sound->GetFileName()).replace('\\', '/')).fileName() : QString(),
             m_bBackground ? 1144 : 1168);
    m_name->setReadOnly(true);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(m_bBackground ? tr("Sound's Name:") : tr("Name of Sound:"), this));
    row->addWidget(m_name, 1);
    layout->addLayout(row);
    auto* load = Button(this, tr("&Load my own sound..."), 1257);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString path =
            services::EditorShell().GetOpenFileName(LoadString(kSoundFilterId), QStringLiteral("*.wav"));
        if (!path.isEmpty())
            LoadSound(path);
    });
    layout->addWidget(load);
    layout->addStretch(1);
    // Without a sound there is nothing to set or remove. The Load button is left out of
    // EnableControls, so a first sound can still be chosen.
    EnableControls(sound != nullptr);
}

void CPropertySound::EnableControls(bool enable)
{
    if (m_trigger)
        for (QAbstractButton* b : m_trigger->buttons())
            b->setEnabled(enable);
    for (QAbstractButton* b : m_mode->buttons())
        b->setEnabled(enable);
    m_remove->setEnabled(enable);
    m_name->setEnabled(enable);
}

// Loads the file into m_pPrepared and sets the controls to suit it. The object is not changed
// here; OnOK hands the sound over and OnCancel drops it.
bool CPropertySound::LoadSound(const QString& path)
{
    // CheckWavFileName decides on the path before the sound prepared earlier is given up, so a
    // refused name leaves that one in place.
    if (!IsInitialized() || !CheckWavFileName(path))
        return false;
    m_pPrepared.reset();
    auto sound = std::make_unique<CSoundObject>();
    if (!sound->LoadFromFile(path))
        return false;
    sound->SetPlayMode(CSoundObject::kPlayOnce);
    m_pPrepared = std::move(sound);
    CFolioObj* object = Object();
    // A tick left here from before would make OnOK remove the sound and discard the one just
    // loaded.
    m_remove->setChecked(false);
    m_name->setText(QFileInfo(path).fileName());
    // The trigger goes back to the object's own value, dropping a choice made on the page before
    // loading.
    if (m_trigger)
        m_trigger->button(object->GetSoundTrigger() == 1 ? 1 : 0)->setChecked(true);
    // The Sound page keeps the mode of the sound attached now; the page's sound shows its
    // own (once).
    const int mode = m_bBackground ? m_pPrepared->GetPlayMode() : object->GetSoundMode();
    m_mode->button(mode == 1 ? 1 : 0)->setChecked(true);
    // The controls are off when the object had no sound, and the new one makes them usable.
    EnableControls(true);
    return true;
}

void CPropertySound::OnOK()
{
    if (!IsInitialized())
        return;
    CFolioObj* object = Object();
    // The page's sound is the background's: its actions take no object.
    CFolioObj* target = m_bBackground ? nullptr : object;
    // Removal wins over everything else on the page: a prepared sound is dropped, and trigger and
    // mode are not looked at.
    if (m_remove->isChecked()) {
        m_pPrepared.reset();
        AddAction(std::make_unique<CSoundAction>(target, Name(), nullptr));
        return;
    }
    // The sound comes before the mode test below, which asks the object itself whether it has a
    // sound and in which mode. The move leaves m_pPrepared null, so a second OK does not add the
    // same sound again.
    if (m_pPrepared)
        AddAction(std::make_unique<CSoundAction>(target, Name(), std::move(m_pPrepared)));
    if (m_trigger && m_trigger->checkedId() != object->GetSoundTrigger())
        AddAction(std::make_unique<CSoundTriggerAction>(target, Name(), m_trigger->checkedId()));
    if (object->HasSound() && m_mode->checkedId() != object->GetSoundMode())
        AddAction(std::make_unique<CSoundModeAction>(target, Name(), m_mode->checkedId()));
}

void CPropertySound::OnCancel()
{
    m_pPrepared.reset();
}

// ---- Graphic, Animated Graphic, Place Holder Graphic ----

CPropertyGraphic::CPropertyGraphic(Kind kind)
    : CObjectPropertyPage(kind == kGraphic     ? property_page::kGraphic
                          : kind == kAnimation ? property_page::kAnimation
                                               : property_page::kPlaceHolder,
                          kind == kGraphic     ? QStringLiteral("Graphic")
                          : kind == kAnimation ? QStringLiteral("Animated Graphic")
                                               : QStringLiteral("Place Holder Graphic")),
      m_kind(kind)
{
}

// Defaulted here, where CLeadBitmap is a complete type, which the unique_ptr member needs to
// delete its picture.
CPropertyGraphic::~CPropertyGraphic() = default;

void CPropertyGraphic::OnInitDialog()
{
    // The cast gives null when the object is no picture. The page is still built then, with white
    // as its colour, a size of 0 by 0 and empty texts.
    auto* object = dynamic_cast<CGraphicObject*>(Object());
    m_crColor = object ? object->GetTransparentColor() : kWhite;
    const CSize natural = object ? object->GetNaturalSize() : CSize();
    m_width = Edit(this, QString::number(natural.cx), 1162);
    m_height = Edit(this, QString::number(natural.cy), 1010);
    m_width->setReadOnly(true);
    m_height->setReadOnly(true);
    m_restore = Check(this, tr("&Restore Original Size"), 1163);
    m_transparent = Check(this, tr("&Transparent"), 1164);
    m_transparent->setChecked(object && object->GetTransparencyMode() != 0);
    // The swatch reads m_crColor through this pointer, so SelectTransparencyColor only has to
    // change the member and refresh.
    m_swatch = Swatch(&m_crColor, this);
    m_select = Button(this, tr("Select Transparency &Color..."), 1200);
    connect(m_select, &QPushButton::clicked, this, &CPropertyGraphic::SelectTransparencyColor);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Width:"), this), 0, 0);
    layout->addWidget(m_width, 0, 1);
    layout->addWidget(new QLabel(tr("Height:"), this), 1, 0);
    layout->addWidget(m_height, 1, 1);
    layout->addWidget(m_restore, 2, 0, 1, 2);
    layout->addWidget(m_transparent, 3, 0, 1, 2);
    layout->addWidget(m_swatch, 4, 0);
    layout->addWidget(m_select, 4, 1);
    // Rows 0 to 4 are common to the three kinds. From here row counts on, and each block below
    // takes the next free rows for the controls its kind has.
    int row = 5;
    // m_colors and m_convert are made for the Graphic kind only; Refresh and GetColorCountText
    // test them for null.
    if (m_kind == kGraphic) {
        m_colors = new QLabel(this);
        m_colors->setObjectName(QStringLiteral("static1007"));
        m_convert = Button(this, tr("Con&vert To 256 Colors..."), 1216);
        connect(m_convert, &QPushButton::clicked, this, &CPropertyGraphic::ConvertTo256Colors);
        layout->addWidget(new QLabel(tr("Number of Colors:"), this), row, 0);
        layout->addWidget(m_colors, row++, 1);
        layout->addWidget(m_convert, row++, 1);
    }
    // The place holder page has no alternate text, so m_alt stays null there and OnOK skips it.
    if (m_kind != kPlaceHolder) {
        m_alt = Edit(this, object ? object->GetAltText() : QString(), 1204);
        layout->addWidget(new QLabel(tr("Alternate text:"), this), row, 0);
        layout->addWidget(m_alt, row++, 1);
    }
    if (m_kind == kAnimation) {
        auto* box = new QGroupBox(tr("How to Animate"), this);
        m_loop = new QButtonGroup(this);
        auto* v = new QVBoxLayout(box);
        v->addWidget(Radio(box, m_loop, tr("Animate &Once"), 1155, 0));
        v->addWidget(Radio(box, m_loop, tr("Animate &Continuously"), 1079, 1));
        auto* animation = dynamic_cast<CAnimationObject*>(object);
        // The button ids are the loop values, 0 for once and 1 for continuously. An object that is
        // no animation shows as 0.
        m_loop->button(animation && animation->GetLoop() == 1 ? 1 : 0)->setChecked(true);
        layout->addWidget(box, row++, 0, 1, 2);
    }
    if (m_kind == kPlaceHolder) {
        auto* load = Button(this, tr("&Load New Place Holder Graphic..."), 1241);
        connect(load, &QPushButton::clicked, this, [this] {
            const QString path =
                services::EditorShell().GetOpenFileName(imaging::PictureFileFilter(), QString());
            if (!path.isEmpty())
                LoadPlaceHolder(path);
        });
        layout->addWidget(load, row++, 0, 1, 2);
    }
    // The first row after the last used one takes the spare height, which keeps the controls at
    // the top.
    layout->setRowStretch(row, 1);
    // Refresh uses m_select and m_swatch without a test, so it may run only once they are made.
    Refresh();
}

// The prepared picture comes before the object's, so the colour count and the buttons describe
// what OK would put on the page.
int CPropertyGraphic::Depth() const
{
    if (m_pPrepared)
        return m_pPrepared->BitsPerPixel();
    auto* object = dynamic_cast<CGraphicObject*>(Object());
    return object ? object->GetBitsPerPixel() : 0;
}

QString CPropertyGraphic::GetColorCountText() const
{
    return m_colors ? m_colors->text() : QString();
}

// Must follow each change to the prepared picture or the colour, since the label, the buttons and
// the swatch do not notice such changes themselves.
void CPropertyGraphic::Refresh()
{
    const int depth = Depth();
    if (m_colors)
        m_colors->setText(ColorCountText(depth, false));
    // On the Graphic page the two buttons exclude each other. At 24 bits Convert is on and Select
    // is off; once a conversion has left 8 bits or fewer, Select is on and Convert is off.
    if (m_convert)
        m_convert->setEnabled(depth > 8);
    if (m_kind == kGraphic)
        m_select->setEnabled(depth <= 8);
    m_swatch->update();
}

void CPropertyGraphic::SelectTransparencyColor()
{
    auto* object = dynamic_cast<CGraphicObject*>(Object());
    if (!object)
        return;
    std::unique_ptr<CGraphicObject> copy = WorkingCopy(*object, m_pPrepared.get());
    if (!copy)
        return;
    // The chooser starts with transparency on and with the colour the page shows now, which may be
    // a choice not yet applied to the object.
    copy->SetTransparencyMode(1);
    copy->SetTransparentColor(m_crColor);
    // Cancelled: the colour, the check box and the prepared picture keep their values.
    if (!Sheet()->RunTransparencyChooser(*copy))
        return;
    m_crColor = copy->GetTransparentColor();
    // The chooser works on the copy and may hand back another picture as well as a colour. Only a
    // picture that differs is kept, so that a mere colour choice adds no image change on OK.
    if (PictureChanged(*copy, *object, m_pPrepared.get()))
        m_pPrepared = copy->GetImage();
    // Choosing a colour turns transparency on, so the user need not tick the box as well.
    m_transparent->setChecked(true);
    Refresh();
}

void CPropertyGraphic::ConvertTo256Colors()
{
    // The object is tested first; the helper takes it by reference and must not be reached with a
    // null pointer.
    if (auto* object = dynamic_cast<CGraphicObject*>(Object());
        object && ConvertPreparedTo256Colors(*Sheet(), *object, m_pPrepared))
        Refresh();
}

bool CPropertyGraphic::LoadPlaceHolder(const QString& path)
{
    // A temporary picture object does the loading, so a file that cannot be read leaves the page
    // and its object as they were.
    CGraphicObject loaded;
    std::unique_ptr<CLeadBitmap> picture;
    if (loaded.LoadFromFile(path, 0, 0))
        picture = loaded.GetImage();
    // The order matters: the reduction may run only on a picture that exists. A failed reduction
    // is reported like a failed load, and nothing is prepared in either case.
    if (!picture || picture->ReduceTo256Colors(false, false) != CLeadBitmap::kSuccess) {
        services::EditorShell().ReportError(
            LoadString(kCannotLoadId).replace(QStringLiteral("%s"), QFileInfo(path).fileName()));
        return false;
    }
    // The sizes are read before the move below, which leaves picture null.
    m_width->setText(QString::number(picture->Width()));
    m_height->setText(QString::number(picture->Height()));
    m_pPrepared = std::move(picture);
    // The new picture may differ in size from the old one, so OnOK is made to fit the object's
    // rectangle to it. The user can still untick the box.
    m_restore->setChecked(true);
    Refresh();
    return true;
}

void CPropertyGraphic::OnOK()
{
    if (!IsInitialized())
        return;
    auto* object = dynamic_cast<CGraphicObject*>(Object());
    if (!object)
        return;
    // The picture goes first, because the restore step below reads the natural size from the
    // object. The move empties m_pPrepared, so a second OK does not repeat the change.
    if (m_pPrepared)
        AddAction(std::make_unique<CImageChangeAction>(object, Name(), std::move(m_pPrepared)));
    // Both sides are reduced to 0 or 1 before comparing. An object in mode 2 with the box ticked
    // gives 1 and 1, so its mode is left as it is.
    const int transparent = m_transparent->isChecked() ? 1 : 0;
    if (transparent != (object->GetTransparencyMode() != 0 ? 1 : 0))
        AddAction(std::make_unique<CTransparencyAction>(object, Name(), transparent));
    if (m_alt && m_alt->text() != object->GetAltText())
        AddAction(std::make_unique<CAltTextAction>(object, Name(), m_alt->text()));
    if (m_restore->isChecked()) {
        // Read now: a new picture gives its own size.
        const CRect current = object->GetBounds(false);
        const CSize natural = object->GetNaturalSize();
        // The top left corner stays and only the size changes: (10, 20, 60, 50) with a natural
        // size of 100 by 80 becomes (10, 20, 110, 100).
        const CRect wanted(current.left, current.top, current.left + natural.cx, current.top + natural.cy);
        if (wanted != current)
            AddAction(std::make_unique<CObjectRectAction>(object, Name(), current, wanted));
    }
    // The colour is compared on its own, so it is applied even when the Transparent box is not
    // ticked.
    if (m_crColor != object->GetTransparentColor())
        AddAction(std::make_unique<CTransparentColorAction>(object, Name(), m_crColor));
    // Only the animation page has this group; the cast then makes sure that the object really has
    // a loop setting.
    if (m_loop)
        if (auto* animation = dynamic_cast<CAnimationObject*>(object);
            animation && m_loop->checkedId() != animation->GetLoop())
            AddAction(std::make_unique<CAnimationLoopAction>(animation, Name(), m_loop->checkedId()));
    // The prepared picture is gone by now, so the label and the buttons are set from the object
    // again.
    Refresh();
}

void CPropertyGraphic::OnCancel()
{
    m_pPrepared.reset();
}

// ---- Background ----

CPropertyBackground::CPropertyBackground()
    : CObjectPropertyPage(property_page::kBackground, QStringLiteral("Background"))
{
}

CPropertyBackground::~CPropertyBackground() = default;

void CPropertyBackground::OnInitDialog()
{
    auto* background = dynamic_cast<CBackgroundObject*>(Object());
    // Grey stands in when the object is not a background object.
    m_crColor = background ? background->GetColor() : kGrey;
    m_colors = new QLabel(this);
    m_colors->setObjectName(QStringLiteral("static1007"));
    m_swatch = Swatch(&m_crColor, this);
    m_convert = Button(this, tr("Con&vert To 256 Colors..."), 1216);
    connect(m_convert, &QPushButton::clicked, this, &CPropertyBackground::ConvertTo256Colors);
    auto* select = Button(this, tr("&Select Background Color..."), 1219);
    connect(select, &QPushButton::clicked, this, &CPropertyBackground::SelectBackgroundColor);
    m_remove = Check(this, tr("&Remove Background"), 1161);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Number of Colors:"), this), 0, 0);
    layout->addWidget(m_colors, 0, 1);
    layout->addWidget(m_convert, 1, 1);
    layout->addWidget(m_swatch, 2, 0);
    layout->addWidget(select, 2, 1);
    layout->addWidget(m_remove, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    Refresh();
}

// A chosen colour comes first: it replaces the picture, so there is no depth to report. Next comes
// the prepared picture, then the object's own.
int CPropertyBackground::Depth() const
{
    if (m_bColorChosen)
        return 0;
    if (m_pPrepared)
        return m_pPrepared->BitsPerPixel();
    auto* background = dynamic_cast<CGraphicObject*>(Object());
    return background ? background->GetBitsPerPixel() : 0;
}

QString CPropertyBackground::GetColorCountText() const
{
    return m_colors ? m_colors->text() : QString();
}

void CPropertyBackground::Refresh()
{
    m_colors->setText(ColorCountText(Depth(), true));
    // A chosen colour gives depth 0, which also turns Convert off. So a conversion cannot start
    // while a colour is waiting to be applied.
    m_convert->setEnabled(Depth() > 8);
    m_swatch->update();
}

void CPropertyBackground::ConvertTo256Colors()
{
    if (auto* object = dynamic_cast<CGraphicObject*>(Object());
        object && ConvertPreparedTo256Colors(*Sheet(), *object, m_pPrepared))
        Refresh();
}

void CPropertyBackground::SelectBackgroundColor()
{
    COLORREF color = 0;
    // A cancelled choice leaves the shown colour and any prepared picture alone.
    if (!services::EditorShell().ChooseColor(color))
        return;
    m_crColor = color;
    // The flag is needed because m_crColor always holds some colour; it tells a choice made by the
    // user from the value loaded at the start. The prepared picture is dropped, as a background
    // gets either the colour or the picture.
    m_bColorChosen = true;
    m_pPrepared.reset();
    Refresh();
}

void CPropertyBackground::OnOK()
{
    if (!IsInitialized())
        return;
    const QString name = LoadString(kBackgroundPropertiesId);
    // One action at most comes out of this chain. Removal, which is applied as a white background,
    // goes before a chosen colour, and the colour before a converted picture.
    if (m_remove->isChecked())
        AddAction(std::make_unique<CBackgroundAction>(kWhite, name));
    else if (m_bColorChosen)
        AddAction(std::make_unique<CBackgroundAction>(m_crColor, name));
    else if (m_pPrepared)
        if (auto* background = dynamic_cast<CGraphicObject*>(Object()))
            AddAction(std::make_unique<CImageChangeAction>(background, name, std::move(m_pPrepared)));
    // The waiting choices are cleared whichever branch ran, so a second OK without new input adds
    // no action. Refresh must come after this, as Depth() looks at both members.
    m_pPrepared.reset();
    m_bColorChosen = false;
    m_remove->setChecked(false);
    Refresh();
}

void CPropertyBackground::OnCancel()
{
    m_pPrepared.reset();
}

// ---- Object HTML, Page HTML, HTML Content ----

QString DecodeImportedText(const QByteArray& bytes)
{
    return codec1252::DecodeUtf8Or1252(bytes);
}

CPropertyHTMLText::CPropertyHTMLText(Kind kind)
    : CObjectPropertyPage(kind == kObject ? property_page::kObjectHTML
                          : kind == kPage ? property_page::kPageHTML
                                          : property_page::kHTMLContent,
                          kind == kObject ? QStringLiteral("Object HTML")
                          : kind == kPage ? QStringLiteral("Page HTML")
                                          : QStringLiteral("HTML Content")),
      m_kind(kind)
{
}

void CPropertyHTMLText::OnInitDialog()
{
    CFolioObj* object = Object();
    CFolioDoc* page = object->GetDocument();
    auto* layout = new QVBoxLayout(this);
    // The slots of m_texts have a fixed meaning for each kind, and OnOK reads them back by the
    // same numbers. For an object, slot 1 is the text after it and slot 2 the text inside its tag.
    if (m_kind == kObject) {
        m_texts[0] = object->GetHTMLBefore();
        m_texts[1] = object->GetHTMLAfter();
        m_texts[2] = object->GetHTMLInside();
        m_texts[3] = object->GetHTMLDivText();
    } else if (m_kind == kPage && page) {
        m_texts[0] = page->GetHeadHTML();
        m_texts[1] = page->GetHeadBodyHTML();
        m_texts[2] = page->GetBodyTagHTML();
        m_texts[3] = page->GetBodyStartHTML();
    } else if (auto* html = dynamic_cast<CHTMLObject*>(object)) {
        // HTML Content has a single text, kept in slot 0. It gets no radio buttons below, so the
        // page never leaves that slot.
        m_texts[0] = html->GetHTML();
    }
    if (m_kind != kContent) {
        auto* group = new QButtonGroup(this);
        auto* box = new QGroupBox(tr("Place the HTML"), this);
        auto* grid = new QGridLayout(box);
        // place is the slot in m_texts, not the position on the page: "Inside of Object Tag" is
        // the second button but stands for slot 2. The rows can be reordered freely as long as
        // each keeps its place number.
        const struct {
            int id;
            const char* text;
            int place;
        } objectPlaces[] = {{1079, "&Before the Object", 0},
                            {1078, "&Inside of Object Tag", 2},
                            {1080, "&After the Object", 1},
                            {1081, "Inside of Page &Division Tag", 3}},
          pagePlaces[] = {{1236, "Inside Page &Header", 0},
                          {1237, "Inside &Body Tag", 2},
                          {1078, "Between Header and Bod&y", 1},
                          {1238, "Be&ginning of Body", 3}};
        int n = 0;
        // Both tables must have the same number of rows, since the conditional needs one common
        // array type.
        for (const auto& p : m_kind == kObject ? objectPlaces : pagePlaces) {
            QRadioButton* radio = Radio(box, group, tr(p.text), p.id, p.place);
            // Two buttons to a row: the fourth, with n at 3, lands in row 1, column 1.
            grid->addWidget(radio, n / 2, n % 2);
            ++n;
        }
        // Slot 0 is also the text put into the editor below, so button and text agree from the
        // start. setChecked does not send idClicked, so SwitchPlace does not run here.
        group->button(0)->setChecked(true);
        connect(group, &QButtonGroup::idClicked, this, &CPropertyHTMLText::SwitchPlace);
        layout->addWidget(box);
    }
    m_edit = new QPlainTextEdit(m_texts[0], this);
    m_edit->setObjectName(QStringLiteral("edit1234"));
    layout->addWidget(m_edit, 1);
    auto* import = Button(this, tr("&Import..."), 1235);
    connect(import, &QPushButton::clicked, this, [this] {
        const QString path = services::EditorShell().GetOpenFileName(LoadString(kHTMLFilterId), QString());
        if (!path.isEmpty())
            Import(path);
    });
    layout->addWidget(import, 0, Qt::AlignLeft);
}

// One editor serves the four slots. Its text is saved under the old place before m_nPlace moves
// on: going from 0 to 2 first stores the editor in slot 0, then shows slot 2. In any other order
// the typed text would be lost or land in the wrong slot.
void CPropertyHTMLText::SwitchPlace(int place)
{
    if (!m_edit || place < 0 || place > 3)
        return;
    m_texts[m_nPlace] = m_edit->toPlainText();
    m_nPlace = place;
    m_edit->setPlainText(m_texts[place]);
}

// Replaces the whole text of the place shown now. The import reaches its slot only when the place
// is switched or OK is pressed, like typed text, and on a failure the editor keeps what it had.
bool CPropertyHTMLText::Import(const QString& path)
{
    if (!m_edit)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        services::EditorShell().ReportError(LoadString(kImportErrorId) + file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll cannot report a failure itself and returns whatever it got, so the file's error
    // state is asked before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        services::EditorShell().ReportError(LoadString(kImportErrorId) + file.errorString());
        return false;
    }
    const QString text = DecodeImportedText(bytes);
    // Cutting the text would lose the end of the user's file without a word.
    if (text.size() > kMaxEditText) {
        services::EditorShell().ReportError(
            LoadString(kImportErrorId) +
            QStringLiteral("The file holds more than %1 characters.").arg(kMaxEditText));
        return false;
    }
    m_edit->setPlainText(text);
    return true;
}

void CPropertyHTMLText::OnOK()
{
    if (!m_edit)
        return;
    // Only SwitchPlace saves the editor otherwise, so the text on screen may not be in its slot
    // yet. Without this line the last edit would be missed by the comparisons below.
    m_texts[m_nPlace] = m_edit->toPlainText();
    if (!IsInitialized())
        return;
    CFolioObj* object = Object();
    if (m_kind == kObject) {
        // Each slot is compared on its own, so editing one text gives one action and leaves the
        // others alone.
        if (m_texts[0] != object->GetHTMLBefore())
            AddAction(std::make_unique<CObjHTMLBeforeAction>(object, Name(), m_texts[0]));
        if (m_texts[1] != object->GetHTMLAfter())
            AddAction(std::make_unique<CObjHTMLAfterAction>(object, Name(), m_texts[1]));
        if (m_texts[2] != object->GetHTMLInside())
            AddAction(std::make_unique<CObjHTMLInsideAction>(object, Name(), m_texts[2]));
        if (m_texts[3] != object->GetHTMLDivText())
            AddAction(std::make_unique<CObjHTMLDivAction>(object, Name(), m_texts[3]));
    } else if (m_kind == kPage) {
        CFolioDoc* page = object->GetDocument();
        if (!page)
            return;
        // The page's actions take just the name and the text, with no object.
        if (m_texts[0] != page->GetHeadHTML())
            AddAction(std::make_unique<CPageHTMLHeadAction>(Name(), m_texts[0]));
        if (m_texts[1] != page->GetHeadBodyHTML())
            AddAction(std::make_unique<CPageHTMLAfterHeadAction>(Name(), m_texts[1]));
        if (m_texts[2] != page->GetBodyTagHTML())
            AddAction(std::make_unique<CPageHTMLBodyTagAction>(Name(), m_texts[2]));
        if (m_texts[3] != page->GetBodyStartHTML())
            AddAction(std::make_unique<CPageHTMLBodyAction>(Name(), m_texts[3]));
    } else if (auto* html = dynamic_cast<CHTMLObject*>(object)) {
        if (m_texts[0] != html->GetHTML())
            AddAction(std::make_unique<CHTMLSourceAction>(html, Name(), m_texts[0]));
    }
}

// ---- Attached Files ----

CPropertyAttachedFiles::CPropertyAttachedFiles(UINT filterId)
    : CObjectPropertyPage(property_page::kAttachedFiles, QStringLiteral("Attached Files")),
      m_nFilterId(filterId)
{
}

void CPropertyAttachedFiles::OnInitDialog()
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list1006"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* add = Button(this, tr("&Add Files To List..."), 1246);
    auto* remove = Button(this, tr("&Delete Files From List"), 1247);
    auto* verify = Button(this, tr("&Verify Files In List"), 1248);
    connect(add, &QPushButton::clicked, this, [this] {
        // Each path goes through AddPath, so a file that is already listed is not added twice.
        for (const QString& path : services::EditorShell().GetOpenFileNames(LoadString(m_nFilterId)))
            AddPath(path);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (services::EditorShell().AskYesNo(LoadString(kDeleteFilesId)))
            DeleteSelected();
    });
    connect(verify, &QPushButton::clicked, this, &CPropertyAttachedFiles::VerifyFiles);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(verify);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // Runs after the list is made, since AddPath does nothing without it. The stored paths get the
    // same conversion, duplicate test and icon as newly chosen ones.
    if (auto* html = dynamic_cast<CHTMLObject*>(Object()))
        for (const QString& path : html->GetAttachedFiles())
            AddPath(path);
}

void CPropertyAttachedFiles::AddPath(const QString& path)
{
    if (!m_list)
        return;
    // MakePortablePath changes its argument in place, hence the copy. The converted form is what
    // is compared, shown and later returned by GetFiles.
    QString portable = path;
    MakePortablePath(portable);
    // The match respects letter case, so "a.gif" and "A.gif" are two entries.
    if (!m_list->findItems(portable, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        return;
    // Giving the list to the constructor also appends the item, and the list owns it from then on.
    auto* item = new QListWidgetItem(portable, m_list);
    item->setIcon(
        style()->standardIcon(FileExists(portable) ? QStyle::SP_FileIcon : QStyle::SP_MessageBoxWarning));
    // The result is kept as data beside the icon, so it can be read back without looking at the
    // picture. VerifyFiles updates the two together.
    item->setData(Qt::UserRole, FileExists(portable));
}

void CPropertyAttachedFiles::DeleteSelected()
{
    if (!m_list)
        return;
    // Deleting a QListWidgetItem takes it out of its widget. selectedItems() returns a separate
    // list of pointers, so the loop is not disturbed as the rows disappear.
    qDeleteAll(m_list->selectedItems());
}

// Checks the disk again, since files may have come or gone after they were listed. A missing file
// only gets the warning icon; its entry stays, and OK still hands it over.
void CPropertyAttachedFiles::VerifyFiles()
{
    if (!m_list)
        return;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const bool exists = FileExists(item->text());
        item->setData(Qt::UserRole, exists);
        item->setIcon(style()->standardIcon(exists ? QStyle::SP_FileIcon : QStyle::SP_MessageBoxWarning));
    }
}

// Gives the paths in list order, missing files included, and an empty list when the page was never
// built.
QStringList CPropertyAttachedFiles::GetFiles() const
{
    QStringList files;
    if (m_list)
        for (int i = 0; i < m_list->count(); ++i)
            files << m_list->item(i)->text();
    return files;
}

void CPropertyAttachedFiles::OnOK()
{
    if (!IsInitialized())
        return;
    // Attached files belong to HTML objects, so for another kind of object OK does nothing here.
    auto* html = dynamic_cast<CHTMLObject*>(Object());
    if (!html)
        return;
    // Handed over on every OK: the list is what the user sees, changed or not.
    AddAction(std::make_unique<CAttachedFilesAction>(html, Name(), GetFiles()));
}

// ---- Registration ----

void RegisterEditorPropertyPages(std::map<UINT, PropertyPageFactory>& factories)
{
    using namespace property_page;
    const auto add = [&factories](UINT id, PropertyPageFactory factory) {
        // emplace keeps an entry that is already there. A factory put into the map earlier for the
        // same id stays in force, and this one is dropped.
        factories.emplace(id, std::move(factory));
    };
    add(kGeneral, [](const CPropertyPageRef&) { return std::make_unique<CPropertyGeneral>(); });
    add(kLink, [](const CPropertyPageRef&) { return std::make_unique<CPropertyLink>(); });
    // Several ids share one class, and the constructor's argument selects the variant. It has to
    // match the id, because the constructor picks its own page id from it.
    add(kSound, [](const CPropertyPageRef&) { return std::make_unique<CPropertySound>(false); });
    add(kBackgroundSound, [](const CPropertyPageRef&) { return std::make_unique<CPropertySound>(true); });
    add(kGraphic, [](const CPropertyPageRef&) {
        return std::make_unique<CPropertyGraphic>(CPropertyGraphic::kGraphic);
    });
    add(kAnimation, [](const CPropertyPageRef&) {
        return std::make_unique<CPropertyGraphic>(CPropertyGraphic::kAnimation);
    });
    add(kPlaceHolder, [](const CPropertyPageRef&) {
        return std::make_unique<CPropertyGraphic>(CPropertyGraphic::kPlaceHolder);
    });
    add(kBackground, [](const CPropertyPageRef&) { return std::make_unique<CPropertyBackground>(); });
    add(kText, [](const CPropertyPageRef&) { return std::make_unique<CPropertyText>(); });
    add(kObjectHTML, [](const CPropertyPageRef&) {
        return std::make_unique<CPropertyHTMLText>(CPropertyHTMLText::kObject);
    });
    add(kPageHTML, [](const CPropertyPageRef&) {
        return std::make_unique<CPropertyHTMLText>(CPropertyHTMLText::kPage);
    });
    add(kHTMLContent, [](const CPropertyPageRef&) {
        return std::make_unique<CPropertyHTMLText>(CPropertyHTMLText::kContent);
    });
    add(kAttachedFiles, [](const CPropertyPageRef& ref) {
        // A filter id of 0 in the reference means that none was given, and the filter for all
        // files is used.
        return std::make_unique<CPropertyAttachedFiles>(ref.GetFilterId() ? ref.GetFilterId()
                                                                          : kAllFilesFilter);
    });
}
