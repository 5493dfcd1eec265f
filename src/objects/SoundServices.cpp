/*
 * Keeps the sound output, the prompts and the converter settings that sounds ask for. The first
 * two are service slots that fall back on the silent and logging defaults here, while the
 * converter settings are one shared value that an install or a reset replaces whole.
 */
#include "objects/SoundServices.h"

#include "platform/ServiceSlot.h"

#include <QLoggingCategory>

namespace sound_services {
namespace {

Q_LOGGING_CATEGORY(lcSound, "lattica.sound", QtWarningMsg)

class CSilentOutput : public ISoundOutput {
  public:
    void Play(QByteArrayView, bool) override {}
    void Stop() override {}
};

// Nobody to ask: the message is logged and a long conversion is given up.
class CLoggingPrompts : public ISoundPrompts {
  public:
    void ShowMessage(const QString& text) override { qCWarning(lcSound).noquote() << text; }
    bool AskYesNo(const QString& text) override
    {
        qCWarning(lcSound).noquote() << text << "(answered No)";
        return false;
    }
};

ConverterSettings g_converter;

} // namespace

IMPLEMENT_SERVICE(Output, InstallOutput, ISoundOutput, CSilentOutput)
IMPLEMENT_SERVICE(Prompts, InstallPrompts, ISoundPrompts, CLoggingPrompts)

const ConverterSettings& Converter()
{
    // Refers to the shared value itself, so a reference a caller keeps shows later installs and
    // resets.
    return g_converter;
}
void InstallConverter(const ConverterSettings& settings)
{
    g_converter = settings;
}
void ResetConverter()
{
    g_converter = ConverterSettings();
}

} // namespace sound_services
