#include "app/ui/ToolBars.h"

#include "app/AppCommands.h"
#include "app/ui/MainFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QSvgRenderer>
#include <algorithm>

// ---------------------------------------------------------------------------------------
// Resources

namespace toolbar_resources {

const std::vector<UINT>& Buttons(UINT resource)
{
    static const std::vector<UINT> main = {57635, 57634, 57637, 0,     57643, 57644, 0, 32780,
                                           32779, 0,     32808, 32807, 0,     33001, 0, 32989};
    static const std::vector<UINT> preview = {32989, 32993, 32824, 32823, 32825, 0, 32826};
    static const std::vector<UINT> format = {33026, 33027, 33028, 33029, 0,     32970,
                                             32971, 32972, 0,     32973, 32974, 32975};
    static const std::vector<UINT> none;
    switch (resource) {
    case kMainToolBar:
        return main;
    case kPreviewToolBar:
        return preview;
    case kFormatToolBar:
        return format;
    default:
        return none;
    }
}

QIcon Icon(UINT id)
{
    QSvgRenderer renderer(QStringLiteral(":/toolbar/%1.svg").arg(id));
    if (!renderer.isValid())
        return QIcon();
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap picture(kButtonSize * scale, kButtonSize * scale);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        renderer.render(&painter, QRectF(0, 0, picture.width(), picture.height()));
        painter.end();
        picture.setDevicePixelRatio(scale);
        icon.addPixmap(picture);
    }
    return icon;
}

QString ToolTip(UINT id)
{
    const app_commands::SCommand* command = app_commands::FindCommand(id);
    if (!command)
        return QString();
    if (command->prompt) {
        const QString prompt = QString::fromLatin1(command->prompt);
        const qsizetype newline = prompt.indexOf(QLatin1Char('\n'));
        return (newline < 0 ? prompt : prompt.mid(newline + 1)).left(79);
    }
    return app_commands::PlainMenuText(command->text);
}

} // namespace toolbar_resources

// ---------------------------------------------------------------------------------------
// CMyToolBar

CMyToolBar::CMyToolBar(const QString& title, UINT resource, std::function<QAction*(UINT)> actions,
                       std::function<void(UINT)> run, QWidget* parent)
    : QToolBar(title, parent)
{
    setIconSize(QSize(toolbar_resources::kButtonSize, toolbar_resources::kButtonSize));
    for (UINT id : toolbar_resources::Buttons(resource)) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        auto* button = addAction(toolbar_resources::Icon(id), toolbar_resources::ToolTip(id));
        button->setToolTip(toolbar_resources::ToolTip(id));
        button->setData(id);
        m_buttons[id] = button;
        if (QAction* command = actions ? actions(id) : nullptr) {
            button->setStatusTip(command->statusTip());
            // The button shows what the command's update rule says.
            const auto mirror = [button, command] {
                button->setEnabled(command->isEnabled());
                button->setCheckable(command->isCheckable());
                button->setChecked(command->isChecked());
            };
            mirror();
            connect(command, &QAction::changed, button, mirror);
        } else {
            button->setEnabled(false);
        }
        connect(button, &QAction::triggered, this, [run, id] {
            if (run)
                run(id);
        });
    }
}

QAction* CMyToolBar::ButtonAction(UINT id) const
{
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

std::vector<UINT> CMyToolBar::ButtonOrder() const
{
    std::vector<UINT> order;
    for (QAction* action : actions())
        if (action->isSeparator())
            order.push_back(0);
        else if (action->data().isValid() && action->data().toUInt() != 0)
            order.push_back(action->data().toUInt());
    return order;
}

// ---------------------------------------------------------------------------------------
// The boxes

CMyComboBox::CMyComboBox(CFormatToolBar& toolbar, QWidget* parent) : QComboBox(parent), m_toolbar(toolbar)
{
    installEventFilter(this);
}

bool CMyComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            Apply();
            if (m_partner)
                m_partner->setFocus(Qt::TabFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Apply();
            return true;
        case Qt::Key_Escape:
            hidePopup();
            Revert();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) && !view()->isVisible()) {
                showPopup();
                return true;
            }
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // The frame's keys do not take Tab, Enter or Escape from a box.
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter ||
            k == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

namespace {

// Draws a face name in its catalogue entry's colour (white on the highlight when selected).
class CFontNameDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int m_itemHeight = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const QColor color = index.data(Qt::ForegroundRole).value<QColor>();
        painter->setPen(selected ? QColor(Qt::white)
                                 : (color.isValid() ? color : option.palette.text().color()));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.text().color(), 1, Qt::DotLine));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_itemHeight > 0)
            size.setHeight(m_itemHeight);
        return size;
    }
};

} // namespace

CFontNameCombo::CFontNameCombo(CFormatToolBar& toolbar, QWidget* parent) : CMyComboBox(toolbar, parent)
{
    setItemDelegate(new CFontNameDelegate(this));
    connect(this, &QComboBox::activated, this, [this] { Apply(); });
}

void CFontNameCombo::Fill(const std::vector<SFontEntry>& fonts, int itemHeight)
{
    static_cast<CFontNameDelegate*>(itemDelegate())->m_itemHeight = itemHeight;
    clear();
    for (const SFontEntry& font : fonts) {
        addItem(font.face);
        setItemData(count() - 1, font.color, Qt::ForegroundRole);
    }
    setCurrentIndex(-1);
}

void CFontNameCombo::UpdateFromSelection(const SSelectionFormat& format)
{
    setCurrentIndex(format.faceState == 1 ? findText(format.face, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                          : -1);
    setEnabled(format.faceState != -1);
}

void CFontNameCombo::Apply()
{
    if (currentIndex() < 0)
        return;
    SSelectionFormat format;
    format.mask = SSelectionFormat::kFace;
    format.faceState = 1;
    format.face = currentText();
    m_toolbar.Apply(format);
}

void CFontNameCombo::Revert()
{
    SSelectionFormat format;
    m_toolbar.ReadSelection(format);
    UpdateFromSelection(format);
}

CFontSizeCombo::CFontSizeCombo(CFormatToolBar& toolbar, QWidget* parent) : CMyComboBox(toolbar, parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->setMaxLength(3);
    lineEdit()->installEventFilter(this);
    for (int size : kSizes)
        addItem(QString::number(size), size);
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, [this] { Apply(); });
}

void CFontSizeCombo::GetSize(int& index, int& size) const
{
    // The edit text as a decimal number after leading blanks and tabs: its digits up to the
    // first other character, 0 for none.
    const QString text = currentText();
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128 && value < 100000)
        value = value * 10 + (text[i++].unicode() - '0');
    size = static_cast<int>(negative ? -value : value);
    index = findText(QString::number(size), Qt::MatchExactly);
}

void CFontSizeCombo::UpdateFromSelection(const SSelectionFormat& format)
{
    if (format.sizeState == 1) {
        const QString text = QString::number(format.size);
        setCurrentIndex(findText(text, Qt::MatchExactly));
        if (currentText() != text)
            setEditText(text);
    } else {
        setCurrentIndex(-1);
        setEditText(QString());
    }
    setEnabled(format.sizeState != -1);
}

void CFontSizeCombo::Apply()
{
    int index = -1, size = 0;
    GetSize(index, size);
    // Nothing below one point: such a size is no size.
    if (size < 1)
        return;
    if (index >= 0)
        setCurrentIndex(index);
    SSelectionFormat format;
    format.mask = SSelectionFormat::kSize;
    format.sizeState = 1;
    format.size = size;
    m_toolbar.Apply(format);
}

void CFontSizeCombo::Revert()
{
    SSelectionFormat format;
    m_toolbar.ReadSelection(format);
    UpdateFromSelection(format);
}

// ---------------------------------------------------------------------------------------
// CFormatToolBar

CFormatToolBar::CFormatToolBar(const QString& title, std::function<QAction*(UINT)> actions,
                               std::function<void(UINT)> run, QWidget* parent)
    : CMyToolBar(
          title, toolbar_resources::kFormatToolBar, actions,
          [this, run](UINT id) {
              // A style button knows it was clicked: its state is already the new one.
              m_bFromButton = true;
              if (run)
                  run(id);
              m_bFromButton = false;
          },
          parent),
      m_nameBox(new CFontNameCombo(*this, this)), m_sizeBox(new CFontSizeCombo(*this, this))
{
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(8.0 * logicalDpiY() / 72.0))));
    m_nameBox->setFont(m_font);
    m_sizeBox->setFont(m_font);
    m_nameBox->SetPartner(m_sizeBox);
    m_sizeBox->SetPartner(m_nameBox);
    const QFontMetrics metrics(m_font);
    const int aa = metrics.horizontalAdvance(QStringLiteral("AA"));
    m_nameBox->setMinimumWidth(aa * 4);
    m_nameBox->setFixedWidth(aa * 8);
    m_sizeBox->setFixedWidth(aa * 3 + 16);
    m_nameBox->setMaxVisibleItems(std::max(1, 200 / std::max(1, metrics.height())));
    const QList<QAction*> buttons = QWidget::actions();
    QAction* first = buttons.isEmpty() ? nullptr : buttons.front();
    QAction* nameAt = insertWidget(first, m_nameBox);
    nameAt->setData(kNameBoxId);
    insertSeparator(first);
    QAction* sizeAt = insertWidget(first, m_sizeBox);
    sizeAt->setData(kSizeBoxId);
    insertSeparator(first);

    for (const auto& [id, attribute] : {std::pair<UINT, int>{kBold, SSelectionFormat::kBold},
                                        {kItalic, SSelectionFormat::kItalic},
                                        {kUnderline, SSelectionFormat::kUnderline}}) {
        m_handlers[id] = std::make_unique<SCommandHandler>(
            SCommandHandler{[this, id = id, attribute = attribute] { OnStyle(id, attribute); },
                            [this, id = id, attribute = attribute](QAction& action) {
                                SSelectionFormat format;
                                format.mask = attribute;
                                ReadSelection(format);
                                const int state = format.StateOf(attribute);
                                m_checked[id] = state == 1;
                                action.setCheckable(true);
                                action.setChecked(state == 1);
                                action.setEnabled(state != -1);
                            }});
    }
    SetSeam(nullptr);
}

CFormatToolBar::~CFormatToolBar() = default;

void CFormatToolBar::SetSeam(ITextFormatSeam* seam)
{
    m_seam = seam;
    const std::vector<SFontEntry> fonts = seam ? seam->FontNames() : std::vector<SFontEntry>();
    const QFontMetrics metrics(m_font);
    int widest = 0, tallest = metrics.height();
    for (const SFontEntry& font : fonts) {
        widest = std::max(widest, metrics.horizontalAdvance(font.face));
        tallest = std::max(tallest, metrics.boundingRect(font.face).height());
    }
    m_nameBox->Fill(fonts, tallest);
    if (widest > 0)
        m_nameBox->setFixedWidth(widest + metrics.horizontalAdvance(QStringLiteral("AA")) + 24);
    UpdateFromSelection();
}

const SCommandHandler* CFormatToolBar::Route(UINT id) const
{
    const auto it = m_handlers.find(id);
    return it == m_handlers.end() ? nullptr : it->second.get();
}

bool CFormatToolBar::ReadSelection(SSelectionFormat& format) const
{
    return m_seam && m_seam->GetSelectionFormat(format);
}

void CFormatToolBar::Apply(const SSelectionFormat& format) const
{
    if (m_seam)
        m_seam->ApplyToSelection(format);
}

bool CFormatToolBar::GetNewToggleState(UINT id, bool& state) const
{
    QAction* button = ButtonAction(id);
    if (!button || !button->isEnabled())
        return false;
    // A click has turned the button already; a key inverts what the button showed.
    const auto shown = m_checked.find(id);
    state = m_bFromButton ? button->isChecked() : !(shown != m_checked.end() && shown->second);
    return true;
}

void CFormatToolBar::OnStyle(UINT id, int attribute)
{
    bool state = false;
    if (!GetNewToggleState(id, state))
        return;
    SSelectionFormat format;
    format.mask = attribute;
    (attribute == SSelectionFormat::kBold     ? format.bold
     : attribute == SSelectionFormat::kItalic ? format.italic
                                              : format.underline) = state ? 1 : 0;
    Apply(format);
}

void CFormatToolBar::UpdateFromSelection()
{
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = focus && (m_nameBox->isAncestorOf(focus) || focus == m_nameBox ||
                                   m_sizeBox->isAncestorOf(focus) || focus == m_sizeBox);
    if (editing)
        return;
    SSelectionFormat format;
    format.mask = SSelectionFormat::kFace | SSelectionFormat::kSize;
    ReadSelection(format);
    m_nameBox->UpdateFromSelection(format);
    m_sizeBox->UpdateFromSelection(format);
}

// ---------------------------------------------------------------------------------------
// The status bar

CMyStatusBar::CMyStatusBar(QWidget* parent) : QStatusBar(parent), m_page(new QLabel(this))
{
    addPermanentWidget(m_page);
    m_page->hide();
    const char* texts[] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        m_indicators[i] = new QLabel(this);
        m_indicators[i]->setFrameShape(QFrame::Panel);
        m_indicators[i]->setFrameShadow(QFrame::Sunken);
        m_indicators[i]->setAlignment(Qt::AlignCenter);
        m_indicators[i]->setMinimumWidth(
            m_indicators[i]->fontMetrics().horizontalAdvance(QString::fromLatin1(texts[i])) + 8);
        addPermanentWidget(m_indicators[i]);
    }
    UpdateIndicators();
}

void CMyStatusBar::SetAddressText(const QString& text)
{
    m_page->setText(text);
    m_page->setVisible(!text.isEmpty());
}

void CMyStatusBar::UpdateIndicators()
{
    const std::optional<int> keys = ReadLockKeys();
    const char* texts[] = {"CAP", "NUM", "SCRL"};
    for (int i = 0; i < 3; ++i)
        m_indicators[i]->setText(keys && (*keys & (1 << i)) ? QString::fromLatin1(texts[i]) : QString());
}
