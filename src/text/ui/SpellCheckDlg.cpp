/*
 * Drives a spelling session from a dialog: the session finds the stops and makes the changes,
 * while the dialog shows one stop at a time and passes on the answer. OnStart and OnAnswer both
 * move the session and hand its result to ShowCurrent, which shows the next stop or ends the run
 * through Finish. m_state tells which kind of answer is awaited, and the buttons are enabled to
 * match it. Helpers that set up a state start from DisableChoices or overwrite what it set, so the
 * order of those calls matters.
 */
#include "text/ui/SpellCheckDlg.h"

#include "platform/StringTable.h"
#include "text/RichTextEngine.h"
#include "text/TextObject.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Caps the rows of the suggestion list; a shorter list of suggestions is shown whole.
constexpr int kMaxSuggestions = 16;

// Fills the placeholders from left to right. An inserted number contains no placeholder, so the
// next search finds the following one: counts 2, 5 and 3 turn "%lu/%lu/%lu" into "2/5/3". A text
// with fewer placeholders drops the remaining counts.
QString Summary(int objects, int errors, int changed)
{
    QString text = LoadString(CSpellCheckDlg::kSummary);
    for (const int n : {objects, errors, changed}) {
        const qsizetype at = text.indexOf(QStringLiteral("%lu"));
        if (at < 0)
            break;
        text.replace(at, 3, QString::number(n));
    }
    return text;
}

// The wait cursor for the length of a scope.
class CWaitCursor {
  public:
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Each object must restore exactly once what it set; a copy would take a second cursor off the
    // application's stack.
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace

CSpellCheckDlg::CSpellCheckDlg(CSpellChecker& checker, std::vector<CTextObject*> objects,
                               BeforeChange beforeChange, QWidget* parent)
    : QDialog(parent),
      m_pSession(std::make_unique<CSpellSession>(checker, std::move(objects), std::move(beforeChange)))
{
    setWindowTitle(QStringLiteral("Check Spelling"));
    setObjectName(QStringLiteral("CSpellCheckDlg"));
    m_showSummary = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QStringLiteral("Check Spelling"), text, QMessageBox::Ok);
    };

    m_pWordGroup = new QGroupBox(QStringLiteral(" Word Not Found In Dictionary "), this);
    m_pWord = new QLineEdit(m_pWordGroup);
    m_pWord->setReadOnly(true);
    (new QVBoxLayout(m_pWordGroup))->addWidget(m_pWord);
    m_pReplaceGroup = new QGroupBox(QStringLiteral(" Replace With "), this);
    m_pReplacement = new QLineEdit(m_pReplaceGroup);
    (new QVBoxLayout(m_pReplaceGroup))->addWidget(m_pReplacement);
    auto* suggestGroup = new QGroupBox(QStringLiteral(" Suggested Spellings "), this);
    m_pSuggestions = new QListWidget(suggestGroup);
    (new QVBoxLayout(suggestGroup))->addWidget(m_pSuggestions);

    auto* left = new QVBoxLayout;
    left->addWidget(m_pWordGroup);
    left->addWidget(m_pReplaceGroup);
    left->addWidget(suggestGroup, 1);
    auto* right = new QVBoxLayout;
    const std::pair<int, const char*> buttons[] = {{kStart, "&Start"},
                                                   {kIgnore, "&Ignore"},
                                                   {kIgnoreAll, "I&gnore All"},
                                                   {kChange, "&Change"},
                                                   {kChangeAll, "C&hange All"},
                                                   {kDeleteWord, "&Delete Word"},
                                                   {kAdd, "&Add"},
                                                   {kDone, "Done"}};
    for (const auto& [id, label] : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(label), this);
        // Push buttons in a dialog become the default when they get the focus unless this is off;
        // here Enter in an edit field stays with Done, the default set below.
        button->setAutoDefault(false);
        right->addWidget(button);
        m_buttons.emplace_back(id, button);
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const int buttonId = id;
        connect(button, &QPushButton::clicked, this, [this, buttonId] {
            if (buttonId == kDone)
                accept();
            else if (buttonId == kStart)
                OnStart();
            else
                OnAnswer(buttonId);
        });
    }
    right->addStretch(1);
    Button(kDone)->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(390, 330);

    // Start and Done stay enabled, the two things that make sense before the session has a stop.
    for (int id : {kIgnore, kIgnoreAll, kChange, kChangeAll, kDeleteWord, kAdd})
        Button(id)->setEnabled(false);

    connect(m_pSuggestions, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // The text is empty when no row is current any more, and m_bFilling is set while the
        // dialog itself fills the list. Neither is a choice by the user.
        if (m_bFilling || text.isEmpty())
            return;
        m_bFilling = true;
        m_pReplacement->setText(text);
        m_bFilling = false;
        m_bReplacementChosen = true;
        EnableChoices();
    });
    // textEdited is sent for the user's typing but not for setText or clear, so the dialog's own
    // updates do not count as an edited replacement. The state test keeps typing before Start or
    // after the end from enabling the answers.
    connect(m_pReplacement, &QLineEdit::textEdited, this, [this] {
        if (m_state != kWordWaits)
            return;
        m_bReplacementChosen = true;
        EnableChoices();
    });
}

CSpellCheckDlg::~CSpellCheckDlg() = default;

// Gives null for an unknown id. The calls in this class use the result unchecked, so an id they
// pass must be in the constructor's table.
QPushButton* CSpellCheckDlg::Button(int id) const
{
    for (const auto& [buttonId, button] : m_buttons)
        if (buttonId == id)
            return button;
    return nullptr;
}

// Returns to the neutral state between two stops. Done is left alone, so the user can still leave,
// and the titles and the replacement field are reset because a doubled word changes them.
void CSpellCheckDlg::DisableChoices()
{
    for (int id : {kIgnore, kIgnoreAll, kChange, kChangeAll, kDeleteWord, kAdd, kStart})
        Button(id)->setEnabled(false);
    m_pReplacement->setEnabled(true);
    m_pWordGroup->setTitle(LoadString(kWordNotFound));
    m_pReplaceGroup->setTitle(LoadString(kReplaceWith));
    m_bReplacementChosen = false;
    m_state = kIdle;
}

// Runs when a word is shown and again when a replacement is picked or typed; the second run is
// what turns on Change and Change All.
void CSpellCheckDlg::EnableChoices()
{
    for (int id : {kAdd, kIgnore, kIgnoreAll})
        Button(id)->setEnabled(true);
    for (int id : {kChange, kChangeAll})
        Button(id)->setEnabled(m_bReplacementChosen);
    Button(kStart)->setEnabled(false);
    Button(kDeleteWord)->setEnabled(false);
    m_pReplacement->setEnabled(true);
    m_pWordGroup->setTitle(LoadString(kWordNotFound));
    m_pReplaceGroup->setTitle(LoadString(kReplaceWith));
    m_state = kWordWaits;
}

void CSpellCheckDlg::EnterDoubled()
{
    // Must come first: it resets the titles, the replacement field and the state that the lines
    // below then set for a doubled word.
    DisableChoices();
    Button(kDeleteWord)->setEnabled(true);
    Button(kIgnore)->setEnabled(true);
    Button(kDone)->setEnabled(true);
    m_pWordGroup->setTitle(LoadString(kDuplicateWord));
    m_pReplaceGroup->setTitle(QString());
    m_pReplacement->setEnabled(false);
    m_state = kDoubledWord;
}

// Start stays disabled from here on, so one dialog makes one run. The state is set before the
// summary is shown, so a replaced summary function already sees kFinished.
void CSpellCheckDlg::Finish()
{
    DisableChoices();
    m_pWord->clear();
    m_pReplacement->clear();
    m_pSuggestions->clear();
    Button(kDone)->setEnabled(true);
    m_state = kFinished;
    m_showSummary(this, Summary(m_pSession->ObjectsChecked(), m_pSession->ErrorsDetected(),
                                m_pSession->WordsChanged()));
}

void CSpellCheckDlg::OnStart()
{
    DisableChoices();
    CWaitCursor wait;
    ShowCurrent(m_pSession->Next());
}

void CSpellCheckDlg::OnAnswer(int id)
{
    // DisableChoices sets kIdle below, so another answer that arrives before the next stop is
    // shown ends here.
    if (m_state != kWordWaits && m_state != kDoubledWord)
        return;
    const QString replacement = m_pReplacement->text();
    DisableChoices();
    m_pSuggestions->clear();
    CWaitCursor wait;
    bool more = false;
    switch (id) {
    case kIgnore:
        more = m_pSession->Ignore();
        break;
    case kIgnoreAll:
        more = m_pSession->IgnoreAll();
        break;
    case kChange:
        more = m_pSession->Change(replacement);
        break;
    case kChangeAll:
        more = m_pSession->ChangeAll(replacement);
        break;
    case kDeleteWord:
        more = m_pSession->DeleteWord();
        break;
    case kAdd:
        more = m_pSession->Add();
        break;
    default:
        return;
    }
    ShowCurrent(more);
}

void CSpellCheckDlg::ShowCurrent(bool more)
{
    if (!more) {
        Finish();
        return;
    }
    // The stop's position and length become a start and an end: position 10 with length 4 selects
    // 10 to 14. An object without an engine is skipped, and the word appears in the dialog alone.
    const CSpellSession::Stop& stop = m_pSession->Current();
    // The word is selected in its text, where an editing view shows it.
    if (CRichTextEngine* engine = stop.object ? stop.object->GetEditCtrl() : nullptr)
        engine->SetSel(stop.position, stop.position + stop.length);
    m_bFilling = true;
    m_pWord->setText(stop.word);
    m_pReplacement->clear();
    m_pSuggestions->clear();
    if (stop.kind == CSpellSession::Kind::Doubled) {
        // This branch leaves early and has to drop the flag itself. A doubled word gets no
        // suggestions, since the answers are to delete or to ignore it.
        m_bFilling = false;
        EnterDoubled();
        return;
    }
    for (const QString& s : stop.suggestions.mid(0, kMaxSuggestions))
        m_pSuggestions->addItem(s);
    m_pSuggestions->setCurrentRow(-1);
    m_bFilling = false;
    // Cleared before EnableChoices reads it, so Change and Change All start disabled for each new
    // word.
    m_bReplacementChosen = false;
    EnableChoices();
}

void RunSpellCheck(QWidget* parent, const std::vector<CTextObject*>& objects,
                   const CSpellCheckDlg::BeforeChange& beforeChange)
{
    std::unique_ptr<CSpellChecker> checker = CSpellChecker::CreateDefault();
    if (!checker || objects.empty())
        return;
    // The list is copied but the text objects are not, so they must outlive the dialog. The
    // checker is declared first and therefore destroyed after the dialog and its session.
    CSpellCheckDlg dialog(*checker, objects, beforeChange, parent);
    dialog.exec();
}
