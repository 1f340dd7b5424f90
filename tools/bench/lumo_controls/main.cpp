// A window of 200 standard controls made by class name: buttons, image and text buttons,
// check and radio buttons, colour buttons, sliders, texts, areas and tab strips.
// Spans timed, each from the request to the frame presented on the window:
//   full repaint: the whole client area invalidated, the controls' faces still valid;
//   full repaint, faces rebuilt: the same after every face was declared stale (a theme
//     or size change);
//   hover repaint: the pointer moves from one button onto the next, so one button leaves
//     its hover state and another takes it.
#include "lumo/CArea.h"
#include "lumo/CColorButton.h"
#include "lumo/CCheckButton.h"
#include "lumo/MButton.h"
#include "lumo/MDialog.h"
#include "lumo/MSlider.h"
#include "lumo/MTabCtrl.h"
#include "lumo/MText.h"
#include "lumo/Manager.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {
using namespace Lumo;
using Clock = std::chrono::steady_clock;

constexpr int kColumns = 10;
constexpr int kCellW = 124;
constexpr int kCellH = 38;

class BenchDialog : public MDialog {
public:
    std::vector<MControl*> buttons;

    void InitUI(Rect) override
    {
        m_pm.SetPaintPause(0);
        LoadBKImage(L"main_bkg.png");
        // 20 rows of 10: each row one kind, so every kind is there in numbers.
        for (int i = 0; i < 200; ++i) {
            const int row = i / kColumns, col = i % kColumns;
            const Rect r(12 + col * kCellW, 12 + row * kCellH, 12 + col * kCellW + kCellW - 8, 12 + row * kCellH + 32);
            Make(row % 10, UINT(100 + i), r);
        }
    }

private:
    void Make(int kind, UINT id, Rect r)
    {
        switch (kind) {
        case 0:
        case 1: {
            auto* b = static_cast<MButton*>(CreateControl(L"MButton", id, r, L"Apply"));
            b->SetImage(L"btn_apply.png", 4);
            buttons.push_back(b);
            break;
        }
        case 2: {
            auto* b = static_cast<CImageButton*>(CreateControl(L"CImageButton", id, Rect(r.left, r.top, r.left + 30, r.top + 30), L""));
            b->SetImage(L"imgbtn_add.png", 4);
            break;
        }
        case 3: CreateControl(L"CTextButton", id, r, L"Details"); break;
        case 4: {
            auto* c = static_cast<CCheckButton*>(CreateControl(L"CCheckButton", id, r, L"Shift"));
            c->SetImage(L"btn_checkbox.png", 8);
            c->SetCheck(id % 2);
            break;
        }
        case 5: {
            auto* c = static_cast<CRadioButton*>(CreateControl(L"CRadioButton", id, r, L"Key"));
            c->SetImage(L"btn_radiobox.png", 8);
            break;
        }
        case 6: {
            auto* c = static_cast<CColorButton*>(CreateControl(L"CColorButton", id, Rect(r.left, r.top, r.left + 30, r.top + 30)));
            c->SetColor(0x1E90FF * (id % 7 + 1) & 0xFFFFFF);
            break;
        }
        case 7: {
            auto* s = static_cast<MSlider*>(CreateControl(L"MSlider", id, Rect(r.left, r.top - 2, r.right, r.top + 34)));
            s->SetImage(L"img_slider_back.png", 2);
            s->SetThumbImage(L"img_thumb.png");
            s->SetProgress(int(id % 10));
            break;
        }
        case 8: {
            auto* t = static_cast<MText*>(CreateControl(L"MText", id, r, L"Brightness"));
            t->SetMarkText(L"Bright");
            break;
        }
        default: {
            auto* tabs = static_cast<MTabCtrl*>(CreateControl(L"MTabCtrl", id, r));
            tabs->InsertItem(0, L"A", nullptr, nullptr, 3, 38);
            tabs->InsertItem(1, L"B", nullptr, nullptr, 3, 38);
            tabs->InsertItem(2, L"C", nullptr, nullptr, 3, 38);
            tabs->RefreshItems();
            tabs->SetSelectItem(1);
            break;
        }
        }
    }
};

// Runs the window's messages until it has presented one more frame; returns the time
// from the start of `request` to that frame.
double TimeToFrame(BenchDialog& dialog, const std::function<void()>& request)
{
    PaintManager& pm = dialog.GetPaintManager();
    const unsigned before = pm.GetPresentCount();
    const auto t0 = Clock::now();
    request();
    while (pm.GetPresentCount() == before) {
        Message msg;
        if (!GetMessageW(msg))
            break;
        DispatchMessageW(msg);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Manager::SetSkinFolder(LUMO_SKIN_DIR);
    BenchDialog dialog;
    if (!dialog.Create(HWND{}, L"bench", WS_POPUP, 0, Rect(0, 0, 1260, 790))) {
        std::fprintf(stderr, "bench_lumo_controls: no window\n");
        return 1;
    }
    dialog.ShowWindow(SW_SHOW);
    TimeToFrame(dialog, [] {}); // the first frame builds every face
    int controls = 0;
    dialog.GetControls().ForEach([&](MControl*) {
        ++controls;
        return false;
    });
    PaintManager& pm = dialog.GetPaintManager();
    constexpr int kRounds = 40;
    std::vector<double> full, rebuilt, hover;
    for (int i = 0; i < kRounds; ++i) {
        full.push_back(TimeToFrame(dialog, [&] { pm.Invalidate(); }));
        rebuilt.push_back(TimeToFrame(dialog, [&] {
            pm.GetControls().ForEach([](MControl* c) {
                c->SetUpdate(0, 0);
                return false;
            });
            pm.Invalidate();
        }));
    }
    // Hover: from one button onto its neighbour, back and forth.
    for (int i = 0; i < kRounds * 2; ++i) {
        const Point p = dialog.buttons[std::size_t(i % 2)]->GetRect().CenterPoint();
        hover.push_back(TimeToFrame(dialog, [&] { dialog.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y)); }));
    }
    std::printf("controls: %d\n", controls);
    std::printf("full repaint: %.3f ms\n", Median(full));
    std::printf("full repaint, faces rebuilt: %.3f ms\n", Median(rebuilt));
    std::printf("hover repaint: %.3f ms\n", Median(hover));
    dialog.DestroyWindow();
    return 0;
}
