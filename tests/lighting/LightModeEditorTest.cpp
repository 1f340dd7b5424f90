/*
 * These tests drive LightModeEditor through lightingtest::PageRig for both models in kModels,
 * device types 101 and 201, where 201 is family B. Editor calls update the data store and the
 * editor's view, and most of them queue an upload task. RunQueued runs that queue against a
 * simulated keyboard whose State and Log the tests read. waits counts the wait dialogs shown.
 * Settle is called before steps whose task, wait and log counts must start afresh.
 */
#include "device/Bytes.h"
#include "lighting/LightingRig.h"
#include "lighting/LightModeEditor.h"
#include "lighting/LightPreview.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace keystead::lighting;
using namespace lightingtest;
namespace Task = keystead::device::Task;

namespace {


TEST(LightModeEditorTest, EveryModeOfBothModelsReachesTheKeyboard)
{
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.deviceType);
        PageRig page(m.deviceType, m.layout);
        const auto items = page.editor.LoadLightModes(page.layout);
        ASSERT_EQ(items.size(), page.layout.lightModes.size());
        EXPECT_EQ(page.editor.ActiveMode(), page.layout.defaultMode);
        page.Settle();
        for (const auto& item : items) {
            SCOPED_TRACE(item.mode);
            const auto view = page.editor.ChooseLightMode(item.mode);
            ASSERT_TRUE(view);
            // Modes whose view is music or screen are not sent: no task, no wait and no keyboard
            // write. They still become the stored active mode.
            const bool sent = !view->music && !view->screen;
            EXPECT_EQ(page.rig.queues.Tasks(), sent ? std::deque<int>{Task::UploadLighting} : std::deque<int>{});
            EXPECT_EQ(page.waits, sent ? 1 : 0);
            page.rig.RunQueued();
            const auto state = page.rig.keyboard->State().lighting;
            if (sent) {
                EXPECT_EQ(page.rig.keyboard->Log().size(), 1u);
                EXPECT_EQ(state.mode, item.mode);
            } else {
                EXPECT_TRUE(page.rig.keyboard->Log().empty());
            }
            EXPECT_EQ(page.rig.store.GetActiveLightMode(1), item.mode);
            page.Settle();
        }
    }
}

TEST(LightModeEditorTest, ParameterControlsStoreAndSendTheirField)
{
    constexpr int kWave = 1, kStatic = 4;
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.deviceType);
        const bool familyB = m.deviceType == 201;
        PageRig page(m.deviceType, m.layout);
        page.editor.LoadLightModes(page.layout);
        page.editor.ChooseLightMode(kWave);
        page.Settle();

        page.editor.SetBrightness(2);
        page.rig.RunQueued();
        page.editor.SetSpeed(1);
        page.rig.RunQueued();
        page.editor.SetDirection(Direction::Left);
        page.rig.RunQueued();
        page.editor.ChoosePreset(0, 3);
        page.rig.RunQueued();
        // Each of the four changes was run before the next one, so each gave its own upload and
        // wait.
        EXPECT_EQ(page.waits, 4);
        auto l = page.Stored();
        // Left is stored as 1 on family B and 0 on family A. ChoosePreset(0, 3) stores colour
        // index 3.
        EXPECT_EQ(std::tie(l.brightness, l.speed, l.direction, l.colorindex), std::make_tuple(2, 1, familyB ? 1 : 0, 3));
        // Family B receives levels one lower and the colour index; family A takes no index.
        auto state = page.rig.keyboard->State().lighting;
        // Family B gets the stored brightness 2 and speed 1 as 1 and 0, with direction 1 and index
        // 3. Family A gets 2 and 1 as stored, with direction 0 and index 0.
        const auto received = familyB ? std::make_tuple(kWave, 1, 0, 1, 3) : std::make_tuple(kWave, 2, 1, 0, 0);
        EXPECT_EQ(std::tie(state.mode, state.brightness, state.speed, state.direction, state.colourIndex), received);
        EXPECT_EQ(page.editor.View().checkedDirection, Direction::Left);
        page.editor.SetDirection(Direction::Right);
        EXPECT_EQ(page.editor.View().checkedDirection, Direction::Right);
        // Right stores 2 on family B and 1 on family A.
        EXPECT_EQ(page.Stored().direction, familyB ? 2 : 1);
        page.editor.SetDirection(Direction::Up); // shows only: nothing stored or sent
        EXPECT_EQ(page.Stored().direction, familyB ? 2 : 1);
        page.Settle();

        page.editor.ChooseLightMode(kStatic);
        page.Settle();
        // In static mode the colour is sent as it is, and it turns full colour off in both the
        // keyboard state and the view.
        page.editor.ApplyColour(0x00FF00);
        EXPECT_EQ(page.waits, 0) << "a colour is sent without the wait dialog";
        page.rig.RunQueued();
        state = page.rig.keyboard->State().lighting;
        EXPECT_EQ(state.colour, 0x00FF00u);
        EXPECT_EQ(state.colorful, 0);
        EXPECT_FALSE(page.editor.View().fullColour);
        EXPECT_EQ(page.editor.View().panelColour, 0x00FF00u);
    }
}

// Family B keyboards receive brightness and speed one lower than stored.
TEST(LightModeEditorTest, QuickSliderMovesCoalesceIntoOneUploadOfTheLastValue)
{
    PageRig page(201, L"k2pro_ansi");
    page.editor.LoadLightModes(page.layout);
    page.Settle();
    // Six moves with no queue run in between leave one UploadLighting and one wait. The single
    // upload carries the last position 3, sent as 2.
    for (int position : {1, 2, 3, 4, 2, 3})
        page.editor.SetBrightness(position);
    EXPECT_EQ(page.rig.queues.Tasks(), std::deque<int>{Task::UploadLighting});
    EXPECT_EQ(page.waits, 1);
    page.rig.RunQueued();
    EXPECT_EQ(page.rig.keyboard->Log().size(), 1u);
    EXPECT_EQ(page.rig.keyboard->State().lighting.brightness, 3 - 1);

    // Once the queue is empty again, the next move is sent.
    page.editor.SetSpeed(2);
    page.rig.RunQueued();
    EXPECT_EQ(page.rig.keyboard->Log().size(), 2u);
    EXPECT_EQ(page.rig.keyboard->State().lighting.speed, 2 - 1);
    // Colours are always queued, even behind another upload.
    page.editor.SetBrightness(1);
    page.editor.ApplyColour(0x112233);
    EXPECT_EQ(page.rig.queues.Tasks(), (std::deque<int>{Task::UploadLighting, Task::UploadLighting}));
}

TEST(LightModeEditorTest, FullColourBoxAndColourFields)
{
    PageRig page(101, L"k1_ansi");
    page.editor.LoadLightModes(page.layout);
    page.editor.ChooseLightMode(4); // single colour with the full-colour box
    page.editor.ApplyColour(0x00FF00);
    // Ticking full colour keeps the stored colour green.
    page.editor.SetFullColour(true, false);
    EXPECT_EQ(page.Stored().colorful, 1);
    EXPECT_EQ(page.Stored().color_value, 0x00FF00);

    page.editor.SetFullColour(false, true); // unticked by the box: red
    EXPECT_EQ(page.Stored().colorful, 0);
    // 0x0000FF is red, because the low byte holds the red part, as the red-field check below also
    // shows.
    EXPECT_EQ(page.Stored().color_value, 0x0000FF);
    EXPECT_EQ(page.editor.View().singleColour, 0x0000FFu);
    page.editor.SetFullColour(true, false);
    EXPECT_EQ(page.Stored().color_value, 0x0000FF);
    page.Settle();
    // After Settle the keyboard has full colour on.
    EXPECT_EQ(page.rig.keyboard->State().lighting.colorful, 1);

    struct Field {
        const wchar_t* text;
        int value;
        bool rewrite;
    };
    // Values are clamped to 0 to 255, and rewrite asks for the field text to be replaced: 300
    // becomes 255, -5 and abc become 0, 12x becomes 12, and an overflowing number becomes 255.
    // Empty reads as 0 but is left alone, and 128 needs no change.
    const Field fields[] = {{L"300", 255, true}, {L"-5", 0, true},   {L"abc", 0, true},
                            {L"", 0, false},     {L"128", 128, false}, {L"12x", 12, true},
                            {L"99999999999999999999", 255, true}};
    for (const Field& f : fields) {
        const auto read = ReadColourField(f.text);
        EXPECT_EQ(read.value, f.value) << platform::ToUtf8(f.text);
        EXPECT_EQ(read.rewrite, f.rewrite) << platform::ToUtf8(f.text);
    }
    // 300 typed into the red field stores red 255.
    page.editor.ApplyColour(static_cast<std::uint32_t>(ReadColourField(L"300").value));
    EXPECT_EQ(page.Stored().color_value, 0x0000FF);
    EXPECT_EQ(page.Stored().colorful, 0);
}

TEST(LightModeEditorTest, ViewFollowsTheStoredModeAndUnknownModesChangeNothing)
{
    PageRig page(201, L"k2pro_ansi");
    page.editor.LoadLightModes(page.layout);
    // Mode 1 shows the stored brightness 4 and speed 3, left and right direction buttons, the
    // first preset chosen and the preview picture.
    const auto wave = page.editor.ShowLightMode(1);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->brightness, 4);
    EXPECT_EQ(wave->speed, 3);
    EXPECT_EQ(wave->directions, DirectionButtons::LeftRight);
    EXPECT_EQ(wave->presets[0], 0);
    EXPECT_FALSE(wave->presets[1] || wave->presets[2] || wave->singleColour || wave->panelColour || wave->zones);
    EXPECT_EQ(wave->pictureMode, PictureMode::Preview);

    // Mode 77 is not in the layout, so there is no view and the active mode stays 1 in both the
    // editor and the store.
    EXPECT_FALSE(page.editor.ShowLightMode(77));
    EXPECT_EQ(page.editor.ActiveMode(), 1);
    EXPECT_EQ(page.rig.store.GetActiveLightMode(1), 1);

    // Every area of the colour grid shows its stored choice.
    page.editor.ShowLightMode(9);
    // Choosing entries for five areas fills the first five zones, and the sixth keeps 200. The
    // tuple below is how the store packs these choices into speed, direction and colour index.
    for (int id : {160, 167, 178, 188, 191})
        page.editor.ChooseZone(id);
    EXPECT_EQ(page.editor.View().zones, (std::array<int, 6>{160, 167, 178, 188, 191, 198 + 2}));
    const auto l = page.Stored();
    EXPECT_EQ(std::tie(l.speed, l.direction, l.colorindex), std::make_tuple(0x20 | 3, 0x41, 0x16));
    page.editor.ChooseZone(204); // area 6 shares the stored choice of area 1
    EXPECT_EQ((*page.editor.View().zones)[0], 164);

    const auto custom = page.editor.ShowLightMode(128);
    ASSERT_TRUE(custom);
    // The custom mode switches the picture to painting with the mode's own colours.
    EXPECT_TRUE(custom->customColours);
    EXPECT_EQ(custom->pictureMode, PictureMode::Paint);
    EXPECT_EQ(custom->panelColour, 0x0000FFu) << "the paint colour of a fresh mode is red";
}

TEST(LightModeEditorTest, ReceiverLeavesOutTheMusicOnlyMode)
{
    for (int connection : {0, 1, 2}) {
        PageRig page(201, L"k2pro_ansi", connection);
        const auto items = page.editor.LoadLightModes(page.layout);
        // Mode 10 is listed only for connection 0.
        const bool music = std::any_of(items.begin(), items.end(), [](const LightModeItem& i) { return i.mode == 10; });
        EXPECT_EQ(music, connection == 0) << connection;
    }
}

TEST(LightModeEditorTest, CustomColoursAreStoredForEveryKeyAndSentInChunks)
{
    for (const Model& m : kModels) {
        for (const bool fail : {false, true}) {
            SCOPED_TRACE(testing::Message() << m.deviceType << (fail ? " failing" : ""));
            PageRig page(m.deviceType, m.layout);
            page.editor.LoadLightModes(page.layout);
            page.editor.ChooseLightMode(128);
            page.Settle();

            // A colour change only changes the paint colour.
            page.editor.ApplyColour(0x00FF00);
            EXPECT_TRUE(page.rig.queues.TaskQueueEmpty());
            EXPECT_EQ(page.Stored().color_value, 0x00FF00);

            // AllKeys gives every layout key with one colour. The first two keys are changed
            // before saving.
            auto keys = page.AllKeys(0);
            keys[0].second = 0x00FF00; // Esc, key index 0
            keys[1].second = 0x332211; // F1, key index 1
            if (fail)
                page.rig.keyboard->SetFault([](char, std::span<const std::uint8_t> r) { return r[1] == 0x8B && r[3] == 120; });
            // Colours are stored for every key, and one UploadColours task with a wait is queued,
            // even when the upload later fails.
            ASSERT_TRUE(page.editor.SaveCustomColours(keys));
            EXPECT_EQ(page.rig.queues.Tasks(), std::deque<int>{Task::UploadColours});
            EXPECT_EQ(page.waits, 1);
            EXPECT_EQ(page.editor.StoredColours(0).size(), page.layout.keys.size());
            page.rig.RunQueued();

            const auto colours = page.rig.keyboard->State().customColours;
            // Each key takes four bytes: its colour from the low byte up, then FF. So 0x00FF00
            // goes as 00 FF 00 and 0x332211 as 11 22 33. These first bytes arrive in the failing
            // run too.
            EXPECT_EQ(devtest::ToHex(std::span(colours).first(8)), "00 FF 00 FF 11 22 33 FF");
            EXPECT_EQ(page.rig.keyboard->Log().size(), fail ? 2u : 8u);

            // Painting again replaces the set; nothing of the first remains.
            ASSERT_TRUE(page.editor.SaveCustomColours(page.AllKeys(0xFFFFFF)));
            const auto stored = page.editor.StoredColours(0);
            EXPECT_EQ(stored.size(), page.layout.keys.size());
            EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](const auto& k) { return k.second == 0xFFFFFFu; }));
        }
    }
}

TEST(LightModeEditorTest, SlotListSelectsTheKeyboardSlotOnFamilyAOnly)
{
    PageRig a(101, L"k1_ansi");
    a.editor.LoadLightModes(a.layout);
    a.editor.ChooseLightMode(128);
    a.editor.SaveCustomColours(a.AllKeys(0x0000FF));
    a.Settle();
    // Selecting a slot returns its stored colours for the picture. Index 1 is the set 129.
    const auto slot2 = a.editor.SelectCustomSlot(1);
    ASSERT_TRUE(slot2);
    EXPECT_TRUE(slot2->empty()) << "set 129 is empty: the picture keeps its colours";
    EXPECT_EQ(a.editor.SelectCustomSlot(0)->size(), a.layout.keys.size());
    const auto state = a.rig.keyboard->State().customSelection;
    // The keyboard shows the last chosen slot 0: mode 128 in one byte with option 0, after two
    // selection writes.
    EXPECT_EQ(state.mode, 128 & 0xFF);
    EXPECT_EQ(state.option, 0);
    EXPECT_EQ(a.rig.keyboard->Log().size(), 2u);
    // Slot 3 is refused.
    EXPECT_FALSE(a.editor.SelectCustomSlot(3));

    PageRig b(201, L"k2pro_ansi");
    b.editor.LoadLightModes(b.layout);
    b.editor.ChooseLightMode(128);
    b.Settle();
    // Family B has no slot list, so the call fails and nothing is sent.
    EXPECT_FALSE(b.editor.SelectCustomSlot(1));
    EXPECT_TRUE(b.rig.keyboard->Log().empty());
}

TEST(LightModeEditorTest, PreviewShowsTheModeAsTheKeyboardWill)
{
    PageRig page(101, L"k1_ansi");
    page.editor.LoadLightModes(page.layout);
    page.editor.ChooseLightMode(1);
    page.editor.SetDirection(Direction::Left); // family A stores 0 for left
    // Preview is asked for at the layout's maxima and shows the wave moving left.
    const auto s = page.editor.Preview(page.layout.brightnessMax, page.layout.speedMax);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->effect, PreviewEffect::Wave);
    EXPECT_EQ(s->direction, PreviewDirection::Left);
    page.editor.SetBrightness(1);
    // After SetBrightness(1) the preview reports brightness 1, here asked for with maxima of 4.
    EXPECT_EQ(page.editor.Preview(4, 4)->brightness, 1);
}

} // namespace
