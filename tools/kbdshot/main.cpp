// keystead_kbdshot <device type> <out.png>: the keyboard picture of one model of config.xml,
// filled from its layout file through the program's adapter, in two modes: per-key colours
// painted in a rainbow, and keys being chosen with a frame dragged across them. Writes the
// window's picture once it has been shown.
#include "devicedesc/DeviceConfig.h"
#include "devicedesc/DeviceEntry.h"
#include "devicedesc/ProductConfig.h"
#include "keys/KeyboardPictureAdapter.h"
#include "ShotWindow.h"
#include "lumo/MDialog.h"
#include "lumo/MRender.h"
#include "lumo/Manager.h"
#include "lumo/Messages.h"
#include "platform/text/TextCodec.h"
#include "base/AppPaths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using keystead::base::GetModuleDirWithSlash;
using keystead::keys::KeyboardPictureAdapter;

using keystead::devicedesc::DeviceEntry;
using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::FindKeyboardByType;
using keystead::devicedesc::LayoutPicture;
using keystead::devicedesc::LayoutTargets;
using keystead::devicedesc::LoadDeviceConfig;
using keystead::devicedesc::LoadProductConfig;
namespace PageFlag = keystead::devicedesc::PageFlag;
using keystead::devicedesc::ProductConfig;
using keystead::devicedesc::ProductConfigTargets;
using keystead::devicedesc::SwitchModelDatabase;

namespace {
using namespace Lumo;

// kTop is the y of the upper picture and kGap the space between the two pictures, which holds the
// second caption. main makes the window kWidth wide.
constexpr int kWidth = 1140, kTop = 44, kGap = 56;

// A label control drawn at font size 16 in one fixed colour, with its title left-aligned and
// vertically centred in its rectangle.
class Caption : public MControlFont {
public:
    Caption(MObject* parent, UINT id, Rect rect, const wchar_t* text) : MControlFont(parent, id, rect, text)
    {
        m_response = 0;
        m_fontSize = 16;
        m_textColor = 0xFFB4C0CC;
    }
    void DrawControl(Canvas& dc, Rect) override
    {
        MRender::DrawString(dc, m_title, m_rect, GetFontSpec(), m_textColor, DT_LEFT, DT_VCENTER);
    }
};

// Receives only what LoadDeviceConfig hands to the pictures and ignores every other call. The key
// page's picture goes to pictures[0], the light page's to pictures[1], and any other page bit gets
// null.
class Targets : public LayoutTargets {
public:
    LayoutPicture* pictures[2] = {};
    void SwitchModelDatabase(const std::wstring&, int) override {}
    void SetTabVisible(int, bool) override {}
    void ShowFirmwareButton(bool) override {}
    void SetLightSliderMaxima(int, int) override {}
    LayoutPicture* Picture(unsigned bit) override
    {
        return bit == PageFlag::KeyPage ? pictures[0] : bit == PageFlag::LightPage ? pictures[1] : nullptr;
    }
};

// Turns t into a colour from three cosines set a third of a period apart, so t and t+1 give the
// same colour. For example, t=0 gives red 255, and green and blue each 127.5-63.75, truncated to
// 63.
COLORREF Rainbow(double t)
{
    auto channel = [&](double phase) { return BYTE(127.5 + 127.5 * std::cos(2 * M_PI * (t - phase))); };
    return RGB(channel(0), channel(1.0 / 3), channel(2.0 / 3));
}

class ShotDialog : public MDialog {
public:
    int deviceType = 0;
    std::wstring shotPath;
    bool loaded = false;
    Point dragFrom, dragTo;

    // Loads config.xml only to find the model's name, then fills both pictures from the model's
    // layout through adapters. It stacks them with the light-page picture on top and the key-page
    // picture below, paints the top one and works out the drag points for the bottom one. loaded
    // keeps LoadDeviceConfig's result, which main passes on to shotwindow::Show.
    void InitUI(Rect client) override
    {
        m_pm.SetPaintPause(0);
        ProductConfig config;
        LoadProductConfig(GetModuleDirWithSlash() + L"config.xml", config, ProductConfigTargets{});
        const DeviceEntry* entry = FindKeyboardByType(config.keyboards, deviceType);
        // An unknown device type leaves the name empty, so both captions then begin with the dash.
        const std::wstring model = entry ? entry->name : L"";
        Add<Caption>(Rect(24, 8, client.right - 24, 36),
                     (model + L" \u2014 per-key colours").c_str());
        for (int i = 0; i < 2; ++i)
            m_pictures[i] = Add<KeyboardCtrl>(Rect(), 1);
        // The dialog owns the adapters because targets only holds raw pointers to them.
        m_adapters[0] = std::make_unique<KeyboardPictureAdapter>(*m_pictures[0]);
        m_adapters[1] = std::make_unique<KeyboardPictureAdapter>(*m_pictures[1]);
        Targets targets;
        targets.pictures[0] = m_adapters[0].get();
        targets.pictures[1] = m_adapters[1].get();
        DeviceLayout layout;
        loaded = LoadDeviceConfig(deviceType, config.keyboards, layout, targets);
        // The layout places both pictures at its own position; here they stand one above the other.
        const int h = layout.height;
        // Example: for a layout 380 high, the top picture spans y 44 to 424 and the bottom one 480
        // to 860.
        m_pictures[1]->SetRect(Rect(20, kTop, 20 + layout.width, kTop + h));
        m_pictures[0]->SetRect(Rect(20, kTop + h + kGap, 20 + layout.width, kTop + 2 * h + kGap));
        // The second caption sits inside the gap, 14 pixels below the top picture and 6 above the
        // bottom one.
        Add<Caption>(Rect(24, kTop + h + 14, client.right - 24, kTop + h + kGap - 6),
                     (model + L" \u2014 choosing keys with a frame").c_str());

        // Top: every key painted, the colour running across the board.
        KeyboardCtrl& paint = *m_pictures[1];
        paint.SetKeyboardCtrlMode(KeyboardCtrl::kPaint);
        // Each key's hue comes from its left edge plus 0.6 of its top, divided by the layout
        // width. A key at (0,0) is red, and the colour shifts slightly from row to row as well as
        // across.
        for (KEY_INFO* k : paint.GetKeyItems())
            paint.SetKeyColor(k->keyValue, Rainbow((k->rect.left + k->rect.top * 0.6) / double(layout.width)));
        // Bottom: a frame being dragged from above W to below V; the keys it touches are chosen.
        KeyboardCtrl& choose = *m_pictures[0];
        choose.SetKeyboardCtrlMode(KeyboardCtrl::kChoose);
        choose.EnableFrameSelect(1);
        // The drag points are offsets from the bottom picture's top-left corner, taken after
        // SetRect, so they follow wherever that picture was placed.
        const Point origin = choose.GetRect().TopLeft();
        dragFrom = Point(origin.x + 135, origin.y + 150);
        dragTo = Point(origin.x + 330, origin.y + 280);
    }

    int OnInitDialog() override
    {
        MDialog::OnInitDialog();
        // These are posted rather than sent, so they arrive through the message loop after the
        // dialog is shown. The button is pressed and the pointer moved but the button is never
        // released, so the pictured frame is still being dragged.
        PostMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(dragFrom.x, dragFrom.y));
        PostMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(dragFrom.x, dragFrom.y));
        PostMessageW(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(dragTo.x, dragTo.y));
        // Leaves 1500 ms for the posted drag and the painting before TakeShot saves the window.
        shotwindow::StartShotTimer(*this, 1500);
        return 1;
    }

    // Every timer id is handed to TakeShot together with the output path.
    void OnTimer(UINT id) override { shotwindow::TakeShot(*this, id, shotPath); }

private:
    // Creates the control with the next id (counting from 10), gives ownership to the paint
    // manager and returns a raw pointer to it.
    template <class T, class... Args>
    T* Add(Rect rect, Args&&... args)
    {
        return static_cast<T*>(m_pm.AddControl(std::make_unique<T>(this, m_nextId++, rect, std::forward<Args>(args)...), 1));
    }
    UINT m_nextId = 10;
    KeyboardCtrl* m_pictures[2] = {};
    std::unique_ptr<KeyboardPictureAdapter> m_adapters[2];
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <device type> <out.png>\n", argv[0]);
        return 2;
    }
    ShotDialog dialog;
    // atoi reads anything that is not a number as 0.
    dialog.deviceType = std::atoi(argv[1]);
    dialog.shotPath = platform::FromUtf8(argv[2]);
    // Tall enough for two pictures 380 high: 44 + 760 + 56 + 20 = 880.
    const Rect size(0, 0, kWidth, kTop + 2 * 380 + kGap + 20);
    return shotwindow::Show(dialog, "kbdshot", L"Keyboard", size, dialog.loaded, argv[1]);
}
