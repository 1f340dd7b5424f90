/*
 * Drives the lighting page through PageFixture on a simulated keyboard and checks what the user
 * sees and what reaches the keyboard. The first test walks every mode of each model and checks,
 * bit by bit of the mode's config function, which controls appear, which picture mode the keyboard
 * picture takes, and whether the mode is uploaded with a wait dialog. Later tests push real window
 * messages to sliders, buttons, edit fields and the keyboard picture. They then compare three
 * things: the editor's stored LightData, the queued device tasks, and the simulated keyboard's
 * state after RunQueued. Settle is called between steps so that each check counts only the tasks
 * and waits that step caused.
 */
#include "device/Bytes.h"
#include "lighting/PageFixture.h"

#include "lumo/CColorButton.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MDialog.h"
#include "lumo/MEdit.h"
#include "lumo/MSlider.h"
#include "lumo/MTabCtrl.h"
#include "lumo/Messages.h"
#include "lumo/Notifications.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace keystead::lighting;
using namespace lightingtest;
using Lumo::Point;
using Lumo::Rect;
using Lumo::UINT;
namespace Task = keystead::device::Task;

namespace {

TEST(LightingPageTest, EveryModeShowsTheControlsOfItsFunctionsAndReachesTheKeyboard)
{
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.deviceType);
        PageFixture f(m.deviceType, m.layout);
        const auto items = f.rig.editor.LoadLightModes(f.rig.layout);
        f.dialog.page.LoadLightModes();
        for (size_t row = 0; row < items.size(); ++row) {
            const int mode = items[row].mode;
            SCOPED_TRACE(mode);
            // Selecting a row is simulated with a click message, which also loads the mode into
            // the editor's view.
            f.dialog.page.OnControlMessage(LightingPage::kModeList, Lumo::MN_CLICK, UINT(row), 0);
            const int func = f.rig.editor.View().configFunc;
            EXPECT_EQ(f.Shown(LightingPage::kBrightness), (func & 0x1) != 0);
            EXPECT_EQ(f.Shown(LightingPage::kSpeed), (func & 0x2) != 0);
            EXPECT_EQ(f.Shown(LightingPage::kLeft), (func & 0x4) != 0);
            // The up/down buttons show only when bit 0x8 is set without 0x4, so a left/right mode
            // never shows them as well.
            EXPECT_EQ(f.Shown(LightingPage::kUp), (func & 0xC) == 0x8);
            EXPECT_EQ(f.Shown(LightingPage::kCircle), (func & 0x10) != 0);
            EXPECT_EQ(f.Shown(LightingPage::kSingleColour), (func & 0x20) != 0);
            EXPECT_EQ(f.Shown(LightingPage::kPresets1), (func & 0x40) != 0);
            // One member of each preset group stands for the whole group.
            EXPECT_EQ(f.Shown(LightingPage::kPresets2 + 7), (func & 0x80) != 0);
            EXPECT_EQ(f.Shown(LightingPage::kPresets3 + 3), (func & 0x1000) != 0);
            EXPECT_EQ(f.Shown(LightingPage::kSlotList), (func & 0x100) != 0);
            EXPECT_EQ(f.Shown(LightingPage::kZoneFirst + 47), (func & 0x800) != 0);
            auto* picture = f.dialog.page.Picture();
            // Bit 0x100 takes precedence: a mode with both 0x100 and 0x600 bits gets picture mode
            // 103.
            const int pictureMode = func & 0x100 ? 103 : func & 0x600 ? 104 : 102;
            EXPECT_EQ(picture->GetKeyboardCtrlMode(), pictureMode);
            if (pictureMode == 102) {
                EXPECT_GE(picture->GetFrameCount(), 1);
            }
            // Modes with any 0x600 bit are not sent to the keyboard and show no wait dialog.
            const bool sent = (func & 0x600) == 0;
            EXPECT_EQ(f.rig.waits, sent ? 1 : 0);
            f.rig.rig.RunQueued();
            if (sent) {
                EXPECT_EQ(f.rig.rig.keyboard->State().lighting.mode, mode);
            }
            // Clears the queue and the wait count so that the next row starts from zero.
            f.rig.Settle();
        }
    }
}

TEST(LightingPageTest, ControlsWorkThroughWindowInput)
{
    PageFixture f(201, L"k2pro_ansi");
    f.Choose(1); // wave: brightness, speed, left and right, preset group 1
    f.rig.Settle();

    auto* brightness = f.As<Lumo::MSlider>(LightingPage::kBrightness);
    const Rect b = brightness->GetRect();
    // A press near the slider's left end sets the lowest step, 1.
    f.Press(Point(b.left + 2, (b.top + b.bottom) / 2));
    EXPECT_EQ(brightness->GetProgress(), 1);
    f.rig.rig.RunQueued();
    f.Click(LightingPage::kLeft);
    f.rig.rig.RunQueued();
    f.Click(LightingPage::kPresets1 + 3);
    f.rig.rig.RunQueued();
    const auto l = f.rig.Stored();
    EXPECT_EQ(std::tie(l.brightness, l.direction, l.colorindex), std::make_tuple(1, 1, 3));
    const auto state = f.rig.rig.keyboard->State().lighting;
    // The keyboard receives brightness one below the stored value: 1 is stored, 0 is sent.
    EXPECT_EQ(std::tie(state.brightness, state.direction, state.colourIndex), std::make_tuple(0, 1, 3));
    // Each of the three changes showed its own wait dialog.
    EXPECT_EQ(f.rig.waits, 3);

    // Dragging a slider quickly: one upload, of the last position.
    f.rig.Settle();
    const Lumo::HWND h = f.dialog.GetSafeHwnd();
    const int y = (b.top + b.bottom) / 2;
    Lumo::SendMessageW(h, Lumo::WM_MOUSEMOVE, 0, Lumo::MAKELPARAM(b.left + 2, y));
    Lumo::SendMessageW(h, Lumo::WM_LBUTTONDOWN, Lumo::MK_LBUTTON, Lumo::MAKELPARAM(b.left + 2, y));
    for (int x = b.left + 2; x <= b.right - 2; x += 10)
        Lumo::SendMessageW(h, Lumo::WM_MOUSEMOVE, Lumo::MK_LBUTTON, Lumo::MAKELPARAM(x, y));
    Lumo::SendMessageW(h, Lumo::WM_LBUTTONUP, 0, Lumo::MAKELPARAM(b.right - 2, y));
    EXPECT_EQ(brightness->GetProgress(), f.rig.layout.brightnessMax);
    // A whole drag leaves a single queued upload, carrying the final position.
    EXPECT_EQ(f.rig.rig.queues.Tasks(), std::deque<int>{Task::UploadLighting});
    EXPECT_EQ(f.rig.waits, 1);
    f.rig.rig.RunQueued();
    // The maximum position arrives on the keyboard as brightnessMax - 1, by the same offset.
    EXPECT_EQ(f.rig.rig.keyboard->State().lighting.brightness, f.rig.layout.brightnessMax - 1);
}

TEST(LightingPageTest, ColourControlsFollowEachOtherAndClampTheFields)
{
    PageFixture f(101, L"k1_ansi");
    f.Choose(4); // static: single colour, full-colour box, colour panel
    f.rig.Settle();
    // The default colour buttons fill the fields, the sliders and the colour button together.
    f.Click(LightingPage::kDefaultColours + 2); // green
    auto field = [&](int i) { return f.As<Lumo::MEdit>(LightingPage::kRedField + UINT(i))->GetEditText(); };
    EXPECT_EQ(field(0) + L"," + field(1) + L"," + field(2), L"0,255,0");
    EXPECT_EQ(f.As<Lumo::MSlider>(LightingPage::kRedSlider + 1)->GetProgress(), 255);
    EXPECT_EQ(f.As<Lumo::CColorButton>(LightingPage::kSingleColour)->GetColor(), 0x00FF00u);
    EXPECT_EQ(f.rig.Stored().color_value, 0x00FF00);
    EXPECT_EQ(f.rig.Stored().colorful, 0);
    // A colour change queues its upload without showing a wait dialog.
    EXPECT_EQ(f.rig.waits, 0);
    f.rig.rig.RunQueued();
    EXPECT_EQ(f.rig.rig.keyboard->State().lighting.colour, 0x00FF00u);
    // The preview outlines the keys in the chosen colour, not in a brightness of one hue.
    for (int key : {0, 40}) {
        const Lumo::ARGB outline = f.dialog.page.Picture()->GetPreviewOutline(key);
        // The outline is ARGB, so masking out green must leave zero red and blue.
        EXPECT_EQ(outline & 0x00FF00FFu, 0u) << key;
        EXPECT_NE(outline & 0x0000FF00u, 0u) << key;
    }
    // The preview outlines the keys in the chosen colour, not in a brightness of one hue.
    for (int key : {0, 40}) {
        const Lumo::ARGB outline = f.dialog.page.Picture()->GetPreviewOutline(key);
        EXPECT_EQ(outline & 0x00FF00FFu, 0u) << key;
        EXPECT_NE(outline & 0x0000FF00u, 0u) << key;
    }

    auto* red = f.As<Lumo::MEdit>(LightingPage::kRedField);
    red->SetEditText(L"300");
    // Text past 255 is clamped in the field itself, the slider follows, and the red byte joins the
    // stored green.
    f.dialog.page.OnControlMessage(LightingPage::kRedField, Lumo::MN_TEXTCHANGED, 0, 0);
    EXPECT_EQ(red->GetEditText(), L"255");
    EXPECT_EQ(f.As<Lumo::MSlider>(LightingPage::kRedSlider)->GetProgress(), 255);
    EXPECT_EQ(f.rig.Stored().color_value, 0x00FFFF);
}

TEST(LightingPageTest, PaintingAKeyStoresEveryKeyAndSendsTheColours)
{
    PageFixture f(201, L"k2pro_ansi");
    f.Choose(128);
    f.rig.Settle();
    auto* picture = f.dialog.page.Picture();
    ASSERT_EQ(picture->GetKeyboardCtrlMode(), 103);
    // In this picture mode, a colour button only sets the paint colour and queues nothing.
    f.Click(LightingPage::kDefaultColours + 3); // blue: only the paint colour changes
    EXPECT_TRUE(f.rig.rig.queues.TaskQueueEmpty());

    const Lumo::KEY_INFO* esc = picture->GetKeyItems().front();
    const Rect r = picture->KeyWindowRect(*esc);
    f.Press(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(picture->GetKeyColor(esc->keyValue), 0xFF0000u);
    EXPECT_EQ(f.rig.rig.queues.Tasks(), std::deque<int>{Task::UploadColours});
    EXPECT_EQ(f.rig.waits, 1);
    // One key painted stores a colour for every key of the layout.
    EXPECT_EQ(f.rig.editor.StoredColours(0).size(), f.rig.layout.keys.size());
    f.rig.rig.RunQueued();
    const auto colours = f.rig.rig.keyboard->State().customColours;
    const int index = f.rig.layout.keyIndexMap.at(int(esc->keyValue));
    // Each key's colour takes four bytes in the table, at its layout index times 4.
    EXPECT_EQ(devtest::ToHex(std::span(colours).subspan(size_t(index) * 4, 4)), "00 00 FF FF");

    // A frame dragged with the right button over the first keys of the top row paints them.
    f.rig.Settle();
    const auto keys = picture->GetKeyItems();
    const Rect first = picture->KeyWindowRect(*keys[1]), last = picture->KeyWindowRect(*keys[3]);
    const Lumo::HWND h = f.dialog.GetSafeHwnd();
    const int y = (first.top + first.bottom) / 2;
    Lumo::SendMessageW(h, Lumo::WM_MOUSEMOVE, 0, Lumo::MAKELPARAM(first.left + 4, y));
    // Dragging with the right button paints every key inside the frame: keys 1 to 3 here, while
    // key 5 stays untouched.
    Lumo::SendMessageW(h, Lumo::WM_RBUTTONDOWN, Lumo::MK_RBUTTON, Lumo::MAKELPARAM(first.left + 4, first.top + 4));
    Lumo::SendMessageW(h, Lumo::WM_MOUSEMOVE, Lumo::MK_RBUTTON, Lumo::MAKELPARAM(last.right - 4, last.bottom - 4));
    Lumo::SendMessageW(h, Lumo::WM_RBUTTONUP, 0, Lumo::MAKELPARAM(last.right - 4, last.bottom - 4));
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(picture->GetKeyColor(keys[size_t(k)]->keyValue), 0xFF0000u) << k;
    EXPECT_NE(picture->GetKeyColor(keys[5]->keyValue), 0xFF0000u);
    // The whole frame is sent as one colour upload.
    EXPECT_EQ(f.rig.rig.queues.Tasks(), std::deque<int>{Task::UploadColours});

    // Entering the mode again paints what was stored.
    f.Choose(1);
    // Clearing the picture first makes sure the colours that return come from the stored ones.
    picture->ResetAllItemsColor(0);
    f.Choose(128);
    EXPECT_EQ(picture->GetKeyColor(esc->keyValue), 0xFF0000u);
}

} // namespace
