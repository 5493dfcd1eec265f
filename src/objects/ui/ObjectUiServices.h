// The user interface's side of the page objects' services: the Add Anchor dialog for new
// anchors, sound output through Qt Multimedia, and message boxes for the sound messages.
//
// The application makes one CObjectUiServices after its QApplication and keeps it while
// it runs; it installs the services on construction and removes them when it goes.
#pragma once

#include "objects/LinkServices.h"
#include "objects/SoundServices.h"

#include <memory>

class QSoundEffect;
namespace paths {
class CTempFile;
}

class CAnchorDialogService : public link_services::IAnchorDialog {
  public:
    bool RunAddAnchor(QString& title, QString& description) override;
};

// QSoundEffect plays files, so each sound is written to a temporary file of the user's
// cache folder, kept until the next sound replaces it.
class CQtSoundOutput : public sound_services::ISoundOutput {
  public:
    CQtSoundOutput();
    ~CQtSoundOutput() override;
    CQtSoundOutput(const CQtSoundOutput&) = delete;
    CQtSoundOutput& operator=(const CQtSoundOutput&) = delete;

    void Play(QByteArrayView wav, bool loop) override;
    void Stop() override;

    // For tests: the effect that plays.
    QSoundEffect& Effect() const { return *m_effect; }

  private:
    std::unique_ptr<QSoundEffect> m_effect;
    std::unique_ptr<paths::CTempFile> m_file;
};

// The application's message box, captioned with the application's title.
class CMessageBoxSoundPrompts : public sound_services::ISoundPrompts {
  public:
    void ShowMessage(const QString& text) override;
    bool AskYesNo(const QString& text) override;
};

class CObjectUiServices {
  public:
    CObjectUiServices();
    ~CObjectUiServices();
    CObjectUiServices(const CObjectUiServices&) = delete;
    CObjectUiServices& operator=(const CObjectUiServices&) = delete;

  private:
    CAnchorDialogService m_anchorDialog;
    CQtSoundOutput m_soundOutput;
    CMessageBoxSoundPrompts m_soundPrompts;
};
