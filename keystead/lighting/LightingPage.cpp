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

using keystead::devicedesc::DeviceLayout;
using keystead::devicedesc::LayoutKey;

namespace keystead::lighting {

using Lumo::Rect;
using Lumo::UINT;

namespace {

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
constexpr int kZones = 6;
constexpr int kZoneChoices = 7;
constexpr int kSlots = 3;
constexpr Lumo::DWORD kAreaColour = 0x555028;
constexpr int kAreaTransparency = 70;
constexpr Lumo::ARGB kLabelColour = 0xFFB4C0CC;
constexpr int kInitialBrightness = 4;
constexpr int kInitialSpeed = 3;
constexpr int kInitialMaximum = 4;
constexpr int kListRowHeight = 22;

// Preset group 2 starts with black where the others start with full colour.
bool FullColourButton(int group, int index) { return index == 0 && group != 1; }

std::uint32_t Channel(std::uint32_t colour, int channel) { return colour >> (8 * channel) & 0xFF; }

} // namespace

LightingPage::LightingPage(TextSource texts)
    : texts_(std::move(texts)), music_(std::make_unique<MusicPanel>([this](int n) { return Text(n); }))
{
}

LightingPage::~LightingPage()
{
    SetLiveLighting(nullptr);
}

void LightingPage::SetLiveLighting(LiveLighting* live)
{
    if (live_)
        live_->SetPicturePainter(nullptr);
    live_ = live;
    music_->SetLiveLighting(live);
    if (live_)
        live_->SetPicturePainter([this](const std::vector<device::KeyColour>& keys) { PaintKeyColours(keys); });
}

void LightingPage::PaintKeyColours(const std::vector<device::KeyColour>& keys)
{
    // Colours that arrive after the effect changed must not spoil a preview or painted keys.
    if (!picture_ || picture_->GetKeyboardCtrlMode() != PictureMode::Music)
        return;
    for (const device::KeyColour& k : keys)
        picture_->SetKeyColor(Lumo::DWORD(k.keyCode), k.colour);
    picture_->UpdateControl(1);
}

std::wstring LightingPage::Text(int number) const
{
    return texts_ ? texts_(number) : GetLanguageText(number);
}

Lumo::MControl* LightingPage::Control(UINT id) const
{
    return container_ ? container_->GetControl(id) : nullptr;
}

void LightingPage::Create(Lumo::MTabLayout& c, Rect client)
{
    container_ = &c;
    background_ = static_cast<Lumo::CArea*>(c.CreateArea(L"CArea", kBackground, Rect()));
    background_->SetTransparent(0, 0, kAreaColour);
    panel_ = static_cast<Lumo::CArea*>(c.CreateArea(L"CArea", kPanel, Rect()));
    panel_->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    list_ = static_cast<Lumo::DListBox*>(c.CreateControl(L"DListBox", kModeList, Rect()));
    list_->SetImage(L"icon//icon_circle.png", 2);
    list_->SetItemHeight(kListRowHeight); // every mode of a layout fits beneath the picture
    picture_ = static_cast<Lumo::KeyboardCtrl*>(c.CreateControl(L"KeyboardCtrl", kPicture, Rect()));
    picture_->SetRunTimer(1);
    picture_->EnableFrameSelect(1);
    picture_->SetKeyboardCtrlMode(PictureMode::Preview);
    CreateParameterControls(c);
    CreateColourControls(c);
    music_->Create(c);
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
    auto slider = [&](UINT id, int initial) {
        auto* s = static_cast<Lumo::MSlider*>(c.CreateControl(L"MSlider", id, Rect()));
        s->SetImage(L"img_slider_back.png", 2);
        s->SetThumbImage(L"img_thumb.png");
        s->SetMinProgress(1);
        s->SetMaxProgress(kInitialMaximum);
        s->SetProgress(initial);
        return s;
    };
    brightnessLabel_ = label(kBrightnessLabel);
    brightness_ = slider(kBrightness, kInitialBrightness);
    speedLabel_ = label(kSpeedLabel);
    speed_ = slider(kSpeed, kInitialSpeed);
    directionLabel_ = label(kDirectionLabel);
    const wchar_t* arrows[] = {L"btn_direction_left.png", L"btn_direction_right.png", L"btn_direction_top.png",
                               L"btn_direction_bottom.png"};
    for (int i = 0; i < 4; ++i) {
        auto* r = static_cast<Lumo::CRadioButton*>(c.CreateControl(L"CRadioButton", kLeft + UINT(i), Rect(), L""));
        r->SetImage(arrows[i], 8);
        r->SetGroupName(i < 2 ? L"IDC_LIGHT_STC_DIRECTION1" : L"IDC_LIGHT_STC_DIRECTION2");
        r->SetCheck(i % 2 == 0);
        directions_[size_t(i)] = r;
    }
    const UINT labelIds[3] = {kPresetLabel1, kPresetLabel2, kPresetLabel3};
    const UINT firstIds[3] = {kPresets1, kPresets2, kPresets3};
    const wchar_t* groups[3] = {L"IDC_LIGHT_STC_COLORS", L"IDC_LIGHT_STC_COLORSS", L"IDC_LIGHT_STC_COLORSSS"};
    for (int g = 0; g < 3; ++g) {
        presetLabels_[size_t(g)] = label(labelIds[g]);
        for (int i = 0; i < kPresetCount; ++i) {
            auto* b = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", firstIds[g] + UINT(i), Rect()));
            if (FullColourButton(g, i))
                b->SetImage(L"btn_colorful.png", 1);
            else
                b->SetColor(PresetColour(i));
            b->SetGroupName(groups[g]);
            presets_[size_t(g)][size_t(i)] = b;
        }
    }
    slots_ = static_cast<Lumo::MComboBox*>(c.CreateControl(L"MComboBox", kSlotList, Rect()));
    slots_->SetImage(L"img_combobox.png", 4);
    slotButton_ = static_cast<Lumo::MButton*>(c.CreateControl(L"MButton", kSlotButton, Rect(), L""));
    slotButton_->SetImage(L"btn_apply.png", 4);
    for (int z = 0; z < kZones; ++z) {
        const UINT labelId = kZoneFirst + UINT(z * kZoneStride);
        zones_[size_t(z * kZoneStride)] = label(labelId);
        for (int i = 0; i < kZoneChoices; ++i) {
            const UINT id = labelId + 1 + UINT(i);
            auto* b = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", id, Rect()));
            b->SetColor(PresetColour(i + 1));
            b->SetGroupName((L"IDC_LIGHT_CUSTOM_STC_AREA" + std::to_wstring(z + 1)).c_str());
            zones_[id - kZoneFirst] = b;
        }
    }
}

void LightingPage::CreateColourControls(Lumo::MTabLayout& c)
{
    single_ = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", kSingleColour, Rect()));
    single_->SetGroupName(L"IDC_CUSTOMLIGHT_STC_LIGHTCOLOR");
    single_->SetVisibleBorder(true);
    single_->SetColor(kRed);
    fullColour_ = static_cast<Lumo::CCheckButton*>(c.CreateControl(L"CCheckButton", kFullColour, Rect(), L""));
    fullColour_->SetImage(L"btn_checkbox.png", 8);
    fullColourLabel_ = static_cast<Lumo::MText*>(c.CreateControl(L"MText", kFullColourLabel, Rect(), L""));
    fullColourLabel_->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    fullColourLabel_->SetTextColor(kLabelColour);
    colourPanel_ = static_cast<Lumo::CArea*>(c.CreateArea(L"CArea", kColourPanel, Rect()));
    colourPanel_->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    circle_ = static_cast<Lumo::CirclePalette*>(c.CreateControl(L"CirclePalette", kCircle, Rect()));
    circle_->SetImage(L"img_circlepalette.png", 1);
    const wchar_t* names[3] = {L"R", L"G", L"B"};
    for (int i = 0; i < 3; ++i) {
        auto* t = static_cast<Lumo::MText*>(c.CreateControl(L"MText", kRedLabel + UINT(i), Rect(), names[i]));
        t->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
        t->SetTextColor(kLabelColour);
        channelLabels_[size_t(i)] = t;
        auto* s = static_cast<Lumo::MSlider*>(c.CreateControl(L"MSlider", kRedSlider + UINT(i), Rect()));
        s->SetImage(L"img_slider_back.png", 2);
        s->SetThumbImage(L"img_thumb.png");
        s->SetMinProgress(0);
        s->SetMaxProgress(255);
        channelSliders_[size_t(i)] = s;
        auto* e = static_cast<Lumo::MEdit*>(c.CreateControl(L"MEdit", kRedField + UINT(i), Rect(), L"0"));
        e->SetImage(L"img_edit.png", 4);
        e->SetLimitText(4);
        channelFields_[size_t(i)] = e;
    }
    const std::uint32_t defaults[kDefaultColourCount] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                         0xFF00FF, 0xFFFF00, 0xFFFFFF, 0x000000};
    for (int i = 0; i < kDefaultColourCount; ++i) {
        auto* b = static_cast<Lumo::CColorButton*>(c.CreateControl(L"CColorButton", kDefaultColours + UINT(i), Rect()));
        b->SetColor(defaults[i]);
        b->SetGroupName(L"IDC_LIGHT_STC_DEFAULTCOLOR");
        defaults_[size_t(i)] = b;
    }
}

void LightingPage::Layout(Rect client)
{
    if (!container_)
        return;
    const int left = 80, right = client.right - 1, bottom = client.bottom - 1;
    background_->SetRect(Rect(left, 50, right, bottom));
    // The picture on top, centred; the list and the parameters beneath it.
    const int pictureWidth = layout_ && layout_->width > 0 ? layout_->width : 1100;
    const int pictureHeight = layout_ && layout_->height > 0 ? layout_->height : 380;
    const int px = left + std::max(0, (right - left - pictureWidth) / 2);
    picture_->SetRect(Rect(px, 56, px + pictureWidth, 56 + pictureHeight));
    const int top = 56 + pictureHeight + 8;
    list_->SetRect(Rect(left + 10, top, left + 220, bottom - 8));
    panel_->SetRect(Rect(left + 230, top, right - 8, bottom - 8));

    // Column 1: brightness, speed, direction.
    const int c1 = left + 246;
    brightnessLabel_->SetRect(Rect(c1, top + 6, c1 + 200, top + 28));
    brightness_->SetRect(Rect(c1, top + 28, c1 + 220, top + 58));
    speedLabel_->SetRect(Rect(c1, top + 62, c1 + 200, top + 84));
    speed_->SetRect(Rect(c1, top + 84, c1 + 220, top + 114));
    directionLabel_->SetRect(Rect(c1, top + 118, c1 + 200, top + 140));
    for (int i = 0; i < 4; ++i) {
        const int x = c1 + (i % 2) * 40;
        directions_[size_t(i)]->SetRect(Rect(x, top + 144, x + 28, top + 172));
    }
    music_->Layout(c1, top);
    // Column 2: preset groups (one shows at a time), slot list, single colour, colour grid.
    const int c2 = left + 500;
    for (int g = 0; g < 3; ++g) {
        presetLabels_[size_t(g)]->SetRect(Rect(c2, top + 6, c2 + 280, top + 28));
        for (int i = 0; i < kPresetCount; ++i) {
            const int x = c2 + i * 34;
            presets_[size_t(g)][size_t(i)]->SetRect(Rect(x, top + 32, x + 28, top + 60));
        }
    }
    slots_->SetRect(Rect(c2, top + 70, c2 + 160, top + 104));
    slotButton_->SetRect(Rect(c2 + 168, top + 70, c2 + 248, top + 104));
    single_->SetRect(Rect(c2, top + 118, c2 + 28, top + 146));
    fullColour_->SetRect(Rect(c2 + 40, top + 118, c2 + 150, top + 146));
    fullColourLabel_->SetRect(Rect(c2 + 40, top + 148, c2 + 300, top + 170));
    for (int z = 0; z < kZones; ++z) {
        const int y = top + 6 + z * 38;
        zones_[size_t(z * kZoneStride)]->SetRect(Rect(c2, y, c2 + 80, y + 28));
        for (int i = 0; i < kZoneChoices; ++i) {
            const int x = c2 + 84 + i * 34;
            zones_[size_t(z * kZoneStride + 1 + i)]->SetRect(Rect(x, y, x + 28, y + 28));
        }
    }
    // Column 3: the colour panel.
    const int c3 = right - 450;
    colourPanel_->SetRect(Rect(c3, top + 4, right - 14, bottom - 14));
    circle_->SetRect(Rect(c3 + 10, top + 12, c3 + 150, top + 152));
    for (int i = 0; i < 3; ++i) {
        const int y = top + 18 + i * 44;
        channelLabels_[size_t(i)]->SetRect(Rect(c3 + 166, y, c3 + 184, y + 30));
        channelSliders_[size_t(i)]->SetRect(Rect(c3 + 186, y, c3 + 346, y + 30));
        channelFields_[size_t(i)]->SetRect(Rect(c3 + 354, y, c3 + 420, y + 30));
    }
    for (int i = 0; i < kDefaultColourCount; ++i) {
        const int x = c3 + 12 + i * 34;
        defaults_[size_t(i)]->SetRect(Rect(x, top + 164, x + 28, top + 192));
    }
}

void LightingPage::ApplyLanguage()
{
    if (!container_)
        return;
    brightnessLabel_->SetTitle(Text(kBrightnessText).c_str());
    speedLabel_->SetTitle(Text(kSpeedText).c_str());
    directionLabel_->SetTitle(Text(kDirectionText).c_str());
    for (auto* l : presetLabels_)
        l->SetTitle(Text(kColourText).c_str());
    slotButton_->SetTitle(Text(kApplyText).c_str());
    fullColour_->SetTitle(Text(kFullColourText).c_str());
    fullColourLabel_->SetTitle(Text(kCycleText).c_str());
    for (int z = 0; z < kZones; ++z)
        static_cast<Lumo::MText*>(zones_[size_t(z * kZoneStride)])->SetTitle(Text(kFirstZoneText + z).c_str());
    const int slot = slots_->GetCurSel();
    slots_->DelAllItems();
    for (int i = 1; i <= kSlots; ++i)
        slots_->AddItem((Text(kSlotText) + L" " + std::to_wstring(i)).c_str(), long(i));
    slots_->SetCurSel(std::max(0, slot));
    for (int i = 0; i < int(items_.size()) && i < list_->GetItemCount(); ++i)
        list_->ModifyItemString(i, Text(items_[size_t(i)].nameText).c_str());
    music_->ApplyLanguage();
}

void LightingPage::OnSelected()
{
    if (editor_ && editor_->View().mode != 0)
        ShowPreview(editor_->View());
}

void LightingPage::Attach(LightModeEditor* editor, const DeviceLayout* layout)
{
    editor_ = editor;
    layout_ = layout;
    if (!container_)
        return;
    if (layout_) {
        brightness_->SetMaxProgress(layout_->brightnessMax);
        speed_->SetMaxProgress(layout_->speedMax);
    }
    FillPicture();
}

void LightingPage::FillPicture()
{
    if (!picture_ || !layout_)
        return;
    picture_->ClearItem();
    picture_->SetKeyboardImage(L"keyboard/" + layout_->image);
    for (const LayoutKey& k : layout_->keys)
        picture_->AddKeyItem(k.name.c_str(), k.desc.c_str(), Lumo::DWORD(k.code),
                             Rect(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom), k.icon);
    picture_->SetWidthAndHeight(layout_->width, layout_->height);
}

void LightingPage::Reload() { LoadLightModes(); }

void LightingPage::LoadLightModes()
{
    if (!editor_ || !layout_ || !container_)
        return;
    music_->Load(editor_->Store(), *layout_, Text(kMusicLayerText));
    items_ = editor_->LoadLightModes(*layout_);
    list_->DeleteAllItems();
    for (const LightModeItem& item : items_)
        list_->AddString(Text(item.nameText).c_str(), long(item.mode), 0);
    const int active = editor_->View().mode;
    list_->SetCurSel(list_->FindItemData(long(active)));
    if (active != 0)
        ShowView(editor_->View());
}

void LightingPage::ShowView(const LightModeView& v)
{
    syncing_ = true;
    if (v.mode != 0)
        list_->SetCurSel(list_->FindItemData(long(v.mode)));
    brightnessLabel_->SetVisible(v.brightness.has_value());
    brightness_->SetVisible(v.brightness.has_value());
    brightness_->SetProgress(v.brightness.value_or(0));
    speedLabel_->SetVisible(v.speed.has_value());
    speed_->SetVisible(v.speed.has_value());
    speed_->SetProgress(v.speed.value_or(0));
    const bool leftRight = v.directions == DirectionButtons::LeftRight;
    const bool upDown = v.directions == DirectionButtons::UpDown;
    directionLabel_->SetVisible(leftRight || upDown);
    const bool shown[4] = {leftRight, leftRight, upDown, upDown};
    const Direction ways[4] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};
    for (int i = 0; i < 4; ++i) {
        directions_[size_t(i)]->SetVisible(shown[i]);
        if (shown[i] && v.checkedDirection == ways[i])
            directions_[size_t(i)]->SetCheck(1);
    }
    for (int g = 0; g < 3; ++g) {
        const auto& checked = v.presets[size_t(g)];
        presetLabels_[size_t(g)]->SetVisible(checked.has_value());
        for (int i = 0; i < kPresetCount; ++i) {
            presets_[size_t(g)][size_t(i)]->SetVisible(checked.has_value());
            presets_[size_t(g)][size_t(i)]->SetControlCheck(checked == i);
        }
    }
    slots_->SetVisible(v.customColours);
    slotButton_->SetVisible(v.customColours);
    for (int z = 0; z < kZones; ++z) {
        zones_[size_t(z * kZoneStride)]->SetVisible(v.zones.has_value());
        for (int i = 0; i < kZoneChoices; ++i) {
            auto* b = static_cast<Lumo::CColorButton*>(zones_[size_t(z * kZoneStride + 1 + i)]);
            b->SetVisible(v.zones.has_value());
            b->SetControlCheck(v.zones && int((*v.zones)[size_t(z)] - kZoneFirst) == z * kZoneStride + 1 + i);
        }
    }
    ShowColours(v);
    music_->Show(v);
    syncing_ = false;
    ShowPreview(v);
    container_->UpdateControl(1);
}

void LightingPage::ShowColours(const LightModeView& v)
{
    single_->SetVisible(v.singleColour.has_value());
    fullColour_->SetVisible(v.singleColour.has_value());
    fullColourLabel_->SetVisible(v.singleColour.has_value());
    if (v.singleColour) {
        single_->SetColor(*v.singleColour);
        fullColour_->SetCheck(v.fullColour ? 1 : 0);
    }
    const bool panel = v.panelColour.has_value();
    colourPanel_->SetVisible(panel);
    circle_->SetVisible(panel);
    for (int i = 0; i < 3; ++i) {
        channelLabels_[size_t(i)]->SetVisible(panel);
        channelSliders_[size_t(i)]->SetVisible(panel);
        channelFields_[size_t(i)]->SetVisible(panel);
        if (panel) {
            const auto value = int(Channel(*v.panelColour, i));
            channelSliders_[size_t(i)]->SetProgress(value);
            channelFields_[size_t(i)]->SetEditText(std::to_wstring(value).c_str());
        }
    }
    for (auto* b : defaults_)
        b->SetVisible(panel);
}

void LightingPage::ShowPreview(const LightModeView& v)
{
    picture_->SetKeyboardCtrlMode(v.pictureMode);
    if (v.pictureMode == PictureMode::Paint) {
        picture_->SetLightModeData(nullptr, 0);
        PaintStoredColours(0);
        picture_->SetCustomColor(v.panelColour.value_or(kRed));
        return;
    }
    if (v.pictureMode != PictureMode::Preview || !editor_ || !layout_) {
        picture_->SetLightModeData(nullptr, 0);
        return;
    }
    const auto settings = editor_->Preview(layout_->brightnessMax, layout_->speedMax);
    if (!settings)
        return;
    std::vector<PreviewKey> keys;
    for (const Lumo::KEY_INFO* k : picture_->GetKeyItems())
        keys.push_back({k->rect.left, k->rect.top, k->rect.right, k->rect.bottom, k->color});
    // The frames in colour: the picture outlines every key as the keyboard will light it.
    const PreviewFrames frames = LightPreview::Generate(*settings, keys);
    picture_->SetLightModeColors(frames.colours.data(), int(frames.colours.size()));
    picture_->SetLightSpeed(v.speed.value_or(settings->speed));
}

void LightingPage::PaintStoredColours(int slot)
{
    if (!editor_)
        return;
    for (const auto& [code, colour] : editor_->StoredColours(slot))
        picture_->SetKeyColor(Lumo::DWORD(code), colour);
    picture_->UpdateControl(1);
}

void LightingPage::TakeColour(std::uint32_t colour)
{
    syncing_ = true;
    for (int i = 0; i < 3; ++i) {
        const auto value = int(Channel(colour, i));
        channelSliders_[size_t(i)]->SetProgress(value);
        channelFields_[size_t(i)]->SetEditText(std::to_wstring(value).c_str());
    }
    syncing_ = false;
    ApplyColour(colour);
}

void LightingPage::TakeChannel(int channel, int value, bool fromField)
{
    syncing_ = true;
    if (fromField)
        channelSliders_[size_t(channel)]->SetProgress(value);
    else
        channelFields_[size_t(channel)]->SetEditText(std::to_wstring(value).c_str());
    syncing_ = false;
    std::uint32_t colour = 0;
    for (int i = 0; i < 3; ++i)
        colour |= std::uint32_t(ReadColourField(channelFields_[size_t(i)]->GetEditText()).value) << (8 * i);
    ApplyColour(colour);
}

void LightingPage::ApplyColour(std::uint32_t colour)
{
    if (!editor_)
        return;
    editor_->ApplyColour(colour);
    const LightModeView& v = editor_->View();
    syncing_ = true;
    single_->SetColor(colour);
    fullColour_->SetCheck(v.fullColour ? 1 : 0);
    syncing_ = false;
    if (v.customColours)
        picture_->SetCustomColor(colour);
    else
        ShowPreview(v);
}

void LightingPage::SaveCustomColours()
{
    std::vector<std::pair<int, std::uint32_t>> keys;
    for (const Lumo::KEY_INFO* k : picture_->GetKeyItems())
        keys.emplace_back(int(k->keyValue), std::uint32_t(k->color));
    editor_->SaveCustomColours(keys);
}

bool LightingPage::OnControlMessage(UINT id, UINT code, UINT wParam, Lumo::LPARAM lParam)
{
    if (music_->OnControlMessage(id, code))
        return true;
    if (id < kBackground || id > kZoneLast || (id > kDefaultColours + kDefaultColourCount - 1 && id < kZoneFirst))
        return false;
    if (!editor_ || syncing_)
        return true;
    const LightModeView before = editor_->View();
    const bool click = code == Lumo::MN_CLICK;
    switch (id) {
    case kModeList:
        if (click && int(wParam) >= 0 && int(wParam) < list_->GetItemCount())
            if (auto view = editor_->ChooseLightMode(int(list_->GetItemData(int(wParam))))) {
                ShowView(*view);
                music_->OnChosen(*view);
            }
        return true;
    case kPicture:
        if (!before.customColours)
            return true;
        if (code == Lumo::MN_FRAMESELECT) { // the framed keys take the paint colour
            picture_->SetAllSelectColor(before.panelColour.value_or(kRed));
            picture_->ResetAllItemCheck();
        }
        if (click || code == Lumo::MN_FRAMESELECT)
            SaveCustomColours();
        return true;
    case kBrightness:
    case kSpeed: {
        if (!click && code != Lumo::MN_POSCHANGED)
            return true;
        auto* slider = id == kBrightness ? brightness_ : speed_;
        if (id == kBrightness)
            editor_->SetBrightness(slider->GetProgress());
        else
            editor_->SetSpeed(slider->GetProgress());
        ShowPreview(editor_->View());
        return true;
    }
    case kLeft:
    case kRight:
        if (click) {
            editor_->SetDirection(id == kLeft ? Direction::Left : Direction::Right);
            ShowPreview(editor_->View());
        }
        return true;
    case kFullColour:
        if (click) {
            const bool ticked = fullColour_->GetCheck() != 0;
            editor_->SetFullColour(ticked, !ticked);
            ShowView(editor_->View());
        }
        return true;
    case kCircle:
        if (code == Lumo::MN_COLORCHANGED)
            TakeColour(std::uint32_t(lParam) & 0xFFFFFF);
        return true;
    case kSlotList:
        if (auto colours = editor_->SelectCustomSlot(slots_->GetCurSel())) {
            picture_->SetLightModeColor(0, 0);
            for (const auto& [key, colour] : *colours)
                picture_->SetKeyColor(Lumo::DWORD(key), colour);
            picture_->UpdateControl(1);
        }
        return true;
    default:
        break;
    }
    if (id >= kRedSlider && id < kRedSlider + 3 && (click || code == Lumo::MN_POSCHANGED)) {
        TakeChannel(int(id - kRedSlider), channelSliders_[id - kRedSlider]->GetProgress(), false);
    } else if (id >= kRedField && id < kRedField + 3 && code == Lumo::MN_TEXTCHANGED) {
        auto* field = channelFields_[id - kRedField];
        const ColourField read = ReadColourField(field->GetEditText());
        if (read.rewrite) {
            syncing_ = true;
            field->SetEditText(std::to_wstring(read.value).c_str());
            syncing_ = false;
        }
        TakeChannel(int(id - kRedField), read.value, true);
    } else if (id >= kDefaultColours && id < kDefaultColours + kDefaultColourCount && click) {
        TakeColour(defaults_[id - kDefaultColours]->GetColor());
    } else if (click && id >= kPresets1 && id < kSlotList) {
        const UINT firsts[3] = {kPresets1, kPresets2, kPresets3};
        for (int g = 0; g < 3; ++g)
            if (id >= firsts[g] && id < firsts[g] + kPresetCount)
                editor_->ChoosePreset(g, int(id - firsts[g]));
        ShowPreview(editor_->View());
    } else if (click && id > kZoneFirst && (id - kZoneFirst) % kZoneStride != 0) {
        editor_->ChooseZone(int(id));
        ShowView(editor_->View());
    }
    return true;
}

} // namespace keystead::lighting
