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

CServiceSlot<ISoundOutput, CSilentOutput> g_output;
CServiceSlot<ISoundPrompts, CLoggingPrompts> g_prompts;
ConverterSettings g_converter;

} // namespace

ISoundOutput& Output()
{
    return g_output.Get();
}
void InstallOutput(ISoundOutput* output)
{
    g_output.Install(output);
}

ISoundPrompts& Prompts()
{
    return g_prompts.Get();
}
void InstallPrompts(ISoundPrompts* prompts)
{
    g_prompts.Install(prompts);
}

const ConverterSettings& Converter()
{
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
