// CSpellCheckDlg: the "Check Spelling" dialog. Start walks the texts; each word the
// dictionaries do not know is shown with suggestions, and the user ignores it (here or
// everywhere in this run), changes it (here or everywhere), or adds it to the user
// dictionary; a repeated word can be deleted. Change and Change All wait until a
// suggestion is chosen or the replacement is edited. At the end a summary gives the
// counts.
//
// The caller's hook runs once per text object before its first replacement, so that the
// run's changes of that text become one undo step.
#pragma once

#include "text/SpellChecker.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CSpellCheckDlg : public QDialog {
  public:
    static constexpr int kResourceId = 413;
    static constexpr unsigned kEngineError = 312;
    static constexpr unsigned kDuplicateWord = 313;
    static constexpr unsigned kWordNotFound = 314;
    static constexpr unsigned kReplaceWith = 315;
    static constexpr unsigned kSummary = 61459;

    enum State { kIdle = 0, kWordWaits = 1, kFinished = 2, kDoubledWord = 3 };

    using BeforeChange = CSpellSession::BeforeChange;
    using ShowSummary = std::function<void(QWidget* parent, const QString& text)>;

    CSpellCheckDlg(CSpellChecker& checker, std::vector<CTextObject*> objects, BeforeChange beforeChange,
                   QWidget* parent = nullptr);
    ~CSpellCheckDlg() override;

    // The summary at the end; a message box unless replaced (tests read it).
    void SetShowSummary(ShowSummary show) { m_showSummary = std::move(show); }
    State GetState() const { return m_state; }
    const CSpellSession& Session() const { return *m_pSession; }

    QPushButton* Button(int id) const;
    QLineEdit* WordEdit() const { return m_pWord; }
    QLineEdit* ReplacementEdit() const { return m_pReplacement; }
    QListWidget* Suggestions() const { return m_pSuggestions; }
    QGroupBox* WordGroup() const { return m_pWordGroup; }

    // Button ids of the resource.
    static constexpr int kStart = 1268;
    static constexpr int kIgnore = 1263;
    static constexpr int kIgnoreAll = 1264;
    static constexpr int kChange = 1265;
    static constexpr int kChangeAll = 1269;
    static constexpr int kDeleteWord = 1270;
    static constexpr int kAdd = 1266;
    static constexpr int kDone = 1;

  private:
    void OnStart();
    void OnAnswer(int id);
    // After the session moved: shows its stop or the summary.
    void ShowCurrent(bool more);
    void DisableChoices();
    void EnableChoices();
    void EnterDoubled();
    void Finish();

    std::unique_ptr<CSpellSession> m_pSession;
    State m_state = kIdle;
    bool m_bReplacementChosen = false;
    bool m_bFilling = false;
    ShowSummary m_showSummary;
    QGroupBox* m_pWordGroup = nullptr;
    QGroupBox* m_pReplaceGroup = nullptr;
    QLineEdit* m_pWord = nullptr;
    QLineEdit* m_pReplacement = nullptr;
    QListWidget* m_pSuggestions = nullptr;
    std::vector<std::pair<int, QPushButton*>> m_buttons;
};

// Edit > Check Spelling over the text objects (the one being edited, or the selected
// ones): one run, the modal dialog over parent, one summary. beforeChange runs once per
// object before its first replacement. Without an installed dictionary nothing happens.
void RunSpellCheck(QWidget* parent, const std::vector<CTextObject*>& objects,
                   const CSpellCheckDlg::BeforeChange& beforeChange);
