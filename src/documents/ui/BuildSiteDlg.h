// CBuildSiteDlg: the "Building Site" window shown while a site is built. Three lines say
// what is happening, a bar shows the overall progress, and Cancel asks whether to stop;
// a confirmed Cancel sets a flag that the build reads when it next polls.
//
// The window is modeless, since the build runs on the user-interface thread and drives it,
// and application-modal, so that while the build serves its events nothing but this window
// takes the user's input.
//
// CBuildSiteProgress installs the window as the site's build-progress service for its
// lifetime.
#pragma once

#include "documents/BuildProgress.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class CBuildSiteDlg : public QDialog {
    Q_OBJECT
  public:
    // Asks the user whether to cancel the build; true for Yes.
    using ConfirmCancel = std::function<bool(QWidget* parent)>;

    // The owner is kept, not made the window's parent.
    explicit CBuildSiteDlg(QWidget* owner = nullptr);

    // Shows the window; the lines empty, the bar 0 .. 100 by 1, not cancelled.
    bool Create();
    void SetText1(const QString& text);
    void SetText2(const QString& text);
    void SetText3(const QString& text);
    // The bounds are held within 0 .. 32767.
    void SetRange(int lower, int upper, int step);
    void StepIt();
    bool IsCancelled() const { return m_bCancelled; }
    QWidget* GetOwner() const { return m_pOwner; }
    // The question Cancel asks; a message box unless replaced (tests answer it).
    void SetConfirmCancel(ConfirmCancel confirm) { m_confirm = std::move(confirm); }

    QPushButton* CancelButton() const { return m_pCancel; }
    QString GetText(int line) const;
    QProgressBar* ProgressBar() const { return m_pBar; }

    // The Cancel button (and Escape): Yes sets the flag, No clears it; the window stays.
    void reject() override;

  private:
    void ResetControls();

    QWidget* m_pOwner; // not owned
    QLabel* m_pLines[3] = {};
    QProgressBar* m_pBar = nullptr;
    QPushButton* m_pCancel = nullptr;
    int m_nStep = 1;
    bool m_bCancelled = false;
    ConfirmCancel m_confirm;
};

// One build's window, as the site drives it.
class CBuildSiteDlgProgress : public build_services::IBuildProgress {
  public:
    CBuildSiteDlgProgress();
    void SetText1(const QString& text) override { m_dialog.SetText1(text); }
    void SetText2(const QString& text) override { m_dialog.SetText2(text); }
    void SetText3(const QString& text) override { m_dialog.SetText3(text); }
    void SetRange(int lower, int upper, int step) override { m_dialog.SetRange(lower, upper, step); }
    void StepIt() override { m_dialog.StepIt(); }
    // Handles the application's waiting events; the window being application-modal, the
    // user's input reaches only it.
    void ProcessPendingEvents() override;
    bool IsCancelled() const override { return m_dialog.IsCancelled(); }
    CBuildSiteDlg& Dialog() { return m_dialog; }

  private:
    CBuildSiteDlg m_dialog;
};

// The build-progress service of the user interface: each build gets a CBuildSiteDlg.
class CBuildSiteProgress : public build_services::IBuildProgressService {
  public:
    CBuildSiteProgress();
    ~CBuildSiteProgress() override;
    CBuildSiteProgress(const CBuildSiteProgress&) = delete;
    CBuildSiteProgress& operator=(const CBuildSiteProgress&) = delete;

    std::unique_ptr<build_services::IBuildProgress> CreateBuildProgress() override;
};
