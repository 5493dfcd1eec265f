// CStartupTipDlg: the tip of the day, a picture window (445, 450 x 250) that shows one tip
// of "tips.txt" (see app/StartupTips.h), the next one on request, and a box that switches
// the tips at start-up on and off. Close (or Enter) stores that choice; Escape does not.
// Where the reading stopped is stored when the window goes, so the next opening shows
// the next tip.
#pragma once

#include "app/StartupTips.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QRect>
#include <memory>

class CHoverButton;
class CProfile;

// The start-up box: white, with a black cross when checked.
class CTipCheckButton : public QAbstractButton {
  public:
    explicit CTipCheckButton(QWidget* parent);
    bool IsChecked() const { return m_bChecked; }
    void SetChecked(bool checked);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_bChecked = false;
};

class CStartupTipDlg : public QDialog {
  public:
    static constexpr int kDialogId = 224;
    static constexpr int kBackgroundId = 445;
    static constexpr int kNextId = 1002;
    static constexpr int kCloseId = 1;
    static constexpr int kCheckId = 234;
    static constexpr QRect kTipRect{60, 60, 350, 130}; // (60, 60) to (410, 190)

    // tipsPath: the file to read (tests); empty: looked up as the program does.
    explicit CStartupTipDlg(QWidget* parent, CProfile* profile = nullptr,
                            const QString& tipsPath = QString());
    ~CStartupTipDlg() override;

    // Whether the profile asks for the tips at start-up (read without touching the file).
    static bool ShowsAtStartup();

    // Runs the dialog; a failed seek shows string 232 first.
    int DoModal();

    bool ShowAtStartup() const { return m_tips->ShowAtStartup(); }
    const QString& Tip() const { return m_tips->Tip(); }
    CStartupTips& Tips() { return *m_tips; }
    CHoverButton* NextButton() const { return m_next; }
    CHoverButton* CloseButton() const { return m_close; }
    CTipCheckButton* CheckButton() const { return m_check; }

    void OnNextTip();
    void OnShowAtStartup();
    void accept() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::unique_ptr<CStartupTips> m_tips;
    QImage m_background;
    CHoverButton* m_next = nullptr;
    CHoverButton* m_close = nullptr;
    CTipCheckButton* m_check = nullptr;
};
