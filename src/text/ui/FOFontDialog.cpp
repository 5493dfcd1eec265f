/*
 * Builds a modal dialog from two lists, an editable size box and a sample, and reports the
 * difference between what it was opened with and what the widgets hold at the end. The constructor
 * stores the opening face, size and style in members, with an empty string, 0 and -1 standing for
 * a part that has no single value. Each change in a widget runs one lambda that decides whether OK
 * is enabled and redraws the sample. GetResult compares the widgets with those members, so they
 * must stay as the constructor set them. The service wraps this in one call and writes to the
 * caller's format only when something changed.
 */
#include "text/ui/FOFontDialog.h"

#include "text/FontCatalog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The sizes the list offers; any whole size of the range may be typed.
constexpr int kListedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The order must match the Style values, because a row number is used directly as a pair of bits:
// row 2 is kBold alone, row 3 is kBold | kItalic.
const char* const kStyleNames[] = {"Regular", "Italic", "Bold", "Bold Italic"};

// A bold or italic state other than on or off counts as having no single value.
bool IsFlag(int state)
{
    return state == CTextFormat::kOff || state == CTextFormat::kOn;
}

} // namespace

CFOFontDialog::CFOFontDialog(const CTextFormat& format, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Font"));
    setObjectName(QStringLiteral("CFOFontDialog"));

    const DWORD mask = format.GetMask();
    if ((mask & CTextFormat::kFace) && format.GetFaceState() == CTextFormat::kKnown)
        m_strFace = format.GetFace();
    if ((mask & CTextFormat::kSize) && format.GetSizeState() == CTextFormat::kKnown)
        m_nSize = format.GetSize();
    // A style row needs both flags, so one undecided flag leaves the style at -1. Bold on and
    // italic off give 2 | 0, the row "Bold".
    if ((mask & CTextFormat::kBold) && (mask & CTextFormat::kItalic) && IsFlag(format.GetBold()) &&
        IsFlag(format.GetItalic()))
        m_nStyle = (format.GetBold() == CTextFormat::kOn ? kBold : 0) |
                   (format.GetItalic() == CTextFormat::kOn ? kItalic : 0);

    m_pFaces = new QListWidget(this);
    const CFontCatalog& catalog = CFontCatalog::Instance();
    for (int i = 0; i < catalog.GetCount(); ++i)
        m_pFaces->addItem(catalog.GetAt(i)->GetFace());
    m_pFaces->setCurrentRow(-1);
    // The match ignores case, as does the comparison in GetResult. A face that the catalog lacks
    // leaves no row chosen, and GetResult then reports no face change.
    if (!m_strFace.isEmpty())
        for (int i = 0; i < m_pFaces->count(); ++i)
            if (m_pFaces->item(i)->text().compare(m_strFace, Qt::CaseInsensitive) == 0) {
                m_pFaces->setCurrentRow(i);
                break;
            }

    m_pStyles = new QListWidget(this);
    for (const char* name : kStyleNames)
        m_pStyles->addItem(QString::fromLatin1(name));
    m_pStyles->setCurrentRow(m_nStyle);

    m_pSize = new QComboBox(this);
    m_pSize->setEditable(true);
    m_pSize->setInsertPolicy(QComboBox::NoInsert);
    for (int size : kListedSizes)
        m_pSize->addItem(QString::number(size));
    // The validator starts at 1, below kMinSize; the lower limit of 8 is applied by ChosenSize.
    m_pSize->setValidator(new QIntValidator(1, kMaxSize, m_pSize));
    const int listed = m_nSize > 0 ? m_pSize->findText(QString::number(m_nSize)) : -1;
    // Adding items made the first one current, so the index is set even when it is -1. The text
    // comes after the index, because setting the index rewrites the text: an opening size of 13 is
    // not listed, gets index -1 and is then shown through setEditText.
    m_pSize->setCurrentIndex(listed);
    m_pSize->setEditText(m_nSize > 0 ? QString::number(m_nSize) : QString());

    m_pSample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    m_pSample->setAlignment(Qt::AlignCenter);
    m_pSample->setMinimumHeight(60);
    auto* sampleGroup = new QGroupBox(QStringLiteral("Sample"), this);
    (new QVBoxLayout(sampleGroup))->addWidget(m_pSample);

    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    const std::pair<const char*, QWidget*> labels[] = {
        {"&Font:", m_pFaces}, {"Font st&yle:", m_pStyles}, {"&Size:", m_pSize}};
    for (int column = 0; column < 3; ++column) {
        auto* label = new QLabel(QString::fromLatin1(labels[column].first), this);
        label->setBuddy(labels[column].second);
        grid->addWidget(label, 0, column);
    }
    // The lists span rows 1 and 2 while the size box takes row 1 alone; the buttons stand beside
    // them in column 3, and the sample fills row 3 under the first three columns.
    grid->addWidget(m_pFaces, 1, 0, 2, 1);
    grid->addWidget(m_pStyles, 1, 1, 2, 1);
    grid->addWidget(m_pSize, 1, 2);
    grid->addWidget(m_pButtons, 0, 3, 3, 1);
    grid->addWidget(sampleGroup, 3, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    resize(460, 300);

    // OK waits for a size of the range, unless the size is left as it was (also empty).
    const auto update = [this] {
        const QString typed = m_pSize->currentText().trimmed();
        // A selection opened at 100 points keeps OK enabled while the box says 100, although
        // ChosenSize gives 0 for it; typing 90 disables OK and typing 36 enables it again.
        const bool unchanged = typed.isEmpty() ? m_nSize == 0 : typed.toInt() == m_nSize;
        m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(unchanged || ChosenSize() > 0);
        UpdateSample();
    };
    // Connected after the widgets are filled, so filling them does not run the lambda; the direct
    // call below sets the first state.
    connect(m_pSize, &QComboBox::currentTextChanged, this, update);
    connect(m_pFaces, &QListWidget::currentRowChanged, this, update);
    connect(m_pStyles, &QListWidget::currentRowChanged, this, update);
    update();
}

// Both limits are included: "8" gives 8, "7" and "73" give 0. Callers take 0 to mean that there is
// no size to use.
int CFOFontDialog::ChosenSize() const
{
    bool ok = false;
    const int size = m_pSize->currentText().trimmed().toInt(&ok);
    return ok && size >= kMinSize && size <= kMaxSize ? size : 0;
}

void CFOFontDialog::UpdateSample()
{
    // Starting from the label's present font keeps the last family and size while a part has no
    // valid choice.
    QFont font = m_pSample->font();
    if (QListWidgetItem* face = m_pFaces->currentItem())
        font.setFamily(face->text());
    const int style = m_pStyles->currentRow();
    // The test for a chosen row is needed because -1 has every bit set and would otherwise show as
    // bold italic.
    font.setBold(style >= 0 && (style & kBold));
    font.setItalic(style >= 0 && (style & kItalic));
    if (const int size = ChosenSize())
        font.setPointSize(size);
    m_pSample->setFont(font);
}

CTextFormat CFOFontDialog::GetResult() const
{
    CTextFormat result(0);
    DWORD mask = 0;
    // With no opening face m_strFace is empty, so choosing a named face counts as a change.
    if (QListWidgetItem* face = m_pFaces->currentItem();
        face && face->text().compare(m_strFace, Qt::CaseInsensitive) != 0) {
        mask |= CTextFormat::kFace;
        result.SetFace(face->text(), CTextFormat::kKnown);
    }
    if (const int size = ChosenSize(); size > 0 && size != m_nSize) {
        mask |= CTextFormat::kSize;
        result.SetSize(size, CTextFormat::kKnown);
    }
    // Bold and italic are reported together even if one of them is the same as before: going from
    // Regular to Bold sets bold on and italic off. An opening style of -1 makes any chosen row a
    // change.
    if (const int style = m_pStyles->currentRow(); style >= 0 && style != m_nStyle) {
        mask |= CTextFormat::kBold | CTextFormat::kItalic;
        result.SetBold((style & kBold) ? CTextFormat::kOn : CTextFormat::kOff);
        result.SetItalic((style & kItalic) ? CTextFormat::kOn : CTextFormat::kOff);
    }
    result.SetMask(mask);
    return result;
}

bool CFontDialogService::Run(CTextFormat& format, QWidget* parent)
{
    CFOFontDialog dialog(format, parent);
    const int answer = m_runner ? m_runner(dialog) : dialog.exec();
    if (answer != QDialog::Accepted)
        return false;
    // The result is read from the widgets, which still exist after the dialog has closed because
    // it lives until this function returns.
    const CTextFormat result = dialog.GetResult();
    if (result.GetMask() == 0)
        return false;
    format = result;
    return true;
}
