/*
 * Wires the live lighting to the main window. The window gets a capture starter that begins the
 * loudness path, plus a pointer to the lighting. The lighting gets the window's thread poster and
 * message box. Detach undoes this after stopping the lighting.
 */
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
    explicit LevelCaptureStart(lighting::LiveLighting& lighting) : m_lighting(lighting) {}
    void Start() override { m_lighting.StartLevelPath(); }

private:
    lighting::LiveLighting& m_lighting;
};

} // namespace

ProgramLiveLighting::ProgramLiveLighting() : m_lighting(device::GetDeviceLink()) {}

ProgramLiveLighting::~ProgramLiveLighting()
{
    Detach();
}

void ProgramLiveLighting::AttachTo(KeyboardDlg& window)
{
    window.SetAudioCapture(std::make_unique<LevelCaptureStart>(m_lighting));
    window.SetLiveLighting(&m_lighting);
    // Both lambdas hold the window by reference, so Detach must clear them before the window goes.
    m_lighting.SetUiPoster([&window](std::function<void()> work) { window.RunOnUiThread(std::move(work)); });
    m_lighting.SetNotice([&window](int text) { ShowMessageBoxTexts(text, &window, kLightingText, 0); });
}

void ProgramLiveLighting::Detach()
{
    // The lighting is stopped before the poster and notice are cleared.
    m_lighting.Stop();
    m_lighting.SetUiPoster(nullptr);
    m_lighting.SetNotice(nullptr);
}

} // namespace keystead::shell
