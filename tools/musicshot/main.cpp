// keystead_musicshot <device type> <out.png>: the keyboard picture of one model in music mode,
// every key sampled from the music analyser's frame while a chord of generated tones plays into
// it, as the lighting page shows music lighting. Writes the window's picture once shown.
#include "devicedesc/DeviceConfig.h"
#include "devicedesc/DeviceEntry.h"
#include "devicedesc/ProductConfig.h"
#include "keys/KeyboardPictureAdapter.h"
#include "lighting/Visualizer.h"
#include "ShotWindow.h"
#include "lumo/MDialog.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Messages.h"
#include "platform/audio/AudioLoopback.h"
#include "platform/text/TextCodec.h"
#include "base/AppPaths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutPicture;
using keystead::devicedesc::LayoutTargets;
using keystead::devicedesc::LoadDeviceConfig;
using keystead::devicedesc::LoadProductConfig;
namespace PageFlag = keystead::devicedesc::PageFlag;
using keystead::devicedesc::ProductConfig;
using keystead::devicedesc::ProductConfigTargets;
using keystead::devicedesc::SwitchModelDatabase;
using keystead::devicedesc::kKeyGridCols;
using keystead::devicedesc::kKeyGridRows;
using keystead::devicedesc::kNoGridKey;

namespace {
using namespace Lumo;

// The window is kWidth wide and 440 high; the keyboard picture sits 20 pixels in from the left and
// kTop down from the top.
constexpr int kWidth = 1140, kTop = 20;

// 10 ms packets (stereo float, 48 kHz) of a chord across the shown spectrum.
class ChordSource : public platform::AudioLoopback {
public:
    bool Start() override { return true; }
    void Stop() override {}
    // Each call hands the sink 1024 stereo frames at 48000 samples per second, the sum of five
    // sines of amplitude 0.08, so a sample never exceeds 0.4 in magnitude.
    void Drain(const platform::AudioPacketSink& sink) override
    {
        std::vector<float> packet(2 * 1024);
        for (int i = 0; i < 1024; ++i, ++m_t) {
            double v = 0;
            for (double hz : {380.0, 1100.0, 2300.0, 3600.0, 5000.0})
                v += 0.08 * std::sin(2 * std::numbers::pi * hz * m_t / 48000);
            packet[2 * i] = packet[2 * i + 1] = float(v);
        }
        sink(packet, 1024);
    }

private:
    // Sample index that keeps counting across Drain calls, so each packet continues the waves
    // where the last one stopped instead of restarting their phase.
    long m_t = 0;
};

// Hands the loader a picture for the light page only; every other page bit gets nullptr and the
// other callbacks do nothing.
class Targets : public LayoutTargets {
public:
    LayoutPicture* picture = nullptr;
    void SwitchModelDatabase(const std::wstring&, int) override {}
    void SetTabVisible(int, bool) override {}
    void ShowFirmwareButton(bool) override {}
    void SetLightSliderMaxima(int, int) override {}
    LayoutPicture* Picture(unsigned bit) override { return bit == PageFlag::LightPage ? picture : nullptr; }
};

class ShotDialog : public MDialog {
public:
    int deviceType = 0;
    std::wstring shotPath;
    // Set inside InitUI from LoadDeviceConfig's result; main passes it to Show by reference, and
    // Show reads it only after Create has returned.
    bool loaded = false;

    void InitUI(Rect) override
    {
        m_pm.SetPaintPause(0);
        ProductConfig config;
        LoadProductConfig(GetModuleDirWithSlash() + L"config.xml", config, ProductConfigTargets{});
        // The paint manager receives the control as a unique_ptr; m_picture is a plain pointer to
        // it.
        m_picture = static_cast<KeyboardCtrl*>(
            m_pm.AddControl(std::make_unique<KeyboardCtrl>(this, 10, Rect(), 1), 1));
        // The adapter wraps the control and is a member so it outlives this call, while Targets
        // only lends its address to the loader.
        m_adapter = std::make_unique<KeyboardPictureAdapter>(*m_picture);
        Targets targets;
        targets.picture = m_adapter.get();
        DeviceLayout layout;
        loaded = LoadDeviceConfig(deviceType, config.keyboards, layout, targets);
        // The picture takes the layout's own size, e.g. a 1000 x 300 layout gives the rectangle
        // 20,20 to 1020,320.
        m_picture->SetRect(Rect(20, kTop, 20 + layout.width, kTop + layout.height));
        m_picture->SetKeyboardCtrlMode(KeyboardCtrl::kMusic);

        // Source and analyser live only for this method; the colours are set on the picture before
        // both are destroyed.
        ChordSource source;
        keystead::lighting::Visualizer visualizer(&source);
        visualizer.SetSettings({.foremode = 17, .gain = 300, .backmode = 7, .brightness = 25});
        // Only the state left after the twelfth RenderFrame is sampled below.
        for (int i = 0; i < 12; ++i)
            visualizer.RenderFrame();
        // Both bounds are clamped to the grid array, so a layout reporting more rows or columns
        // than kKeyGridRows or kKeyGridCols is cut off.
        for (int r = 0; r < layout.rowCount && r < kKeyGridRows; ++r)
            for (int c = 0; c < layout.colCount && c < kKeyGridCols; ++c) {
                if (layout.grid[r][c] == kNoGridKey)
                    continue;
                const keystead::lighting::ImagePoint p =
                    keystead::lighting::MusicSamplePoint(r, c, layout.rowCount, layout.colCount);
                std::uint32_t colour = 0;
                visualizer.Sample({&p, 1}, {&colour, 1});
                m_picture->SetKeyColor(layout.grid[r][c], colour);
            }
    }

    int OnInitDialog() override
    {
        MDialog::OnInitDialog();
        // The one-second timer fires after the dialog is up; OnTimer then writes the picture and
        // closes the dialog.
        shotwindow::StartShotTimer(*this, 1000);
        return 1;
    }

    void OnTimer(UINT id) override { shotwindow::TakeShot(*this, id, shotPath); }

private:
    KeyboardCtrl* m_picture = nullptr;
    std::unique_ptr<KeyboardPictureAdapter> m_adapter;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <device type> <out.png>\n", argv[0]);
        return 2;
    }
    ShotDialog dialog;
    // atoi yields 0 for a non-numeric argument, which then goes to LoadDeviceConfig as device type
    // 0.
    dialog.deviceType = std::atoi(argv[1]);
    dialog.shotPath = platform::FromUtf8(argv[2]);
    // Returns 0 once the shot is taken and 1 with no display or no layout; argv[1] is passed only
    // for the error message.
    return shotwindow::Show(dialog, "musicshot", L"Keyboard", Rect(0, 0, kWidth, 440), dialog.loaded, argv[1]);
}
