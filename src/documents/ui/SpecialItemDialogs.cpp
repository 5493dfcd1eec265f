/*
 * Builds three modal dialogs in code and runs them for a caller that wants an answer or a cancel.
 * CSpecialItemDialogService makes each dialog on the stack over the parent it asks for at that
 * moment, runs exec(), and copies the answer out only after OK, so a cancelled dialog leaves the
 * caller's variables untouched. In the text effects dialog the swatches themselves hold the chosen
 * colours: a button click runs the chooser on one swatch, and GetAnswers reads them back.
 */
#include "documents/ui/SpecialItemDialogs.h"

#include "documents/SpecialItems.h"
#include "objects/ui/DialogUnits.h"
#include "platform/ColorRef.h"
#include "platform/StringTable.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace special_items;

namespace {

// The dialog owns the box. Its two signals end exec() with Accepted or Rejected, the result the
// service tests before it reads an answer.
QDialogButtonBox* OkCancel(QDialog* dialog, Qt::Orientation orientation = Qt::Vertical)
{
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QPushButton* Button(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    return button;
}

CColorSwatch* Swatch(int id, COLORREF color, QWidget* parent)
{
    auto* swatch = new CColorSwatch(parent);
    swatch->setObjectName(QStringLiteral("swatch%1").arg(id));
    swatch->SetColor(color);
    return swatch;
}

} // namespace

bool ChooseColorPlain(QWidget* parent, COLORREF& color)
{
    // getColor answers an invalid colour on Cancel, so color is written only after a choice. The
    // picker opens without regard to the colour passed in.
    const QColor chosen = QColorDialog::getColor(QColor(), parent);
    if (!chosen.isValid())
        return false;
    color = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

// ---- CEmailAddressDlg ----

CEmailAddressDlg::CEmailAddressDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(QString());
    m_edit->setObjectName(QStringLiteral("edit1007"));
    auto* group = new QGroupBox(tr(" &Enter Your Email Address "), this);
    auto* text = new QLabel(
        tr("Type an email address below. This can be your email address or any other address. "), group);
    text->setWordWrap(true);
    auto* inside = new QVBoxLayout(group);
    inside->addWidget(text);
    // The layout belongs to the group box, so adding the edit moves it from the dialog to the
    // group; the raw m_edit pointer stays good because the dialog owns the group.
    inside->addWidget(m_edit);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(OkCancel(this));
    resize(dialog_units::ToPixels(*this, 260, 70));
}

QString CEmailAddressDlg::GetAddress() const
{
    return m_edit->text();
}

// ---- CCoolTextDlg ----

CCoolTextDlg::CCoolTextDlg(CoolTextKind kind, const SCoolTextAnswers& start, ColorChooser chooser,
                           QWidget* parent)
    : QDialog(parent), m_kind(kind), m_chooser(std::move(chooser)), m_edit(new QPlainTextEdit(this)),
      m_background(Swatch(1252, start.background, this)), m_text(Swatch(1253, start.textColor, this))
{
    setWindowTitle(tr("Cool Text Effects"));
    m_edit->setObjectName(QStringLiteral("edit1007"));
    m_edit->setPlainText(start.text);

    // The two tracker kinds share one layout, the only one with a highlight colour.
    const bool tracker = kind == CoolTextKind::Tracker || kind == CoolTextKind::TrackFade;
    const bool single = kind == CoolTextKind::Coalesce;
    QString title = tr(" Text To &Scroll ");
    QString instruction =
        tr("Type the text to be scrolled. For multiple lines, enter a line then press Enter.  "
           "Press OK when done.");
    // Only the title differs here: the tracker kinds keep the scrolling instruction set above.
    if (tracker) {
        title = tr(" Te&xt ");
    } else if (kind == CoolTextKind::CoalesceMulti) {
        title = tr(" Text To Coale&sce ");
        instruction = tr("Type the text to be coalesced. For multiple lines, type a line then press Enter.  "
                         "Press OK when done.");
    } else if (single) {
        title = tr(" Text To Coale&sce ");
        instruction = tr("Type the text to be coalesced. Press OK when done.");
    }

    auto* textGroup = new QGroupBox(title, this);
    auto* label = new QLabel(instruction, textGroup);
    label->setWordWrap(true);
    auto* textLayout = new QVBoxLayout(textGroup);
    textLayout->addWidget(label);
    textLayout->addWidget(m_edit, 1);

    auto* colourGroup = new QGroupBox(tr(" Colors "), this);
    auto* grid = new QGridLayout(colourGroup);
    const auto addRow = [&](const QString& text, int id, CColorSwatch* swatch) {
        QPushButton* button = Button(text, id, colourGroup);
        // An empty QGridLayout already counts one row, so the first button lands in row 1, the
        // next in row 2 and the highlight in row 3.
        const int row = grid->rowCount();
        grid->addWidget(button, row, 0);
        grid->addWidget(swatch, row, 1);
        // The slot copies the swatch pointer, since it runs long after addRow and the
        // constructor's locals are gone.
        connect(button, &QPushButton::clicked, this, [this, swatch] { Choose(swatch); });
    };
    addRow(single ? tr("Background Color") : tr("&Background Color"), 1255, m_background);
    addRow(single ? tr("Text Color") : tr("&Text Color"), 1254, m_text);
    // Without this row m_highlight stays null, and GetAnswers tests for that.
    if (tracker) {
        m_highlight = Swatch(1257, start.highlight, this);
        addRow(tr("&Highlight Color"), 1256, m_highlight);
    }

    auto* side = new QVBoxLayout;
    side->addWidget(OkCancel(this));
    side->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addWidget(textGroup, 1);
    columns->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(colourGroup);
    resize(dialog_units::ToPixels(*this, 260, 190));
}

// The chooser gets the swatch's present colour in a local copy and may write to it; the swatch
// changes only when the chooser answers true. With an empty chooser a click does nothing.
void CCoolTextDlg::Choose(CColorSwatch* swatch)
{
    COLORREF color = swatch->GetColor();
    if (m_chooser && m_chooser(this, color))
        swatch->SetColor(color);
}

SCoolTextAnswers CCoolTextDlg::GetAnswers() const
{
    SCoolTextAnswers answers;
    answers.text = m_edit->toPlainText();
    answers.background = m_background->GetColor();
    answers.textColor = m_text->GetColor();
    // Kinds without the highlight swatch return the default highlight of a fresh SCoolTextAnswers.
    if (m_highlight)
        answers.highlight = m_highlight->GetColor();
    return answers;
}

// ---- CHTMLPromptDlg ----

CHTMLPromptDlg::CHTMLPromptDlg(const QString& caption, const QString& prompt, QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(caption);
    auto* text = new QLabel(prompt, this);
    // The prompt comes from the item's code: shown as it is written, never as markup.
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("static1259"));
    text->setWordWrap(true);
    m_edit->setObjectName(QStringLiteral("edit1261"));
    auto* fields = new QVBoxLayout;
    fields->addWidget(text);
    fields->addWidget(m_edit);
    fields->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(OkCancel(this));
    // The dialog is not shown yet; Qt keeps this request and gives the edit the focus when the
    // window becomes active.
    m_edit->setFocus();
    resize(dialog_units::ToPixels(*this, 260, 70));
}

QString CHTMLPromptDlg::GetUserText() const
{
    return m_edit->text();
}

// ---- CSpecialItemDialogService ----

CSpecialItemDialogService::CSpecialItemDialogService(std::function<QWidget*()> parent, ColorChooser chooser)
    : m_parent(std::move(parent)), m_chooser(std::move(chooser))
{
}

// An empty address is accepted too: true means OK was pressed, not that something was typed.
bool CSpecialItemDialogService::AskEmailAddress(QString& address)
{
    CEmailAddressDlg dialog(m_parent ? m_parent() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    address = dialog.GetAddress();
    return true;
}

bool CSpecialItemDialogService::AskPromptText(const QString& caption, const QString& prompt,
                                              QString& userText)
{
    CHTMLPromptDlg dialog(caption, prompt, m_parent ? m_parent() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    userText = dialog.GetUserText();
    return true;
}

bool CSpecialItemDialogService::AskCoolText(CoolTextKind kind, SCoolTextAnswers& answers)
{
    // answers goes in as the starting values and is replaced as a whole after OK. The dialog gets
    // its own copy of the chooser, so the service can show another later.
    CCoolTextDlg dialog(kind, answers, m_chooser, m_parent ? m_parent() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    answers = dialog.GetAnswers();
    return true;
}

void CSpecialItemDialogService::ShowError(const QString& message)
{
    QMessageBox::warning(m_parent ? m_parent() : nullptr, LoadString(128), message);
}
