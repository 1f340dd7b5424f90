#include "macros/MacroPage.h"

#include "keycodes/KeyFunctionNames.h"
#include "keys/PagePrompts.h"
#include "lumo/CArea.h"
#include "lumo/CCheckButton.h"
#include "lumo/CRecordList.h"
#include "lumo/DListBox.h"
#include "lumo/MButton.h"
#include "lumo/MComboBox.h"
#include "lumo/MEdit.h"
#include "lumo/MPanel.h"
#include "lumo/MText.h"
#include "lumo/MenuWnd.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"
#include "lumo/PaintManager.h"
#include "lumo/PlatformWindow.h"
#include "lumo/Notifications.h"
#include "macros/MacroModel.h"
#include "platform/desktop/FileDialog.h"
#include "platform/text/TextCodec.h"
#include "profiles/ExchangeFiles.h"
#include "profiles/ExchangeImport.h"
#include "base/ProfileNames.h"
#include "base/Language.h"
#include "store/DataStore.h"

#include <algorithm>
#include <cwchar>

namespace keystead::macros {

using Lumo::Rect;
using Lumo::UINT;

namespace {

constexpr Lumo::DWORD kAreaColour = 0x555028;
constexpr int kAreaTransparency = 70;
constexpr int kBlockedNameText = 621;
constexpr int kEmptyNameText = 330;
constexpr int kDefaultFixedDelay = 10;
constexpr int kAtTheEnd = 1; // second item of the insert-position list
constexpr int kExportCaption = 539;
constexpr int kNothingToExportText = 540;

std::wstring Text(int number) { return GetLanguageText(number); }

int ReadNumber(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

// Button texts (control id, language text) re-read on a language change.
constexpr std::pair<UINT, int> kTitles[] = {
    {MacroPage::kListTitle, 300}, {MacroPage::kInsertTitle, 301}, {MacroPage::kInsertKey, 304},
    {MacroPage::kInsertMouse, 305}, {MacroPage::kInsertDelay, 306}, {MacroPage::kInsert, 310},
    {MacroPage::kAddMacro, 311}, {MacroPage::kDeleteMacro, 312}, {MacroPage::kCopyMacro, 31},
    {MacroPage::kImportMacro, 26}, {MacroPage::kExportMacro, 27}, {MacroPage::kRenameMacro, 33},
    {MacroPage::kPlayTimesTitle, 316}, {MacroPage::kRecordedDelays, 317}, {MacroPage::kNoDelays, 318},
    {MacroPage::kFixedDelay, 319}, {MacroPage::kFixedDelayUnit, 320}, {MacroPage::kStartRecording, 321},
    {MacroPage::kStopRecording, 322}, {MacroPage::kEventsTitle, 323}, {MacroPage::kKeyColumn, 335},
    {MacroPage::kActionColumn, 336}, {MacroPage::kDelayColumn, 337}, {MacroPage::kSaveEvents, 329},
};
constexpr std::pair<UINT, int> kTooltips[] = {
    {MacroPage::kEditDelay, 325}, {MacroPage::kMoveUp, 326}, {MacroPage::kMoveDown, 327}, {MacroPage::kDeleteEvent, 312},
};

} // namespace

MacroPage::MacroPage(DataStore& store, MacroPageHost& host, keys::PagePrompts& prompts, MillisecondClock clock)
    : store_(store), host_(host), prompts_(prompts), recorder_(*this, std::move(clock)),
      files_(platform::MakeDesktopFileDialog())
{
    recorder_.LoadIgnoredKeys();
}

MacroPage::~MacroPage() = default;

void MacroPage::Create(Lumo::MTabLayout& container, Rect client)
{
    container_ = &container;
    for (UINT id : {kSettingsPanel, kEventsPanel, kBackground})
        static_cast<Lumo::CArea*>(container.CreateArea(L"CArea", id, Rect()))
            ->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    CreateListControls(container);
    CreateEventControls(container);
    CreateSettingsControls(container);
    ApplyLanguage();
    Layout(client);
    Reload();
}

void MacroPage::CreateListControls(Lumo::MTabLayout& c)
{
    static_cast<Lumo::MText*>(c.CreateControl(L"MText", kListTitle, Rect(), L""))->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    macros_ = static_cast<Lumo::DListBox*>(c.CreateControl(L"DListBox", kMacroList, Rect()));
    macros_->SetEditImage(L"img_edit.png", 4);
    macros_->SetImage(L"icon//icon_circle.png", 2);
    macros_->EnableShowEdit(1);
    for (UINT id = kAddMacro; id <= kRenameMacro; ++id) {
        auto* button = static_cast<Lumo::MButton*>(c.CreateControl(L"MButton", id, Rect(), L""));
        button->SetImage(L"btn_apply.png", 4);
        editing_.push_back(button);
    }
    editing_.push_back(macros_);
}

void MacroPage::CreateEventControls(Lumo::MTabLayout& c)
{
    static_cast<Lumo::MText*>(c.CreateControl(L"MText", kEventsTitle, Rect(), L""))->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    const wchar_t* images[] = {L"btn_record_time.png", L"btn_record_up.png", L"btn_record_down.png", L"btn_record_del.png"};
    for (UINT id = kEditDelay; id <= kDeleteEvent; ++id) {
        auto* button = static_cast<Lumo::CImageButton*>(c.CreateControl(L"CImageButton", id, Rect(), L""));
        button->SetImage(images[id - kEditDelay], 4);
        editing_.push_back(button);
    }
    for (UINT id = kKeyColumn; id <= kDelayColumn; ++id)
        static_cast<Lumo::MText*>(c.CreateControl(L"MText", id, Rect(), L""))
            ->SetAlignment(Lumo::DT_CENTER, Lumo::DT_VCENTER); // over the list's centred values
    events_ = static_cast<Lumo::CRecordList*>(c.CreateControl(L"CRecordList", kEventList, Rect()));
    auto* save = static_cast<Lumo::MButton*>(c.CreateControl(L"MButton", kSaveEvents, Rect(), L""));
    save->SetImage(L"btn_apply.png", 4);
    editing_.push_back(events_);
    editing_.push_back(save);
}

void MacroPage::CreateSettingsControls(Lumo::MTabLayout& c)
{
    auto text = [&c](UINT id) {
        static_cast<Lumo::MText*>(c.CreateControl(L"MText", id, Rect(), L""))->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    };
    auto edit = [&c, this](UINT id, const wchar_t* initial) {
        auto* field = static_cast<Lumo::MEdit*>(c.CreateControl(L"MEdit", id, Rect(), initial));
        editing_.push_back(field);
        return field;
    };
    auto radio = [&c, this](UINT id, const wchar_t* group) {
        auto* button = static_cast<Lumo::CRadioButton*>(c.CreateControl(L"CRadioButton", id, Rect(), L""));
        button->SetImage(L"btn_radiobox.png", 8);
        button->SetGroupName(group);
        editing_.push_back(button);
        return button;
    };
    text(kInsertTitle);
    position_ = static_cast<Lumo::MComboBox*>(c.CreateControl(L"MComboBox", kInsertPosition, Rect()));
    position_->SetImage(L"img_combobox.png", 4);
    editing_.push_back(position_);
    for (int i = 0; i < 3; ++i)
        insertRadios_[i] = radio(kInsertKey + UINT(i), L"MACRO_EVENT");
    keyField_ = edit(kKeyField, L"");
    // Its text is the key caught while it has the focus: typed characters never reach it.
    delayField_ = edit(kDelayField, L"");
    delayField_->SetNumberOnly(1);
    delayField_->SetLimitText(5);
    mouse_ = static_cast<Lumo::MComboBox*>(c.CreateControl(L"MComboBox", kMouseList, Rect()));
    mouse_->SetImage(L"img_combobox.png", 4);
    editing_.push_back(mouse_);
    auto* insert = static_cast<Lumo::MButton*>(c.CreateControl(L"MButton", kInsert, Rect(), L""));
    insert->SetImage(L"btn_apply.png", 4);
    editing_.push_back(insert);

    text(kPlayTimesTitle);
    playTimes_ = edit(kPlayTimes, L"1");
    playTimes_->SetNumberOnly(1);
    playTimes_->SetLimitText(3);
    for (int i = 0; i < 3; ++i)
        delayRadios_[i] = radio(kRecordedDelays + UINT(i), L"DELAY_TIME");
    fixedDelay_ = edit(kFixedDelayField, L"10");
    fixedDelay_->SetNumberOnly(1);
    fixedDelay_->SetLimitText(5);
    text(kFixedDelayUnit);
    for (UINT id : {kStartRecording, kStopRecording}) {
        auto* button = static_cast<Lumo::MButton*>(c.CreateControl(L"MButton", id, Rect(), L"", id == kStartRecording));
        button->SetImage(L"btn_apply.png", 4);
        (id == kStartRecording ? start_ : stop_) = button;
    }
    editing_.push_back(start_);
}

void MacroPage::Layout(Rect)
{
    if (!container_)
        return;
    auto place = [this](UINT id, Rect r) {
        if (auto* control = container_->GetControl(id))
            control->SetRect(r);
    };
    // Three panels: the macro list, the events, the insert and recording settings.
    place(kBackground, Rect(100, 110, 380, 700));
    place(kListTitle, Rect(115, 115, 370, 145));
    place(kMacroList, Rect(110, 150, 370, 580));
    for (UINT id = kAddMacro; id <= kRenameMacro; ++id) {
        const int i = int(id - kAddMacro);
        const int x = 112 + (i % 3) * 88, y = 600 + (i / 3) * 46;
        place(id, Rect(x, y, x + 82, y + 36));
    }
    place(kEventsPanel, Rect(400, 110, 900, 700));
    place(kEventsTitle, Rect(415, 115, 700, 145));
    for (UINT id = kEditDelay; id <= kDeleteEvent; ++id) {
        const int x = 740 + int(id - kEditDelay) * 38;
        place(id, Rect(x, 115, x + 30, 145));
    }
    place(kKeyColumn, Rect(410, 155, 560, 180));
    place(kActionColumn, Rect(570, 155, 710, 180));
    place(kDelayColumn, Rect(700, 155, 840, 180));
    place(kEventList, Rect(410, 185, 890, 640));
    place(kSaveEvents, Rect(770, 652, 890, 690));
    place(kSettingsPanel, Rect(920, 110, 1260, 700));
    place(kInsertTitle, Rect(935, 115, 1240, 145));
    place(kInsertPosition, Rect(935, 150, 1240, 185));
    for (UINT id = kInsertKey; id <= kInsertDelay; ++id) {
        const int x = 935 + int(id - kInsertKey) * 102;
        place(id, Rect(x, 195, x + 100, 225));
    }
    for (UINT id : {kKeyField, kDelayField, kMouseList})
        place(id, Rect(935, 235, 1140, 270));
    place(kInsert, Rect(1150, 235, 1240, 270));
    place(kPlayTimesTitle, Rect(935, 320, 1120, 350));
    place(kPlayTimes, Rect(1130, 318, 1240, 352));
    for (UINT id = kRecordedDelays; id <= kFixedDelay; ++id)
        place(id, Rect(935, 365 + int(id - kRecordedDelays) * 40, 1240, 395 + int(id - kRecordedDelays) * 40));
    place(kFixedDelayField, Rect(965, 485, 1120, 519));
    place(kFixedDelayUnit, Rect(1130, 485, 1240, 519));
    place(kStartRecording, Rect(965, 560, 1215, 600));
    place(kStopRecording, Rect(965, 560, 1215, 600));
    // A combo box keeps the text area of the rectangle it was made with.
    for (Lumo::MComboBox* combo : {position_, mouse_})
        combo->SetTextRect(Rect(8, 6, combo->GetRect().Width() - 30, combo->GetRect().Height() - 6));
}

void MacroPage::ApplyLanguage()
{
    if (!container_)
        return;
    for (const auto& [id, text] : kTitles)
        if (auto* control = dynamic_cast<Lumo::MControlFont*>(container_->GetControl(id)))
            control->SetTitle(Text(text).c_str());
    for (const auto& [id, text] : kTooltips)
        if (auto* control = container_->GetControl(id))
            control->SetTooltip(Text(text).c_str());
    const int position = std::max(position_->GetCurSel(), 0);
    position_->DelAllItems();
    position_->AddItem(Text(302).c_str());
    position_->AddItem(Text(303).c_str());
    position_->SetCurSel(position);
    const int button = std::max(mouse_->GetCurSel(), 0);
    mouse_->DelAllItems();
    for (int i = 0; i < 3; ++i)
        mouse_->AddItem(Text(307 + i).c_str(), long(i + 1));
    mouse_->SetCurSel(button);
    const std::wstring stem = Text(kMacroStemText);
    for (int row = 0; row < macros_->GetItemCount(); ++row) {
        MacroData macro;
        if (store_.GetMacro(int(macros_->GetItemData(row)), macro))
            macros_->ModifyItemString(row, GetMacroDisplayName(macro.name, GetCurrentLanguageId(), stem).c_str());
    }
}

void MacroPage::Reload()
{
    copySource_ = 0;
    macros_->DeleteAllItems();
    events_->DeleteAllItems();
    std::vector<MacroData> all;
    store_.GetMacros(all);
    for (const MacroData& macro : all)
        AddListItem(macro.name, macro.macro_id);
    if (!all.empty())
        macros_->SetCurSel(0);
    ShowMacro();
}

int MacroPage::AddListItem(const std::wstring& storedName, int id)
{
    const std::wstring shown = GetMacroDisplayName(storedName, GetCurrentLanguageId(), Text(kMacroStemText));
    return macros_->AddString(shown.c_str(), long(id), 0);
}

int MacroPage::SelectedMacroId() const
{
    const int row = macros_ ? macros_->GetCurSel() : -1;
    return row < 0 ? 0 : int(macros_->GetItemData(row));
}

std::vector<std::wstring> MacroPage::StoredNames() const
{
    std::vector<MacroData> all;
    store_.GetMacros(all);
    std::vector<std::wstring> names;
    for (const MacroData& macro : all)
        names.push_back(macro.name);
    return names;
}

bool MacroPage::OnControlMessage(UINT id, UINT code, UINT, Lumo::LPARAM lParam)
{
    if (id < kBackground || id > kSaveEvents)
        return false;
    switch (id) {
    case kMacroList:
        if (code == Lumo::MN_CLICK)
            ShowMacro();
        else if (code == Lumo::MN_RCLICK && copySource_ > 0)
            OpenPasteMenu();
        else if (code == Lumo::MN_EDITEND)
            RenameFromList(int(lParam)); // (0, row)
        return true;
    case kKeyField:
        if (code == Lumo::MN_EDITBEGIN && recorder_.CaptureMode() == MacroRecorder::kIdle)
            recorder_.SetCaptureMode(MacroRecorder::kKeyField);
        else if (code == Lumo::MN_EDITEND && recorder_.CaptureMode() == MacroRecorder::kKeyField)
            recorder_.SetCaptureMode(MacroRecorder::kIdle);
        return true;
    case kPlayTimes:
        if (code == Lumo::MN_EDITEND)
            SaveSettings();
        return true;
    case kEventList:
        if (code == Lumo::MN_EDITEND) {
            // A typed delay stays within what recording measures at most.
            const std::vector<Lumo::RecordItem*> items = events_->GetRecordItems();
            if (lParam >= 0 && lParam < Lumo::LPARAM(items.size()))
                SetEventDelay(int(lParam), std::min(items[size_t(lParam)]->delay, kMaxRecordedDelayMs));
            SaveEvents();
        }
        return true;
    default:
        if (code == Lumo::MN_CLICK)
            OnClick(id);
        return true;
    }
}

void MacroPage::OnClick(UINT id)
{
    switch (id) {
    case kInsertKey:
    case kInsertMouse:
    case kInsertDelay:
        ShowInsertField(id);
        break;
    case kAddMacro: AddMacro(); break;
    case kDeleteMacro: DeleteMacro(); break;
    case kCopyMacro:
        copySource_ = SelectedMacroId();
        Paste();
        break;
    case kRenameMacro:
        if (SelectedMacroId() > 0)
            macros_->ShowEdit();
        break;
    case kRecordedDelays:
    case kNoDelays:
    case kFixedDelay:
        fixedDelay_->SetEnabled(id == kFixedDelay);
        break;
    case kStartRecording: recorder_.StartRecording(); break;
    case kStopRecording: recorder_.StopRecording(); break;
    case kMoveUp: MoveEvent(-1); break;
    case kMoveDown: MoveEvent(1); break;
    case kDeleteEvent: DeleteEvent(); break;
    case kInsert: InsertEvents(); break;
    case kImportMacro: ImportMacroFile(); break;
    case kExportMacro: ExportMacroFile(); break;
    case kSaveEvents: SaveEvents(); break;
    default: break;
    }
}

void MacroPage::ShowMacro()
{
    events_->DeleteAllItems();
    position_->SetCurSel(0);
    ShowInsertField(kInsertKey);
    playTimes_->SetTitle(L"1");
    SelectDelayMode(1);
    fixedDelay_->SetTitle(std::to_wstring(kDefaultFixedDelay).c_str());
    copySource_ = 0;
    const int id = SelectedMacroId();
    MacroData macro;
    if (id <= 0 || !store_.GetMacro(id, macro)) {
        EnableControls(false);
        return;
    }
    EnableControls(true);
    playTimes_->SetTitle(std::to_wstring(macro.play_times).c_str());
    SelectDelayMode(macro.delay_type);
    if (macro.delay_type == MacroDelayType::Fixed)
        fixedDelay_->SetTitle(std::to_wstring(macro.delay_time).c_str());
    std::vector<MacroRecordData> rows;
    store_.GetMacroEvents(id, rows);
    for (const MacroRecordData& row : rows)
        events_->AddString(row.desc, row.type, row.value, row.delay_time);
    events_->SetCurSel(-1);
}

void MacroPage::SelectDelayMode(int mode)
{
    const int index = (mode >= 1 && mode <= 3) ? mode - 1 : 0;
    delayRadios_[index]->SetCheck(1);
    fixedDelay_->SetEnabled(index == 2 ? 1 : 0);
}

void MacroPage::ShowInsertField(UINT radio)
{
    insertRadios_[radio - kInsertKey]->SetCheck(1);
    keyField_->SetVisible(radio == kInsertKey);
    mouse_->SetVisible(radio == kInsertMouse);
    delayField_->SetVisible(radio == kInsertDelay);
    if (radio == kInsertKey) {
        keyField_->SetTitle(L"");
        capturedKey_ = 0;
    } else if (radio == kInsertMouse) {
        mouse_->SetCurSel(0);
    } else {
        delayField_->SetTitle(L"");
    }
}

void MacroPage::AddMacro()
{
    const std::wstring name = MakeDefaultMacroName(Text(kMacroStemText), StoredNames());
    const int id = store_.AddMacro(name);
    if (id <= 0)
        return;
    macros_->SetCurSel(AddListItem(name, id));
    ShowMacro();
}

void MacroPage::DeleteMacro()
{
    const int id = SelectedMacroId();
    if (id <= 0 || !store_.DeleteMacro(id))
        return;
    const int row = macros_->GetCurSel();
    macros_->DeleteItem(row);
    events_->DeleteAllItems();
    host_.KeyTableChanged();
    if (macros_->GetItemCount() > 0)
        macros_->SetCurSel(std::max(row - 1, 0));
    ShowMacro();
}

void MacroPage::Paste()
{
    MacroData source;
    if (copySource_ <= 0 || !store_.GetMacro(copySource_, source))
        return;
    const int id = DuplicateMacro(store_, copySource_, StoredNames());
    if (id <= 0)
        return;
    MacroData copy;
    store_.GetMacro(id, copy);
    AddListItem(copy.name, id);
}

void MacroPage::ExportMacroFile()
{
    const int id = SelectedMacroId();
    if (id <= 0) {
        prompts_.ShowSystemMessage(Text(kNothingToExportText), Text(kExportCaption));
        return;
    }
    platform::FileDialogRequest request;
    request.save = true;
    request.title = platform::ToUtf8(Text(kExportCaption));
    request.filterName = "Macro (*.xml)";
    request.pattern = "*.xml";
    request.suggestedName = platform::ToUtf8(macros_->GetItemText(macros_->GetCurSel())) + ".xml";
    const platform::FileDialogResult chosen = files_->Run(request);
    if (chosen.outcome == platform::FileDialogResult::Outcome::Chosen)
        ExportMacro(store_, id, platform::FromUtf8(chosen.path));
}

void MacroPage::ImportMacroFile()
{
    platform::FileDialogRequest request;
    request.filterName = "Macros (*.xml)";
    request.pattern = "*.xml";
    const platform::FileDialogResult chosen = files_->Run(request);
    if (chosen.outcome != platform::FileDialogResult::Outcome::Chosen)
        return;
    const MacroImport imported = ImportMacro(store_, platform::FromUtf8(chosen.path));
    if (imported.status != ImportStatus::Imported || imported.macro.id <= 0)
        return;
    macros_->SetCurSel(AddListItem(imported.macro.name, imported.macro.id));
    ShowMacro();
}

void MacroPage::RenameFromList(int row)
{
    const int id = row >= 0 && row < macros_->GetItemCount() ? int(macros_->GetItemData(row)) : 0;
    MacroData macro;
    if (id <= 0 || !store_.GetMacro(id, macro))
        return;
    const std::wstring text = macros_->GetItemText(row);
    int refusal = 0;
    if (IsBlockedName(text))
        refusal = kBlockedNameText;
    else if (text.empty())
        refusal = kEmptyNameText;
    else if (!store_.RenameMacro(id, text))
        refusal = kEmptyNameText;
    if (refusal == 0)
        return;
    prompts_.ShowMessageBox(Text(refusal), Text(kMacroStemText), 0);
    macros_->ModifyItemString(row, GetMacroDisplayName(macro.name, GetCurrentLanguageId(), Text(kMacroStemText)).c_str());
}

void MacroPage::SaveSettings()
{
    const int id = SelectedMacroId();
    MacroData macro;
    if (id <= 0 || !store_.GetMacro(id, macro))
        return;
    const int typed = ReadNumber(playTimes_->GetTitle());
    macro.play_times = std::clamp(typed, kMinPlayTimes, kMaxPlayTimes);
    if (macro.play_times != typed)
        playTimes_->SetTitle(std::to_wstring(macro.play_times).c_str());
    macro.delay_type = DelayMode();
    macro.delay_time = macro.delay_type == MacroDelayType::Fixed ? ReadNumber(FixedDelayText()) : kDefaultFixedDelay;
    if (store_.UpdateMacroSettings(macro))
        host_.KeyTableChanged();
}

void MacroPage::SaveEvents()
{
    const int id = SelectedMacroId();
    if (id <= 0)
        return;
    std::vector<MacroRecordData> rows;
    int index = 0;
    for (const Lumo::RecordItem* item : events_->GetRecordItems()) {
        MacroRecordData row;
        row.macro_id = id;
        row.type = item->action;
        row.record_index = index++;
        row.desc = item->text;
        row.value = item->value;
        row.delay_time = item->delay;
        rows.push_back(row);
    }
    if (store_.ReplaceMacroEvents(id, rows))
        host_.KeyTableChanged();
}

void MacroPage::MoveEvent(int step)
{
    const int row = events_->GetCurSel();
    if (SelectedMacroId() <= 0 || row < 0)
        return;
    const int target = row + step;
    if (target >= 0 && target < events_->GetItemCount()) {
        events_->SwapItem(row, target);
        events_->SetCurSel(target);
        events_->UpdateControl(1);
    }
    SaveEvents();
}

void MacroPage::DeleteEvent()
{
    const int row = events_->GetCurSel();
    if (SelectedMacroId() <= 0 || row < 0)
        return;
    events_->DeleteItem(row);
    events_->SetCurSel(std::min(row, events_->GetItemCount() - 1));
    SaveEvents();
}

// Puts the insert panel's key (a press and a release), mouse button (the same) or delay (the
// delay of the event before the place) after the selected event or at the end.
void MacroPage::InsertEvents()
{
    if (SelectedMacroId() <= 0)
        return;
    const int selected = events_->GetCurSel();
    const bool atEnd = position_->GetCurSel() == kAtTheEnd || selected < 0;
    int place = atEnd ? events_->GetItemCount() : selected + 1;
    std::vector<Lumo::RecordItem*> items = events_->GetRecordItems();
    if (delayField_->IsVisible()) {
        const std::wstring typed = delayField_->GetTitle();
        if (typed.empty() || place == 0)
            return;
        items[size_t(place - 1)]->delay = std::clamp(ReadNumber(typed), 0, kMaxRecordedDelayMs);
        events_->UpdateControl(1);
        SaveEvents();
        return;
    }
    std::wstring name;
    int code = 0;
    if (keyField_->IsVisible()) {
        name = keyField_->GetTitle();
        code = capturedKey_;
    } else if (mouse_->GetCurSel() >= 0) {
        name = Text(307 + mouse_->GetCurSel());
        code = int(mouse_->GetCurData());
    }
    if (code == 0)
        return;
    // CRecordList adds at the end only: rebuild the rows with the pair in place.
    struct Row {
        std::wstring text;
        int action, value, delay;
    };
    std::vector<Row> rows;
    for (const Lumo::RecordItem* item : items)
        rows.push_back({item->text, item->action, item->value, item->delay});
    rows.insert(rows.begin() + place, {{name, MacroEventType::KeyDown, code, 0}, {name, MacroEventType::KeyUp, code, 0}});
    events_->DeleteAllItems();
    for (const Row& row : rows)
        events_->AddString(row.text, row.action, row.value, row.delay);
    events_->SetCurSel(place + 1);
    SaveEvents();
}

int MacroPage::DelayMode() const
{
    for (int i = 0; i < 3; ++i)
        if (delayRadios_[i]->GetCheck())
            return i + 1;
    return MacroDelayType::Recorded;
}

std::wstring MacroPage::FixedDelayText() const { return fixedDelay_->GetEditText(); }

void MacroPage::ShowRecordingButtons(bool recording)
{
    start_->SetVisible(recording ? 0 : 1);
    stop_->SetVisible(recording ? 1 : 0);
}

void MacroPage::EnableEditing(bool enabled)
{
    EnableControls(enabled);
    host_.EnablePageTabs(enabled);
}

void MacroPage::EnableControls(bool enabled)
{
    const bool any = enabled && macros_->GetItemCount() > 0;
    for (Lumo::MControl* control : editing_)
        control->SetEnabled(any ? 1 : 0);
    fixedDelay_->SetEnabled(any && DelayMode() == MacroDelayType::Fixed ? 1 : 0);
}

int MacroPage::EventCount() const { return events_->GetItemCount(); }

void MacroPage::SetEventDelay(int index, int delay)
{
    std::vector<Lumo::RecordItem*> items = events_->GetRecordItems();
    if (index >= 0 && index < int(items.size())) {
        items[size_t(index)]->delay = delay;
        events_->UpdateControl(1);
    }
}

void MacroPage::AppendEvent(const RecordedEvent& event)
{
    events_->AddString(event.name, event.type, event.code, event.delay);
}

void MacroPage::OpenPasteMenu()
{
    Lumo::PaintManager* manager = macros_->GetManager();
    if (!manager)
        return;
    auto menu = std::make_unique<Lumo::MenuWnd>(macros_);
    if (!menu->Create(manager->GetHwnd(), Lumo::GetPlatformBackend().GetCursorPos(), kMenuMessage, L"", 30, 200,
                      Lumo::BACK_MODE_NINEGRID))
        return;
    // An open menu deletes itself when it closes.
    menu.release()->AddMenu(Text(32), kPasteCommand);
}

bool MacroPage::OnPageMessage(UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam)
{
    if (message == kMenuMessage) {
        if (lParam == Lumo::LPARAM(kPasteCommand))
            Paste();
        return true;
    }
    return OnKeyMessage(message, wParam, lParam);
}

bool MacroPage::OnKeyMessage(UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam)
{
    const int mode = recorder_.CaptureMode();
    if (mode == MacroRecorder::kIdle)
        return false;
    if (message == Lumo::WM_CHAR)
        return true; // a key being recorded or caught types nothing
    const bool pressed = message == Lumo::WM_KEYDOWN || message == Lumo::WM_SYSKEYDOWN;
    if (!pressed && message != Lumo::WM_KEYUP && message != Lumo::WM_SYSKEYUP)
        return false;
    if (mode == MacroRecorder::kKeyField) {
        if (pressed)
            CaptureKey(message, wParam, lParam);
        return true;
    }
    // Our window's keys in the hook's terms: the scan code byte of the message names the key
    // when it agrees with the virtual-key code; otherwise the code alone.
    platform::KeyHookEvent event;
    const bool alt = message == Lumo::WM_SYSKEYDOWN || message == Lumo::WM_SYSKEYUP;
    if (!platform::TranslateSdlKey(int((lParam >> 16) & 0xFF), pressed, true, alt, event) || event.vkCode != wParam) {
        event = {};
        event.message = message;
        event.vkCode = uint32_t(wParam);
        event.flags = pressed ? 0u : platform::kHookFlagUp;
    }
    recorder_.OnHookEvent(&event);
    return true;
}

void MacroPage::CaptureKey(UINT, Lumo::WPARAM wParam, Lumo::LPARAM)
{
    const KeyName key = GetKeyName(int(wParam), KeyEventSource::RawInput);
    if (key.name.empty())
        return;
    capturedKey_ = key.virtualKey;
    keyField_->SetTitle(key.name.c_str());
}

} // namespace keystead::macros
