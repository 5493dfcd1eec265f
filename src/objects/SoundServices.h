// What sounds need from outside the model: a sound output, the user's answers while a
// sound is loaded or converted, and the converter program.
//
// The application installs the real output and prompts at start-up. Without them the
// defaults work headless: nothing is played, messages go to the log and the question
// whether to keep waiting for the converter is answered No.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace sound_services {

class ISoundOutput {
  public:
    virtual ~ISoundOutput() = default;
    // Plays a whole WAV file image, replacing any sound that is playing; loop repeats it
    // until Stop. Returns at once.
    virtual void Play(QByteArrayView wav, bool loop) = 0;
    // Stops whatever is playing; nothing when nothing is.
    virtual void Stop() = 0;
};

class ISoundPrompts {
  public:
    virtual ~ISoundPrompts() = default;
    // A message with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
};

// The program that turns a WAV file into an AU clip, and how long it may run before the
// user is asked whether to keep waiting.
struct ConverterSettings {
    QString program = QStringLiteral("sox");
    int waitMs = 30000;
};

ISoundOutput& Output();
// Not owned; nullptr restores the default.
void InstallOutput(ISoundOutput* output);

ISoundPrompts& Prompts();
// Not owned; nullptr restores the default.
void InstallPrompts(ISoundPrompts* prompts);

const ConverterSettings& Converter();
// For tests: another converter or a shorter wait. ResetConverter restores the defaults.
void InstallConverter(const ConverterSettings& settings);
void ResetConverter();

} // namespace sound_services
