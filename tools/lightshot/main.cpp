// keystead_lightshot <lighting|custom-lighting> <device type> <language id> <out.png>: the
// lighting page of one model of config.xml as the program shows it, on a fresh database with
// no keyboard connected: a wave previewed on the keyboard picture, or the per-key colours mode
// with a rainbow painted across the keys. Writes the window's picture once it has been shown.
#include "base/AppPaths.h"
#include "base/Language.h"
#include "device/WorkerQueues.h"
#include "devicedesc/DeviceConfig.h"
#include "devicedesc/DeviceEntry.h"
#include "devicedesc/ProductConfig.h"
#include "lighting/LightModeEditor.h"
#include "lighting/LightingPage.h"
#include "lumo/CArea.h"
#include "lumo/CCheckButton.h"
#include "lumo/CColorButton.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MDialog.h"
#include "lumo/MRender.h"
#include "lumo/MTabCtrl.h"
#include "lumo/Manager.h"
#include "lumo/Messages.h"
#include "lumo/Notifications.h"
#include "platform/text/TextCodec.h"
#include "store/DataStore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
using namespace Lumo;
using keystead::lighting::LightingPage;

constexpr UINT kCloseTimer = 1;
// Compared with each row's mode from the editor's list to choose the row to click.
constexpr int kWaveMode = 1;
constexpr int kCustomMode = 128;

// No keyboard here: nothing waits and nothing is sent.
class QuietHost : public keystead::lighting::LightingHost {
public:
    void ShowWaitDialog() override {}
    void RequestLightingMode() override {}
    void SelectCustomLighting(int, int) override {}
};

// Three cosine channels a third of a period apart, so the hue goes round once per unit of t; e.g.
// t = 0 gives red 255 and green and blue 63.
COLORREF Rainbow(double t)
{
    auto channel = [&](double phase) { return BYTE(127.5 + 127.5 * std::cos(2 * M_PI * (t - phase))); };
    return RGB(channel(0), channel(1.0 / 3), channel(2.0 / 3));
}

// main fills the public fields before Create, since InitUI reads custom and deviceType, and reads
// loaded back afterwards.
class ShotDialog : public MDialog {
public:
    std::wstring shotPath;
    bool custom = false;
    // True only when LoadDeviceConfig found a layout for deviceType; main exits with 1 otherwise.
    bool loaded = false;
    int deviceType = 0;

    void InitUI(Rect client) override
    {
        m_pm.SetPaintPause(0);
        auto* back = static_cast<CArea*>(CreateArea(L"CArea", 400, client));
        back->SetColor(0x2A2420);
        ProductConfig config;
        LoadProductConfig(GetModuleDirWithSlash() + L"config.xml", config, ProductConfigTargets{});
        NoLayoutTargets targets;
        loaded = LoadDeviceConfig(deviceType, config.keyboards, m_layout, targets);
        m_store.OpenDatabaseFile(L":memory:");
        m_editor.SetModel(deviceType, 0);
        auto* container = static_cast<MTabLayout*>(
            CreateControl(L"MTabLayout", 500, Rect(80, 50, client.right - 1, client.bottom - 1)));
        m_page.Create(*container, client);
        m_page.Attach(&m_editor, &m_layout);
        m_page.LoadLightModes();
        // The editor's modes in row order; the row index is what the click below passes.
        const auto items = m_editor.LoadLightModes(m_layout);
        const int wanted = custom ? kCustomMode : kWaveMode;
        if (custom) {
            // Each key's colour comes from its left edge plus 0.6 of its top, over the layout
            // width, so colours sweep across and slightly down the keys; a key at 0,0 gets
            // Rainbow(0).
            std::vector<std::pair<int, std::uint32_t>> keys;
            for (const LayoutKey& k : m_layout.keys)
                keys.emplace_back(k.code, Rainbow((k.rect.left + k.rect.top * 0.6) / double(m_layout.width)));
            m_editor.SaveCustomColours(keys);
        }
        // Called again after the custom colours are saved, so the page loads from the editor's
        // state after the save rather than before it.
        m_page.LoadLightModes();
        // Every matching row gets a click through the same handler a real click reaches.
        for (size_t row = 0; row < items.size(); ++row)
            if (items[row].mode == wanted)
                m_page.OnControlMessage(LightingPage::kModeList, MN_CLICK, UINT(row), 0);
        if (!custom) // a blue wave, travelling left
            for (UINT id : {UINT(LightingPage::kPresets1 + 3), UINT(LightingPage::kLeft)}) {
                if (auto* button = dynamic_cast<CCheckButton*>(m_page.Control(id)))
                    button->SetCheck(1);
                else if (auto* colour = dynamic_cast<CColorButton*>(m_page.Control(id)))
                    colour->SetCheck(1);
                m_page.OnControlMessage(id, MN_CLICK, 0, 0);
            }
    }

    // Every control notification goes to the lighting page, so it reacts as it would in the
    // program.
    int OnMessage(UINT id, UINT code, UINT wParam, LPARAM lParam) override
    {
        m_page.OnControlMessage(id, code, wParam, lParam);
        return 0;
    }

    int OnInitDialog() override
    {
        MDialog::OnInitDialog();
        // Leaves the dialog up for 1.5 seconds before the picture is taken.
        SetTimer(kCloseTimer, 1500);
        return 1;
    }

    void OnTimer(UINT id) override
    {
        if (id != kCloseTimer)
            return;
        KillTimer(kCloseTimer);
        // Composed just before the back buffer is read, so the saved picture holds the current
        // state of the page.
        m_pm.Compose(GetClientRect());
        if (const Canvas* picture = m_pm.GetBackBuffer(); picture && !shotPath.empty())
            MRender::SaveBitmapToFile(*picture, shotPath);
        // main returns 0 only when ShowModal reports IDOK.
        DoOK();
    }

private:
    DeviceLayout m_layout;
    DataStore m_store;
    keystead::device::WorkerQueues m_queues;
    QuietHost m_host;
    // Declared after m_store, m_queues and m_host because members are built in declaration order
    // and the editor takes them at construction.
    keystead::lighting::LightModeEditor m_editor{m_store, m_queues, m_host};
    LightingPage m_page;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <lighting|custom-lighting> <device type> <language id> <out.png>\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for an argument that is not a number; the same holds for the device type below.
    SetCurrentLanguageId(std::atoi(argv[3]));
    ShotDialog dialog;
    // Any first argument other than custom-lighting gives the wave shot.
    dialog.custom = std::string(argv[1]) == "custom-lighting";
    dialog.deviceType = std::atoi(argv[2]);
    dialog.shotPath = platform::FromUtf8(argv[4]);
    if (!dialog.Create(HWND{}, L"Lighting", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, Rect(0, 0, 1280, 720))) {
        std::fprintf(stderr, "lightshot: no display\n");
        return 1;
    }
    if (!dialog.loaded) {
        std::fprintf(stderr, "lightshot: no layout for device type %s\n", argv[2]);
        return 1;
    }
    dialog.CenterWindow();
    return dialog.ShowModal(SW_SHOWNORMAL) == IDOK ? 0 : 1;
}
