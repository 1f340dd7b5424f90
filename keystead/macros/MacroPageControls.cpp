/*
 * Builds the macro page's controls inside a tab layout, keeps pointers to the ones the page acts
 * on, places them at fixed coordinates and titles them from the language texts. Create must run
 * first: it stores the container that PlaceAt and ApplyTexts use, makes three tinted areas, then
 * the list, event and settings groups, and returns false at the first group that fails. While they
 * are made, controls are sorted into `editing` or `making`, so the page can enable each group with
 * one loop. Place and ApplyTexts do nothing until the two combo boxes exist.
 */
#include "macros/MacroPageControls.h"

#include "base/Language.h"
#include "lumo/CArea.h"
#include "lumo/CCheckButton.h"
#include "lumo/CRecordList.h"
#include "lumo/DListBox.h"
#include "lumo/MButton.h"
#include "lumo/MComboBox.h"
#include "lumo/MEdit.h"
#include "lumo/MPanel.h"
#include "lumo/MText.h"

#include <algorithm>

using keystead::base::GetLanguageText;

namespace keystead::macros {

using Lumo::Rect;
using Lumo::UINT;

namespace {

// Passed, with the transparency below, to each of the three areas made in Create.
constexpr Lumo::DWORD kAreaColour = 0x555028;
constexpr int kAreaTransparency = 70;
// The three mouse items take three consecutive language texts from here, and carry the item data
// 1, 2 and 3.
constexpr int kFirstMouseText = 307;
constexpr int kKeyDownText = 338; // the event list's action column
constexpr int kKeyUpText = 339;

// Titles (control id, language text) read again on a language change.
constexpr std::pair<UINT, int> kTitles[] = {
    {MacroPageIds::kListTitle, 300}, {MacroPageIds::kInsertTitle, 301}, {MacroPageIds::kInsertKey, 304},
    {MacroPageIds::kInsertMouse, 305}, {MacroPageIds::kInsertDelay, 306}, {MacroPageIds::kInsert, 310},
    {MacroPageIds::kAddMacro, 311}, {MacroPageIds::kDeleteMacro, 312}, {MacroPageIds::kCopyMacro, 31},
    {MacroPageIds::kImportMacro, 26}, {MacroPageIds::kExportMacro, 27}, {MacroPageIds::kRenameMacro, 33},
    {MacroPageIds::kPlayTimesTitle, 316}, {MacroPageIds::kRecordedDelays, 317}, {MacroPageIds::kNoDelays, 318},
    {MacroPageIds::kFixedDelay, 319}, {MacroPageIds::kFixedDelayUnit, 320}, {MacroPageIds::kStartRecording, 321},
    {MacroPageIds::kStopRecording, 322}, {MacroPageIds::kEventsTitle, 323}, {MacroPageIds::kKeyColumn, 335},
    {MacroPageIds::kActionColumn, 336}, {MacroPageIds::kDelayColumn, 337}, {MacroPageIds::kSaveEvents, 329},
};
// Tooltips of the four image buttons over the event list; the delete button shares text 312 with
// the delete-macro button's title.
constexpr std::pair<UINT, int> kTooltips[] = {
    {MacroPageIds::kEditDelay, 325}, {MacroPageIds::kMoveUp, 326}, {MacroPageIds::kMoveDown, 327},
    {MacroPageIds::kDeleteEvent, 312},
};

// Controls are made with an empty rect and sized later by Place. Returns null when the container
// makes nothing or makes a control that is not a T, so callers need only one null check.
template <typename T>
T* Make(Lumo::MTabLayout& c, const wchar_t* className, UINT id, const wchar_t* title = L"", int visible = 1)
{
    return dynamic_cast<T*>(c.CreateControl(className, id, Rect(), title, visible));
}

// Only reports success: the text's pointer is not kept, because titles are later reached by id
// through the container.
bool MakeText(Lumo::MTabLayout& c, UINT id, int horizontal = Lumo::DT_LEFT)
{
    auto* text = Make<Lumo::MText>(c, L"MText", id);
    if (text)
        text->SetAlignment(horizontal, Lumo::DT_VCENTER);
    return text != nullptr;
}

// `visible` = 0 makes the button hidden; only the stop button uses it.
Lumo::MButton* MakeButton(Lumo::MTabLayout& c, UINT id, int visible = 1)
{
    auto* button = Make<Lumo::MButton>(c, L"MButton", id, L"", visible);
    if (button)
        button->SetImage(L"btn_apply.png", 4);
    return button;
}

Lumo::MComboBox* MakeCombo(Lumo::MTabLayout& c, UINT id)
{
    auto* combo = Make<Lumo::MComboBox>(c, L"MComboBox", id);
    if (combo)
        combo->SetImage(L"img_combobox.png", 4);
    return combo;
}

// The digit limit bounds the value. For example, the five-digit delay fields take at most 99999,
// and the three-digit play count takes at most 999.
Lumo::MEdit* MakeNumberField(Lumo::MTabLayout& c, UINT id, const wchar_t* initial, int digits)
{
    auto* field = Make<Lumo::MEdit>(c, L"MEdit", id, initial);
    if (field) {
        field->SetNumberOnly(1);
        field->SetLimitText(digits);
    }
    return field;
}

} // namespace

bool MacroPageControls::Create(Lumo::MTabLayout& c)
{
    container = &c;
    // The three areas are made before any other control, and a failed area ends Create before any
    // list control exists.
    for (UINT id : {kSettingsPanel, kEventsPanel, kBackground}) {
        auto* area = dynamic_cast<Lumo::CArea*>(c.CreateArea(L"CArea", id, Rect()));
        if (!area)
            return false;
        area->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    }
    // Short-circuit order: if one group fails, the later groups are never made.
    return CreateList() && CreateEvents() && CreateSettings();
}

bool MacroPageControls::CreateList()
{
    macros = Make<Lumo::DListBox>(*container, L"DListBox", kMacroList);
    // Both are created before either is checked, so a failed title can leave a list in the
    // container.
    if (!MakeText(*container, kListTitle) || !macros)
        return false;
    macros->SetEditImage(L"img_edit.png", 4);
    macros->SetImage(L"icon//icon_circle.png", 2);
    macros->EnableShowEdit(1);
    // Six buttons with the ids 217 to 222. Add and import go into `making`, so an empty list can
    // still get a macro; the other four need a selected macro and go into `editing`.
    for (UINT id = kAddMacro; id <= kRenameMacro; ++id) {
        Lumo::MButton* button = MakeButton(*container, id);
        if (!button)
            return false;
        (id == kAddMacro || id == kImportMacro ? making : editing).push_back(button);
    }
    editing.push_back(macros);
    return true;
}

bool MacroPageControls::CreateEvents()
{
    if (!MakeText(*container, kEventsTitle))
        return false;
    // Indexed by `id - kEditDelay`, so the order must follow the ids. For example, kMoveDown (236)
    // takes index 2, btn_record_down.png.
    const wchar_t* images[] = {L"btn_record_time.png", L"btn_record_up.png", L"btn_record_down.png", L"btn_record_del.png"};
    for (UINT id = kEditDelay; id <= kDeleteEvent; ++id) {
        // Made under the class name CImageButton but used through MButton.
        auto* button = Make<Lumo::MButton>(*container, L"CImageButton", id);
        if (!button)
            return false;
        button->SetImage(images[id - kEditDelay], 4);
        editing.push_back(button);
    }
    for (UINT id = kKeyColumn; id <= kDelayColumn; ++id)
        if (!MakeText(*container, id, Lumo::DT_CENTER)) // over the list's centred values
            return false;
    events = Make<Lumo::CRecordList>(*container, L"CRecordList", kEventList);
    Lumo::MButton* save = MakeButton(*container, kSaveEvents);
    if (!events || !save)
        return false;
    editing.push_back(events);
    editing.push_back(save);
    return true;
}

bool MacroPageControls::CreateSettings()
{
    // Each radio joins `editing` as it is made. Each set of three shares a group name: the insert
    // radios use one, the delay radios another.
    auto radio = [this](UINT id, const wchar_t* group) {
        auto* button = Make<Lumo::CRadioButton>(*container, L"CRadioButton", id);
        if (button) {
            button->SetImage(L"btn_radiobox.png", 8);
            button->SetGroupName(group);
            editing.push_back(button);
        }
        return button;
    };
    position = MakeCombo(*container, kInsertPosition);
    for (int i = 0; i < 3; ++i)
        insertRadios[i] = radio(kInsertKey + UINT(i), L"MACRO_EVENT");
    // Its text is the key caught while it has the focus: typed characters never reach it.
    keyField = Make<Lumo::MEdit>(*container, L"MEdit", kKeyField);
    delayField = MakeNumberField(*container, kDelayField, L"", 5);
    mouse = MakeCombo(*container, kMouseList);
    Lumo::MButton* insert = MakeButton(*container, kInsert);
    playTimes = MakeNumberField(*container, kPlayTimes, L"1", 3);
    for (int i = 0; i < 3; ++i)
        delayRadios[i] = radio(kRecordedDelays + UINT(i), L"DELAY_TIME");
    fixedDelay = MakeNumberField(*container, kFixedDelayField, L"10", 5);
    start = MakeButton(*container, kStartRecording);
    // Start and stop share one rect in Place, so stop is made hidden.
    stop = MakeButton(*container, kStopRecording, 0);
    // Every control is made before anything is checked. A failure returns false but leaves the
    // controls already made in the container.
    const bool texts = MakeText(*container, kInsertTitle) && MakeText(*container, kPlayTimesTitle) &&
                       MakeText(*container, kFixedDelayUnit);
    const bool radios = std::none_of(std::begin(insertRadios), std::end(insertRadios), [](auto* r) { return !r; }) &&
                        std::none_of(std::begin(delayRadios), std::end(delayRadios), [](auto* r) { return !r; });
    if (!texts || !radios || !position || !keyField || !delayField || !mouse || !insert || !playTimes || !fixedDelay ||
        !start || !stop)
        return false;
    // Stop is left out of `editing`, so disabling that group while recording does not disable the
    // stop button.
    for (Lumo::MControl* control : std::initializer_list<Lumo::MControl*>{
             position, keyField, delayField, mouse, insert, playTimes, fixedDelay, start})
        editing.push_back(control);
    return true;
}

void MacroPageControls::PlaceAt(UINT id, int left, int top, int right, int bottom)
{
    // Does nothing before Create, or for an id the container does not hold.
    if (Lumo::MControl* control = container ? container->GetControl(id) : nullptr)
        control->SetRect(Rect(left, top, right, bottom));
}

void MacroPageControls::Place()
{
    if (!position || !mouse)
        return;
    PlaceAt(kBackground, 100, 110, 380, 700);
    PlaceAt(kListTitle, 115, 115, 370, 145);
    PlaceAt(kMacroList, 110, 150, 370, 580);
    // Three buttons per row, two rows. For example, kExportMacro has i = 4, so x = 112 + 1·88 =
    // 200 and y = 600 + 1·46 = 646, giving the rect 200,646 to 282,682.
    for (UINT id = kAddMacro; id <= kRenameMacro; ++id) {
        const int i = int(id - kAddMacro);
        const int x = 112 + (i % 3) * 88, y = 600 + (i / 3) * 46;
        PlaceAt(id, x, y, x + 82, y + 36);
    }
    PlaceAt(kEventsPanel, 400, 110, 900, 700);
    PlaceAt(kEventsTitle, 415, 115, 700, 145);
    for (UINT id = kEditDelay; id <= kDeleteEvent; ++id) {
        // A 38-pixel step. For example, kDeleteEvent (i = 3) spans x 854 to 884.
        const int x = 740 + int(id - kEditDelay) * 38;
        PlaceAt(id, x, 115, x + 30, 145);
    }
    PlaceAt(kKeyColumn, 410, 155, 560, 180);
    PlaceAt(kActionColumn, 570, 155, 710, 180);
    PlaceAt(kDelayColumn, 700, 155, 840, 180);
    PlaceAt(kEventList, 410, 185, 890, 640);
    PlaceAt(kSaveEvents, 770, 652, 890, 690);
    PlaceAt(kSettingsPanel, 920, 110, 1260, 700);
    PlaceAt(kInsertTitle, 935, 115, 1240, 145);
    PlaceAt(kInsertPosition, 935, 150, 1240, 185);
    for (UINT id = kInsertKey; id <= kInsertDelay; ++id) {
        // A 102-pixel step. For example, kInsertDelay (i = 2) spans x 1139 to 1239.
        const int x = 935 + int(id - kInsertKey) * 102;
        PlaceAt(id, x, 195, x + 100, 225);
    }
    // The key field, the delay field and the mouse list all take the same rect beside the Insert
    // button.
    for (UINT id : {kKeyField, kDelayField, kMouseList})
        PlaceAt(id, 935, 235, 1140, 270);
    PlaceAt(kInsert, 1150, 235, 1240, 270);
    PlaceAt(kPlayTimesTitle, 935, 320, 1120, 350);
    PlaceAt(kPlayTimes, 1130, 318, 1240, 352);
    for (UINT id = kRecordedDelays; id <= kFixedDelay; ++id) {
        // A 40-pixel step. kFixedDelay (i = 2) lands at y 445 to 475, just above the fixed-delay
        // field at 485.
        const int y = 365 + int(id - kRecordedDelays) * 40;
        PlaceAt(id, 935, y, 1240, y + 30);
    }
    PlaceAt(kFixedDelayField, 965, 485, 1120, 519);
    PlaceAt(kFixedDelayUnit, 1130, 485, 1240, 519);
    PlaceAt(kStartRecording, 965, 560, 1215, 600);
    PlaceAt(kStopRecording, 965, 560, 1215, 600);
}

void MacroPageControls::ApplyTexts()
{
    if (!position || !mouse)
        return;
    // Only controls that are MControlFont get a title; any control found gets its tooltip.
    for (const auto& [id, text] : kTitles)
        if (auto* control = dynamic_cast<Lumo::MControlFont*>(container->GetControl(id)))
            control->SetTitle(GetLanguageText(text).c_str());
    for (const auto& [id, text] : kTooltips)
        if (auto* control = container->GetControl(id))
            control->SetTooltip(GetLanguageText(text).c_str());
    // Refilling clears the selection, so the index is saved first. If nothing was selected
    // (negative), the first item is chosen. For example, a selection of 1 survives a language
    // change as 1.
    const int place = std::max(position->GetCurSel(), 0);
    position->DelAllItems();
    position->AddItem(GetLanguageText(302).c_str());
    position->AddItem(GetLanguageText(303).c_str());
    position->SetCurSel(place);
    const int button = std::max(mouse->GetCurSel(), 0);
    mouse->DelAllItems();
    for (int i = 0; i < 3; ++i)
        mouse->AddItem(GetLanguageText(kFirstMouseText + i).c_str(), long(i + 1));
    mouse->SetCurSel(button);
    // A language file without the two action texts keeps the list's own.
    const std::wstring down = GetLanguageText(kKeyDownText), up = GetLanguageText(kKeyUpText);
    if (events && !down.empty() && !up.empty())
        events->SetActionTexts(down, up);
}

} // namespace keystead::macros
