// The keyboard picture's animated lighting preview, as the lighting page shows it: a 1280 × 720
// window with the program's skin, the K2 Pro picture and its 105 key outlines, in preview mode.
// One frame is the span from the animation tick that advances the preview to the frame
// presented on the screen, all on the window thread; its CPU time is taken on that thread.
//   preview_frame_all_keys: every key's outline changes each frame (wave, breathing);
//   preview_frame_few_keys: a few keys light up each frame (raindrops, reactive);
//   preview_cpu_at_50fps: the window thread's share of a core at the fastest preview speed
//   (a frame every 20 ms), from preview_frame_all_keys.
// Run it on a display (xvfb-run). Prints "<figure>: <value> <unit>" lines.
#include "lumo/KeyboardCtrl.h"
#include "lumo/MDialog.h"
#include "lumo/Manager.h"
#include "lumo/MessageLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {
using namespace Lumo;

double ThreadCpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// The key rectangles of the layout file ("x#y#w#h").
std::vector<Rect> LayoutKeys(const std::string& path)
{
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::regex rect("rect=\"(\\d+)#(\\d+)#(\\d+)#(\\d+)\"");
    std::vector<Rect> keys;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), rect); it != std::sregex_iterator(); ++it) {
        const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), w = std::stoi((*it)[3]), h = std::stoi((*it)[4]);
        keys.emplace_back(x, y, x + w, y + h);
    }
    return keys;
}

class PreviewDialog : public MDialog {
public:
    KeyboardCtrl* keyboard = nullptr;
    void InitUI(Rect) override
    {
        m_pm.SetPaintPause(0);
        LoadBKImage(L"main_bkg.png");
        keyboard = static_cast<KeyboardCtrl*>(CreateControl(L"KeyboardCtrl", 72, Rect(90, 110, 1270, 500), nullptr, 1, 0));
    }
};

// One preview frame per key and frame: `lit` keys of each frame bright, the others dark.
std::vector<COLORREF> Frames(int keys, int frames, bool all)
{
    std::vector<COLORREF> colours(std::size_t(keys) * std::size_t(frames));
    for (int f = 0; f < frames; ++f)
        for (int k = 0; k < keys; ++k) {
            const double phase = (k % 23) / 23.0 + double(f) / frames;
            const int level = all ? int(127 + 127 * std::sin(6.2831853 * phase)) : ((k * 7 + f * 3) % 40 == 0 ? 255 : 0);
            colours[std::size_t(f) * std::size_t(keys) + std::size_t(k)] = RGB(level, 255 - level, 255);
        }
    return colours;
}

// Mean CPU microseconds of the window thread per presented frame over `count` frames.
double FramesCost(PreviewDialog& dialog, int count)
{
    PaintManager& pm = dialog.GetPaintManager();
    double total = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned presented = pm.GetPresentCount();
        const double t0 = ThreadCpuUs();
        dialog.keyboard->OnControlTimer();
        while (pm.GetPresentCount() == presented) {
            Message msg;
            if (!PeekMessageW(msg))
                break; // nothing to paint: the frame changed no pixel
            DispatchMessageW(msg);
        }
        total += ThreadCpuUs() - t0;
    }
    return total / count;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 1 ? argv[1] : KEYSTEAD_PROGRAM_DIR;
    Manager::SetSkinFolder(std::wstring(program.begin(), program.end()) + L"/skins/theme1");
    PreviewDialog dialog;
    if (!dialog.Create(HWND{}, L"bench", WS_POPUP, 0, Rect(0, 0, 1280, 720))) {
        std::fprintf(stderr, "bench_keyboard_preview: no display\n");
        return 1;
    }
    dialog.ShowWindow(SW_SHOW);
    KeyboardCtrl& kb = *dialog.keyboard;
    kb.SetKeyboardImage(L"keyboard/k2pro_ansi.png");
    const std::vector<Rect> keys = LayoutKeys(program + "/layouts/k2pro_ansi.xml");
    for (std::size_t i = 0; i < keys.size(); ++i)
        kb.AddKeyItem(L"", L"", DWORD(i + 1), keys[i], L"");
    kb.SetWidthAndHeight(1100, 380);
    kb.SetKeyboardCtrlMode(KeyboardCtrl::kPreview);
    kb.SetLightSpeed(7); // every tick advances a frame
    while (dialog.GetPaintManager().GetPresentCount() == 0) {
        Message msg;
        if (GetMessageW(msg))
            DispatchMessageW(msg);
    }
    if (keys.empty()) {
        std::fprintf(stderr, "bench_keyboard_preview: no keys in %s\n", program.c_str());
        return 1;
    }
    constexpr int kFrames = 32, kRounds = 200;
    const int n = int(keys.size());
    const std::vector<COLORREF> all = Frames(n, kFrames, true);
    kb.SetLightModeColors(all.data(), int(all.size()));
    FramesCost(dialog, 10); // the face built once
    const double allKeys = FramesCost(dialog, kRounds);
    const std::vector<COLORREF> few = Frames(n, kFrames, false);
    kb.SetLightModeColors(few.data(), int(few.size()));
    FramesCost(dialog, 10);
    const double fewKeys = FramesCost(dialog, kRounds);
    std::printf("preview_frame_all_keys: %.0f us\n", allKeys);
    std::printf("preview_frame_few_keys: %.0f us\n", fewKeys);
    std::printf("preview_cpu_at_50fps: %.1f %%\n", allKeys / 20000.0 * 100);
    return 0;
}
