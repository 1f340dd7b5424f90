#include "shell/ProgramLiveLighting.h"

#include "base/AudioCaptureStart.h"
#include "device/DeviceLink.h"
#include "shell/KeyboardDlg.h"
#include "shell/Prompts.h"

namespace keystead::shell {

namespace {

constexpr int kLightingText = 53; // the caption of the lighting page's messages

// The window starts the loudness path's capture when it starts.
class LevelCaptureStart : public base::AudioCaptureStart {
public:
    explicit LevelCaptureStart(lighting::LiveLighting& lighting) : lighting_(lighting) {}
    void Start() override { lighting_.StartLevelPath(); }

private:
    lighting::LiveLighting& lighting_;
};

} // namespace

ProgramLiveLighting::ProgramLiveLighting() : lighting_(device::GetDeviceLink()) {}

ProgramLiveLighting::~ProgramLiveLighting()
{
    Detach();
}

void ProgramLiveLighting::AttachTo(KeyboardDlg& window)
{
    window.SetAudioCapture(std::make_unique<LevelCaptureStart>(lighting_));
    window.SetLiveLighting(&lighting_);
    lighting_.SetUiPoster([&window](std::function<void()> work) { window.RunOnUiThread(std::move(work)); });
    lighting_.SetNotice([&window](int text) { ShowMessageBoxTexts(text, &window, kLightingText, 0); });
}

void ProgramLiveLighting::Detach()
{
    lighting_.Stop();
    lighting_.SetUiPoster(nullptr);
    lighting_.SetNotice(nullptr);
}

} // namespace keystead::shell
