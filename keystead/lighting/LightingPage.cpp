/*
 * Builds and drives the lighting page's controls on a Lumo tab layout. Create makes every control
 * once; until then Layout, ApplyLanguage, Attach's control work and LoadLightModes return early
 * because m_container is null. Attach hands over the LightModeEditor and DeviceLayout, and
 * LoadLightModes fills the list from the editor. After that OnControlMessage turns each control
 * event into an editor call, then reads the editor's View back and shows it with ShowView,
 * ShowColours or ShowPreview. m_syncing is raised while the page writes to its own controls, so
 * the messages those writes raise are dropped instead of going back to the editor.
 */
#include "lighting/LightingPage.h"

#include "base/Language.h"
#include "devicedesc/DeviceConfig.h"
#include "lighting/LightPreview.h"
#include "lighting/LiveLighting.h"
#include "lighting/MusicPanel.h"
#include "lumo/CArea.h"
#include "lumo/CCheckButton.h"
#include "lumo/CColorButton.h"
#include "lumo/DListBox.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MButton.h"
#include "lumo/MComboBox.h"
#include "lumo/MEdit.h"
#include "lumo/MPanel.h"
#include "lumo/MSlider.h"
#include "lumo/MTabCtrl.h"
#include "lumo/MText.h"
#include "lumo/Notifications.h"
#include "lumo/Palettes.h"

#include <algorithm>

using keystead::base::GetLanguageText;

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutKey;

namespace keystead::lighting {

using Lumo::Rect;
using Lumo::UINT;

namespace {

// Language text numbers used by ApplyLanguage; zone z is named by kFirstZoneText + z.
constexpr int kBrightnessText = 82;
constexpr int kSpeedText = 83;
constexpr int kDirectionText = 85;
constexpr int kSlotText = 86;
constexpr int kApplyText = 87;
constexpr int kColourText = 89;
constexpr int kFullColourText = 90;
constexpr int kCycleText = 91;
constexpr int kMusicLayerText = 101;
constexpr int kFirstZoneText = 541;
// Six areas with seven colour choices each, the same area count as kPreviewZones.
constexpr int kZones = 6;
constexpr int kZoneChoices = 7;
constexpr int kSlots = 3;
constexpr Lumo::DWORD kAreaColour = 0x555028;
constexpr int kAreaTransparency = 70;
constexpr Lumo::ARGB kLabelColour = 0xFFB4C0CC;
// Slider positions and maximum used until Attach gives the layout's own maxima.
constexpr int kInitialBrightness = 4;
constexpr int kInitialSpeed = 3;
constexpr int kInitialMaximum = 4;
constexpr int kListRowHeight = 22;

// Preset group 2 starts with black where the others start with full colour.
bool FullColourButton(int group, int index) { return index == 0 && group != 1; }

// Channel 0 is the low byte; 0x00FF80 gives 0xFF for channel 1.
std::uint32_t Channel(std::uint32_t colour, int channel) { return colour >> (8 * channel) & 0xFF; }

} // namespace

// The music panel looks its texts up through this page, so it follows the same text source.
LightingPage::LightingPage(TextSource texts)
    : m_texts(std::move(texts)), m_music(std::make_unique<MusicPanel>([this](int n) { return Text(n); }))
{
}

LightingPage::~LightingPage()
{
    // Clears the painter that captures this page from any LiveLighting still attached.
    SetLiveLighting(nullptr);
}

void LightingPage::SetLiveLighting(LiveLighting* live)
{
    // The old source loses its painter before the switch, so only the current LiveLighting calls
    // into the page; the music panel is given the same source.
    if (m_live)
        m_live->SetPicturePainter(nullptr);
    m_live = live;
    m_music->SetLiveLighting(live);
    if (m_live)
        m_live->SetPicturePainter(
            [this](const std::vector<device::KeyColour>& keys, bool redraw) { PaintKeyColours(keys, redraw); });
}

void LightingPage::PaintKeyColours(const std::vector<device::KeyColour>& keys, bool redraw)
{
    // Colours that arrive after the effect changed must not spoil a preview or painted keys.
    if (!m_picture || m_picture->GetKeyboardCtrlMode() != PictureMode::Music)
        return;
    // Keys are changed without a redraw, and the picture redraws only when the caller asks.
    for (const device::KeyColour& k : keys)
        m_picture->SetKeyColor(Lumo::DWORD(k.keyCode), k.colour);
    if (redraw)
        m_picture->RedrawChangedKeys();
}

std::wstring LightingPage::Text(int number) const
{
    // An injected text source wins; without one the global language texts are used.
    return m_texts ? m_texts(number) : GetLanguageText(number);
}

Lumo::MControl* LightingPage::Control(UINT id) const
{
    // Null until Create has stored the container.
    return m_container ? m_container->GetControl(id) : nullptr;
}

void LightingPage::Create(Lumo::MTabLayout& c, Rect client)
{
    // Set first, because the other methods use it to tell whether the controls exist.
    m_container = &c;
    m_background = static_cast<Lumo::CArea*>(c.CreateArea(L"CArea", kBackground, Rect()));
    m_background->SetTransparent(0, 0, kAreaColour);
    m_panel = static_cast<Lumo::CArea*>(c.CreateArea(L"CArea", kPanel, Rect()));
    m_panel->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    m_list = static_cast<Lumo::DListBox*>(c.CreateControl(L"DListBox", kModeList, Rect()));
    m_list->SetImage(L"icon//icon_circle.png", 2);
    m_list->SetItemHeight(kListRowHeight); // every mode of a layout fits beneath the picture
    m_picture = static_cast<Lumo::KeyboardCtrl*>(c.CreateControl(L"KeyboardCtrl", kPicture, Rect()));
    m_picture->SetRunTimer(1);
    m_picture->EnableFrameSelect(1);
    m_picture->SetKeyboardCtrlMode(PictureMode::Preview);
    CreateParameterControls(c);
    CreateColourControls(c);
    m_music->Create(c);
    // Texts and layout come before FillPicture, which does nothing until Attach has given a
    // layout.
    ApplyLanguage();
    Layout(client);
    FillPicture();
    ShowView(LightModeView{}); // nothing of a mode shows until one is chosen
}

void LightingPage::CreateParameterControls(Lumo::MTabLayout& c)
{
    auto label = [&](UINT id) {
        auto* t = static_cast<Lumo::MText*>(c.CreateControl(L"MText", id, Rect(), L""));
        t->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
        t->SetTextColor(kLabelColour);
        return t;
    };
    // Sliders start at 1 to 4; Attach later raises the maximum to the layout's value.
    auto slider = [&](UINT id, int initial) {
        auto* s = static_cast<Lumo::MSlider*>(c.CreateControl(L"MSlider", id, Rect()));
        s->SetImage(L"img_slider_back.png", 2);
        s->SetThumbImage(L"img_thumb.png");
        s->SetMinProgress(1);
        s->SetMaxProgress(kInitialMaximum);
        s->SetProgress(initial);
        return s;
    };
    m_brightnessLabel = label(kBrightnessLabel);
    m_brightness = slider(kBrightness, kInitialBrightness);
    m_speedLabel = label(kSpeedLabel);
    m_speed = slider(kSpeed, kInitialSpeed);
    m_directionLabel = label(kDirectionLabel);
    const wchar_t* arrows[] = {L"btn_direction_left.png", L"btn_direction_right.png", L"btn_direction_top.png",
                               L"btn_direction_bottom.png"};
    // The four direction buttons take ids kLeft to kLeft + 3, in the order left, right, up, down.
    // Each pair shares a group name, and left and up start checked.
    for (int i = 0; i < 4; ++i) {
        auto* r = static_cast<Lumo::CRadioButton*>(c.CreateControl(L"CRadioButton", kLeft + UINT(i), Rect(), L""));
        r->SetImage(arrows[i], 8);
        r->SetGroupName(i < 2 ? L"IDC_LIGHT_STC_DIRECTION1" : L"IDC_LIGHT_STC_DIRECTION2");
        r->SetCheck(i % 2 == 0);
        m_directions[size_t(i)] = r;
    }
    const UINT labelIds[3] = {kPresetLabel1, kPresetLabel2, kPresetLabel3};
    const UINT firstIds[3] = {kPresets1, kPresets2, kPresets3};
    const wchar_t* groups[3] = {L"IDC_LIGHT_STC_COLORS", L"IDC_LIGHT_STC_COLORSS", L"IDC_LIGHT_STC_COLORSSS"};
    // Each group's buttons have consecutive ids from firstIds[g]; OnControlMessage finds the group
    // and index from the id the same way.
    for (int g = 0; g < 3; ++g) {
        m_presetLabels[size_t(g)] = label(labelIds[g]);
        for (int i = 0; i < kPresetCount; ++i) {
            auto* b = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", firstIds[g] + UINT(i), Rect()));
            if (FullColourButton(g, i))
                b->SetImage(L"btn_colorful.png", 1);
            else
                b->SetColor(PresetColour(i));
            b->SetGroupName(groups[g]);
            m_presets[size_t(g)][size_t(i)] = b;
        }
    }
    m_slots = static_cast<Lumo::MComboBox*>(c.CreateControl(L"MComboBox", kSlotList, Rect()));
    m_slots->SetImage(L"img_combobox.png", 4);
    m_slotButton = static_cast<Lumo::MButton*>(c.CreateControl(L"MButton", kSlotButton, Rect(), L""));
    m_slotButton->SetImage(L"btn_apply.png", 4);
    // For zone z the label takes id kZoneFirst + z * kZoneStride and its seven choices follow it.
    // m_zones is indexed by id - kZoneFirst. Choice i shows PresetColour(i + 1), the same offset
    // PreviewSettingsFrom uses for zone nibbles.
    for (int z = 0; z < kZones; ++z) {
        const UINT labelId = kZoneFirst + UINT(z * kZoneStride);
        m_zones[size_t(z * kZoneStride)] = label(labelId);
        for (int i = 0; i < kZoneChoices; ++i) {
            const UINT id = labelId + 1 + UINT(i);
            auto* b = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", id, Rect()));
            b->SetColor(PresetColour(i + 1));
            b->SetGroupName((L"IDC_LIGHT_CUSTOM_STC_AREA" + std::to_wstring(z + 1)).c_str());
            m_zones[id - kZoneFirst] = b;
        }
    }
}

void LightingPage::CreateColourControls(Lumo::MTabLayout& c)
{
    // The single-colour button starts red, matching the red that unticking full colour gives.
    m_single = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", kSingleColour, Rect()));
    m_single->SetGroupName(L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    m_single->SetVisibleBorder(true);
    m_single->SetColor(kRed);
    m_fullColour = static_cast<Lumo::CCheckButton*>(c.CreateControl(L"CCheckButton", kFullColour, Rect(), L""));
    m_fullColour->SetImage(L"btn_checkbox.png", 8);
    m_fullColourLabel = static_cast<Lumo::MText*>(c.CreateControl(L"MText", kFullColourLabel, Rect(), L""));
    m_fullColourLabel->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    m_fullColourLabel->SetTextColor(kLabelColour);
    m_colourPanel = static_cast<Lumo::CArea*>(c.CreateArea(L"CArea", kColourPanel, Rect()));
    m_colourPanel->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    m_circle = static_cast<Lumo::CirclePalette*>(c.CreateControl(L"CirclePalette", kCircle, Rect()));
    m_circle->SetImage(L"img_circlepalette.png", 1);
    const wchar_t* names[3] = {L"R", L"G", L"B"};
    // Row i is channel i of the colour, so 0 is red. Each row has a slider from 0 to 255 and a
    // field limited to four characters; ReadColourField brings the field text back into 0 to 255.
    for (int i = 0; i < 3; ++i) {
        auto* t = static_cast<Lumo::MText*>(c.CreateControl(L"MText", kRedLabel + UINT(i), Rect(), names[i]));
        t->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
        t->SetTextColor(kLabelColour);
        m_channelLabels[size_t(i)] = t;
        auto* s = static_cast<Lumo::MSlider*>(c.CreateControl(L"MSlider", kRedSlider + UINT(i), Rect()));
        s->SetImage(L"img_slider_back.png", 2);
        s->SetThumbImage(L"img_thumb.png");
        s->SetMinProgress(0);
        s->SetMaxProgress(255);
        m_channelSliders[size_t(i)] = s;
        auto* e = static_cast<Lumo::MEdit*>(c.CreateControl(L"MEdit", kRedField + UINT(i), Rect(), L"0"));
        e->SetImage(L"img_edit.png", 4);
        e->SetLimitText(4);
        m_channelFields[size_t(i)] = e;
    }
    // The default buttons hold these colours, and a click passes the button's colour to
    // TakeColour.
    const std::uint32_t defaults[kDefaultColourCount] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                         0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x000000};
    for (int i = 0; i < kDefaultColourCount; ++i) {
        auto* b = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", kDefaultColours + UINT(i), Rect()));
        b->SetColor(defaults[i]);
        b->SetGroupName(L"IDC_LIGHT_STC_DEFAULTCOLOR");
        m_defaults[size_t(i)] = b;
    }
}

void LightingPage::Layout(Rect client)
{
    if (!m_container)
        return;
    const int left = 80, right = client.right - 1, bottom = client.bottom - 1;
    m_background->SetRect(Rect(left, 50, right, bottom));
    // The picture on top, centred; the list and the parameters beneath it.
    const int pictureWidth = m_layout && m_layout->width > 0 ? m_layout->width : 1100;
    const int pictureHeight = m_layout && m_layout->height > 0 ? m_layout->height : 380;
    // Centred horizontally; a picture wider than the space starts at the left edge instead of
    // going past it.
    const int px = left + std::max(0, (right - left - pictureWidth) / 2);
    m_picture->SetRect(Rect(px, 56, px + pictureWidth, 56 + pictureHeight));
    // The list and parameter panel start 8 px below the picture.
    const int top = 56 + pictureHeight + 8;
    m_list->SetRect(Rect(left + 10, top, left + 220, bottom - 8));
    m_panel->SetRect(Rect(left + 230, top, right - 8, bottom - 8));

    // Column 1: brightness, speed, direction.
    const int c1 = left + 246;
    m_brightnessLabel->SetRect(Rect(c1, top + 6, c1 + 200, top + 28));
    m_brightness->SetRect(Rect(c1, top + 28, c1 + 220, top + 58));
    m_speedLabel->SetRect(Rect(c1, top + 62, c1 + 200, top + 84));
    m_speed->SetRect(Rect(c1, top + 84, c1 + 220, top + 114));
    m_directionLabel->SetRect(Rect(c1, top + 118, c1 + 200, top + 140));
    for (int i = 0; i < 4; ++i) {
        const int x = c1 + (i % 2) * 40;
        m_directions[size_t(i)]->SetRect(Rect(x, top + 144, x + 28, top + 172));
    }
    m_music->Layout(c1, top);
    // Column 2: preset groups (one shows at a time), slot list, single colour, colour grid.
    const int c2 = left + 500;
    for (int g = 0; g < 3; ++g) {
        m_presetLabels[size_t(g)]->SetRect(Rect(c2, top + 6, c2 + 280, top + 28));
        for (int i = 0; i < kPresetCount; ++i) {
            const int x = c2 + i * 34;
            m_presets[size_t(g)][size_t(i)]->SetRect(Rect(x, top + 32, x + 28, top + 60));
        }
    }
    m_slots->SetRect(Rect(c2, top + 70, c2 + 160, top + 104));
    m_slotButton->SetRect(Rect(c2 + 168, top + 70, c2 + 248, top + 104));
    m_single->SetRect(Rect(c2, top + 118, c2 + 28, top + 146));
    m_fullColour->SetRect(Rect(c2 + 40, top + 118, c2 + 150, top + 146));
    m_fullColourLabel->SetRect(Rect(c2 + 40, top + 148, c2 + 300, top + 170));
    // Zone row z sits at top + 6 + 38z, with an 80 px label and choices every 34 px.
    for (int z = 0; z < kZones; ++z) {
        const int y = top + 6 + z * 38;
        m_zones[size_t(z * kZoneStride)]->SetRect(Rect(c2, y, c2 + 80, y + 28));
        for (int i = 0; i < kZoneChoices; ++i) {
            const int x = c2 + 84 + i * 34;
            m_zones[size_t(z * kZoneStride + 1 + i)]->SetRect(Rect(x, y, x + 28, y + 28));
        }
    }
    // Column 3: the colour panel.
    const int c3 = right - 450;
    m_colourPanel->SetRect(Rect(c3, top + 4, right - 14, bottom - 14));
    m_circle->SetRect(Rect(c3 + 10, top + 12, c3 + 150, top + 152));
    for (int i = 0; i < 3; ++i) {
        const int y = top + 18 + i * 44;
        m_channelLabels[size_t(i)]->SetRect(Rect(c3 + 166, y, c3 + 184, y + 30));
        m_channelSliders[size_t(i)]->SetRect(Rect(c3 + 186, y, c3 + 346, y + 30));
        m_channelFields[size_t(i)]->SetRect(Rect(c3 + 354, y, c3 + 420, y + 30));
    }
    for (int i = 0; i < kDefaultColourCount; ++i) {
        const int x = c3 + 12 + i * 34;
        m_defaults[size_t(i)]->SetRect(Rect(x, top + 164, x + 28, top + 192));
    }
}

void LightingPage::ApplyLanguage()
{
    if (!m_container)
        return;
    m_brightnessLabel->SetTitle(Text(kBrightnessText).c_str());
    m_speedLabel->SetTitle(Text(kSpeedText).c_str());
    m_directionLabel->SetTitle(Text(kDirectionText).c_str());
    for (auto* l : m_presetLabels)
        l->SetTitle(Text(kColourText).c_str());
    m_slotButton->SetTitle(Text(kApplyText).c_str());
    m_fullColour->SetTitle(Text(kFullColourText).c_str());
    m_fullColourLabel->SetTitle(Text(kCycleText).c_str());
    for (int z = 0; z < kZones; ++z)
        static_cast<Lumo::MText*>(m_zones[size_t(z * kZoneStride)])->SetTitle(Text(kFirstZoneText + z).c_str());
    // The slot list is rebuilt with translated names and its selection kept; a selection of -1
    // before the first fill becomes 0.
    const int slot = m_slots->GetCurSel();
    m_slots->DelAllItems();
    for (int i = 1; i <= kSlots; ++i)
        m_slots->AddItem((Text(kSlotText) + L" " + std::to_wstring(i)).c_str(), long(i));
    m_slots->SetCurSel(std::max(0, slot));
    // Rows are renamed by index, which relies on the list holding m_items in the order
    // LoadLightModes added them.
    for (int i = 0; i < int(m_items.size()) && i < m_list->GetItemCount(); ++i)
        m_list->ModifyItemString(i, Text(m_items[size_t(i)].nameText).c_str());
    m_music->ApplyLanguage();
}

void LightingPage::OnSelected()
{
    // Mode 0 means nothing has been shown yet, so the picture is left alone.
    if (m_editor && m_editor->View().mode != 0)
        ShowPreview(m_editor->View());
}

void LightingPage::Attach(LightModeEditor* editor, const DeviceLayout* layout)
{
    m_editor = editor;
    m_layout = layout;
    if (!m_container)
        return;
    // Slider maxima come from the layout only here, after Create; the editor and layout pointers
    // are stored either way.
    if (m_layout) {
        m_brightness->SetMaxProgress(m_layout->brightnessMax);
        m_speed->SetMaxProgress(m_layout->speedMax);
    }
    FillPicture();
}

void LightingPage::FillPicture()
{
    if (!m_picture || !m_layout)
        return;
    // Rebuilt from scratch: old keys removed, the image taken from the keyboard folder, then one
    // key item per layout key with its code and rectangle.
    m_picture->ClearItem();
    m_picture->SetKeyboardImage(L"keyboard/" + m_layout->image);
    for (const LayoutKey& k : m_layout->keys)
        m_picture->AddKeyItem(k.name.c_str(), k.desc.c_str(), Lumo::DWORD(k.code),
                             Rect(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom), k.icon);
    m_picture->SetWidthAndHeight(m_layout->width, m_layout->height);
}

void LightingPage::Reload() { LoadLightModes(); }

void LightingPage::LoadLightModes()
{
    if (!m_editor || !m_layout || !m_container)
        return;
    // The music panel loads before the list, and the editor's LoadLightModes makes the active mode
    // current. Each row carries its mode number as item data, so FindItemData maps a mode to its
    // row.
    m_music->Load(m_editor->Store(), *m_layout, Text(kMusicLayerText));
    m_items = m_editor->LoadLightModes(*m_layout);
    m_list->DeleteAllItems();
    for (const LightModeItem& item : m_items)
        m_list->AddString(Text(item.nameText).c_str(), long(item.mode), 0);
    const int active = m_editor->View().mode;
    m_list->SetCurSel(m_list->FindItemData(long(active)));
    // A mode of 0 means nothing is active, so the controls keep what they showed.
    if (active != 0)
        ShowView(m_editor->View());
}

bool LightingPage::ShowMode(int mode)
{
    // Fails without changing anything when the mode has no row in the list or the store has no
    // such mode.
    if (!m_editor || !m_container || m_list->FindItemData(long(mode)) < 0)
        return false;
    const auto view = m_editor->ShowLightMode(mode);
    if (!view)
        return false;
    m_list->SetCurSel(m_list->FindItemData(long(mode)));
    ShowView(*view);
    m_music->OnChosen(*view);
    return true;
}

void LightingPage::ShowView(const LightModeView& v)
{
    // Every write below can raise a control message; m_syncing makes OnControlMessage drop them.
    // It is lowered before ShowPreview, which writes only to the picture.
    m_syncing = true;
    if (v.mode != 0)
        m_list->SetCurSel(m_list->FindItemData(long(v.mode)));
    m_brightnessLabel->SetVisible(v.brightness.has_value());
    m_brightness->SetVisible(v.brightness.has_value());
    m_brightness->SetProgress(v.brightness.value_or(0));
    m_speedLabel->SetVisible(v.speed.has_value());
    m_speed->SetVisible(v.speed.has_value());
    m_speed->SetProgress(v.speed.value_or(0));
    const bool leftRight = v.directions == DirectionButtons::LeftRight;
    const bool upDown = v.directions == DirectionButtons::UpDown;
    m_directionLabel->SetVisible(leftRight || upDown);
    const bool shown[4] = {leftRight, leftRight, upDown, upDown};
    const Direction ways[4] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};
    for (int i = 0; i < 4; ++i) {
        m_directions[size_t(i)]->SetVisible(shown[i]);
        // Only the visible pair takes a check; the hidden pair keeps whatever it had.
        if (shown[i] && v.checkedDirection == ways[i])
            m_directions[size_t(i)]->SetCheck(1);
    }
    for (int g = 0; g < 3; ++g) {
        const auto& checked = v.presets[size_t(g)];
        m_presetLabels[size_t(g)]->SetVisible(checked.has_value());
        for (int i = 0; i < kPresetCount; ++i) {
            m_presets[size_t(g)][size_t(i)]->SetVisible(checked.has_value());
            // An empty optional compared with i is false, so a hidden group has no button checked.
            m_presets[size_t(g)][size_t(i)]->SetControlCheck(checked == i);
        }
    }
    m_slots->SetVisible(v.customColours);
    m_slotButton->SetVisible(v.customColours);
    for (int z = 0; z < kZones; ++z) {
        m_zones[size_t(z * kZoneStride)]->SetVisible(v.zones.has_value());
        for (int i = 0; i < kZoneChoices; ++i) {
            auto* b = static_cast<Lumo::CColorButton*>(m_zones[size_t(z * kZoneStride + 1 + i)]);
            b->SetVisible(v.zones.has_value());
            // v.zones holds button ids. Subtracting kZoneFirst gives the button's index in
            // m_zones, which is matched against this choice's index.
            b->SetControlCheck(v.zones && int((*v.zones)[size_t(z)] - kZoneFirst) == z * kZoneStride + 1 + i);
        }
    }
    ShowColours(v);
    m_music->Show(v);
    m_syncing = false;
    ShowPreview(v);
    // The whole container redraws once after all the changes.
    m_container->UpdateControl(1);
}

void LightingPage::ShowColours(const LightModeView& v)
{
    // The full-colour box and its label appear only together with the single-colour button.
    m_single->SetVisible(v.singleColour.has_value());
    m_fullColour->SetVisible(v.singleColour.has_value());
    m_fullColourLabel->SetVisible(v.singleColour.has_value());
    if (v.singleColour) {
        m_single->SetColor(*v.singleColour);
        m_fullColour->SetCheck(v.fullColour ? 1 : 0);
    }
    const bool panel = v.panelColour.has_value();
    m_colourPanel->SetVisible(panel);
    m_circle->SetVisible(panel);
    for (int i = 0; i < 3; ++i) {
        m_channelLabels[size_t(i)]->SetVisible(panel);
        m_channelSliders[size_t(i)]->SetVisible(panel);
        m_channelFields[size_t(i)]->SetVisible(panel);
        // Slider and field values are written only when the panel is shown; a hidden panel keeps
        // its old values.
        if (panel) {
            const auto value = int(Channel(*v.panelColour, i));
            m_channelSliders[size_t(i)]->SetProgress(value);
            m_channelFields[size_t(i)]->SetEditText(std::to_wstring(value).c_str());
        }
    }
    for (auto* b : m_defaults)
        b->SetVisible(panel);
}

void LightingPage::ShowPreview(const LightModeView& v)
{
    // Paint mode clears the preview frames, paints the colours stored for slot 0, and paints with
    // the panel colour, or red when there is no panel.
    m_picture->SetKeyboardCtrlMode(v.pictureMode);
    if (v.pictureMode == PictureMode::Paint) {
        m_picture->SetLightModeData(nullptr, 0);
        PaintStoredColours(0);
        m_picture->SetCustomColor(v.panelColour.value_or(kRed));
        return;
    }
    // Music mode, or a missing editor or layout, clears the frames so no old effect keeps playing;
    // in music mode the colours come from PaintKeyColours.
    if (v.pictureMode != PictureMode::Preview || !m_editor || !m_layout) {
        m_picture->SetLightModeData(nullptr, 0);
        return;
    }
    const auto settings = m_editor->Preview(m_layout->brightnessMax, m_layout->speedMax);
    // Without preview settings the picture keeps whatever it showed before.
    if (!settings)
        return;
    // Keys are taken in the picture's order, so frame colours line up with its keys. Each key's
    // current colour is what a Custom effect shows.
    std::vector<PreviewKey> keys;
    for (const Lumo::KEY_INFO* k : m_picture->GetKeyItems())
        keys.push_back({k->rect.left, k->rect.top, k->rect.right, k->rect.bottom, k->color});
    // The frames in colour: the picture outlines every key as the keyboard will light it.
    const PreviewFrames frames = LightPreview::Generate(*settings, keys);
    m_picture->SetLightModeColors(frames.colours.data(), int(frames.colours.size()));
    // Speed comes from the view, or from the stored settings when the slider is hidden.
    m_picture->SetLightSpeed(v.speed.value_or(settings->speed));
}

void LightingPage::PaintStoredColours(int slot)
{
    if (!m_editor)
        return;
    // Keys missing from the stored set keep their current colours.
    for (const auto& [code, colour] : m_editor->StoredColours(slot))
        m_picture->SetKeyColor(Lumo::DWORD(code), colour);
    m_picture->UpdateControl(1);
}

void LightingPage::TakeColour(std::uint32_t colour)
{
    // Sliders and fields follow the colour under m_syncing, so their change messages do not come
    // back as TakeChannel calls; the colour is then applied once.
    m_syncing = true;
    for (int i = 0; i < 3; ++i) {
        const auto value = int(Channel(colour, i));
        m_channelSliders[size_t(i)]->SetProgress(value);
        m_channelFields[size_t(i)]->SetEditText(std::to_wstring(value).c_str());
    }
    m_syncing = false;
    ApplyColour(colour);
}

void LightingPage::TakeChannel(int channel, int value, bool fromField)
{
    m_syncing = true;
    // The other control of the same channel follows first; a slider move rewrites the field, and a
    // field edit moves the slider.
    if (fromField)
        m_channelSliders[size_t(channel)]->SetProgress(value);
    else
        m_channelFields[size_t(channel)]->SetEditText(std::to_wstring(value).c_str());
    m_syncing = false;
    // The colour is rebuilt from all three fields' text, not from the sliders. Fields reading 255,
    // 128, 0 give 0x0080FF.
    std::uint32_t colour = 0;
    for (int i = 0; i < 3; ++i)
        colour |= std::uint32_t(ReadColourField(m_channelFields[size_t(i)]->GetEditText()).value) << (8 * i);
    ApplyColour(colour);
}

void LightingPage::ApplyColour(std::uint32_t colour)
{
    if (!m_editor)
        return;
    // The view is read back after the editor call because the editor decides the full-colour state
    // the box must show.
    m_editor->ApplyColour(colour);
    const LightModeView& v = m_editor->View();
    m_syncing = true;
    m_single->SetColor(colour);
    m_fullColour->SetCheck(v.fullColour ? 1 : 0);
    m_syncing = false;
    // In a custom-colour mode the colour becomes the paint colour for keys; otherwise the preview
    // is rebuilt with it.
    if (v.customColours)
        m_picture->SetCustomColor(colour);
    else
        ShowPreview(v);
}

void LightingPage::SaveCustomColours()
{
    std::vector<std::pair<int, std::uint32_t>> keys;
    // Every key of the picture is saved with its key value and current colour, painted or not.
    // m_editor is used unchecked, since OnControlMessage checks it before this is reached.
    for (const Lumo::KEY_INFO* k : m_picture->GetKeyItems())
        keys.emplace_back(int(k->keyValue), std::uint32_t(k->color));
    m_editor->SaveCustomColours(keys);
}

bool LightingPage::OnControlMessage(UINT id, UINT code, UINT wParam, Lumo::LPARAM lParam)
{
    // The music panel gets the first chance at every message.
    if (m_music->OnControlMessage(id, code))
        return true;
    // Ids outside this page's two ranges belong to other controls, so the message is left for
    // them.
    if (id < kBackground || id > kZoneLast || (id > kDefaultColours + kDefaultColourCount - 1 && id < kZoneFirst))
        return false;
    // This page's messages are taken even without an editor or while syncing, so echoes of the
    // page's own writes end here.
    if (!m_editor || m_syncing)
        return true;
    // A copy, because the editor calls below replace the current view.
    const LightModeView before = m_editor->View();
    const bool click = code == Lumo::MN_CLICK;
    switch (id) {
    case kModeList:
        // wParam is the clicked row, and the row's item data is the mode number.
        if (click && int(wParam) >= 0 && int(wParam) < m_list->GetItemCount())
            if (auto view = m_editor->ChooseLightMode(int(m_list->GetItemData(int(wParam))))) {
                ShowView(*view);
                m_music->OnChosen(*view);
            }
        return true;
    case kPicture:
        // Picture messages matter only in custom-colour modes. A click or a frame selection saves
        // the colours of all keys.
        if (!before.customColours)
            return true;
        if (code == Lumo::MN_FRAMESELECT) { // the framed keys take the paint colour
            m_picture->SetAllSelectColor(before.panelColour.value_or(kRed));
            m_picture->ResetAllItemCheck();
        }
        if (click || code == Lumo::MN_FRAMESELECT)
            SaveCustomColours();
        return true;
    case kBrightness:
    case kSpeed: {
        // Sliders act on a click or a position change and ignore any other code.
        if (!click && code != Lumo::MN_POSCHANGED)
            return true;
        auto* slider = id == kBrightness ? m_brightness : m_speed;
        if (id == kBrightness)
            m_editor->SetBrightness(slider->GetProgress());
        else
            m_editor->SetSpeed(slider->GetProgress());
        ShowPreview(m_editor->View());
        return true;
    }
    case kLeft:
    case kRight:
        if (click) {
            m_editor->SetDirection(id == kLeft ? Direction::Left : Direction::Right);
            ShowPreview(m_editor->View());
        }
        return true;
    case kFullColour:
        if (click) {
            // The box has already toggled when the click arrives. Unticking passes byBox, so the
            // editor makes the colour red; a full ShowView follows because visibility may change.
            const bool ticked = m_fullColour->GetCheck() != 0;
            m_editor->SetFullColour(ticked, !ticked);
            ShowView(m_editor->View());
        }
        return true;
    case kCircle:
        // The palette sends its colour in lParam; the top byte is masked off.
        if (code == Lumo::MN_COLORCHANGED)
            TakeColour(std::uint32_t(lParam) & 0xFFFFFF);
        return true;
    case kSlotList:
        // Any message from the slot list counts, not only a click. Family B returns nothing, so
        // the picture is left as it is.
        if (auto colours = m_editor->SelectCustomSlot(m_slots->GetCurSel())) {
            m_picture->SetLightModeColor(0, 0);
            for (const auto& [key, colour] : *colours)
                m_picture->SetKeyColor(Lumo::DWORD(key), colour);
            m_picture->UpdateControl(1);
        }
        return true;
    default:
        break;
    }
    // Colour sliders, fields, default colours, presets and zone choices are told apart by id range
    // after the switch.
    if (id >= kRedSlider && id < kRedSlider + 3 && (click || code == Lumo::MN_POSCHANGED)) {
        TakeChannel(int(id - kRedSlider), m_channelSliders[id - kRedSlider]->GetProgress(), false);
    } else if (id >= kRedField && id < kRedField + 3 && code == Lumo::MN_TEXTCHANGED) {
        auto* field = m_channelFields[id - kRedField];
        const ColourField read = ReadColourField(field->GetEditText());
        // Text outside 0 to 255 is replaced with the read value under m_syncing, so the rewrite
        // raises no second message.
        if (read.rewrite) {
            m_syncing = true;
            field->SetEditText(std::to_wstring(read.value).c_str());
            m_syncing = false;
        }
        TakeChannel(int(id - kRedField), read.value, true);
    } else if (id >= kDefaultColours && id < kDefaultColours + kDefaultColourCount && click) {
        TakeColour(m_defaults[id - kDefaultColours]->GetColor());
    } else if (click && id >= kPresets1 && id < kSlotList) {
        // The loop finds which group's id range holds the button; a preset id in none of them
        // changes nothing but still redraws the preview.
        const UINT firsts[3] = {kPresets1, kPresets2, kPresets3};
        for (int g = 0; g < 3; ++g)
            if (id >= firsts[g] && id < firsts[g] + kPresetCount)
                m_editor->ChoosePreset(g, int(id - firsts[g]));
        ShowPreview(m_editor->View());
    } else if (click && id > kZoneFirst && (id - kZoneFirst) % kZoneStride != 0) {
        m_editor->ChooseZone(int(id));
        ShowView(m_editor->View());
    }
    return true;
}

} // namespace keystead::lighting
