#include "macros/MacroPage.h"

#include "base/Language.h"
#include "base/ProfileNames.h"
#include "keycodes/KeyFunctionNames.h"
#include "lumo/CCheckButton.h"
#include "lumo/CRecordList.h"
#include "lumo/DListBox.h"
#include "lumo/MButton.h"
#include "lumo/MComboBox.h"
#include "lumo/MEdit.h"
#include "lumo/MenuWnd.h"
#include "lumo/Messages.h"
#include "lumo/Notifications.h"
#include "lumo/PaintManager.h"
#include "lumo/PlatformWindow.h"
#include "macros/MacroEventList.h"
#include "macros/MacroModel.h"
#include "macros/WindowKeyEvent.h"
#include "store/DataStore.h"

#include <algorithm>
#include <cwchar>

using keystead::keycodes::GetKeyName;
using keystead::keycodes::KeyEventSource;
using keystead::keycodes::KeyName;

namespace keystead::macros {

using Lumo::Rect;
using Lumo::UINT;

namespace {

constexpr int kBlockedNameText = 621;
constexpr int kEmptyNameText = 330;
constexpr int kPasteText = 32;
constexpr int kFirstMouseText = 307;
constexpr int kDefaultFixedDelay = 10;
constexpr int kAtTheEnd = 1; // second item of the insert-position list

std::wstring Text(int number) { return GetLanguageText(number); }

int ReadNumber(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

} // namespace

MacroPage::MacroPage(DataStore& store, MacroPageHost& host, MillisecondClock clock)
    : store_(store), host_(host), recorder_(*this, std::move(clock))
{
    recorder_.LoadIgnoredKeys();
}

MacroPage::~MacroPage() { list_.Attach(nullptr, nullptr); }

void MacroPage::Create(Lumo::MTabLayout& container, Rect client)
{
    if (!controls_.Create(container))
        return; // an inert page: every handler checks Ready()
    events_ = std::make_unique<MacroEventList>(*controls_.events);
    list_.Attach(controls_.macros, [this] { ShowMacro(); });
    ApplyLanguage();
    Layout(client);
    Reload();
}

void MacroPage::Layout(Rect) { controls_.Place(); }

void MacroPage::ApplyLanguage()
{
    if (!Ready())
        return;
    controls_.ApplyTexts();
    for (int row = 0; row < list_.GetItemCount(); ++row) {
        MacroData macro;
        if (store_.GetMacro(int(list_.GetItemData(row)), macro))
            list_.ModifyItemString(row, macro.name);
    }
}

void MacroPage::Reload()
{
    if (!Ready())
        return;
    copySource_ = 0;
    list_.DeleteAllItems();
    events_->Clear();
    std::vector<MacroData> all;
    store_.GetMacros(all);
    for (const MacroData& macro : all)
        list_.AddString(macro.name, macro.macro_id, 0);
    list_.SetCurSel(all.empty() ? -1 : 0); // shows it
}

int MacroPage::SelectedMacroId() const
{
    const int row = list_.GetCurSel();
    return row < 0 ? 0 : int(list_.GetItemData(row));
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
    if (!Ready())
        return true;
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
            events_->ClampDelay(int(lParam), kMaxRecordedDelayMs);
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
            list_.ShowEdit();
        break;
    case kRecordedDelays:
    case kNoDelays:
    case kFixedDelay:
        controls_.fixedDelay->SetEnabled(id == kFixedDelay);
        break;
    case kStartRecording: recorder_.StartRecording(); break;
    case kStopRecording: recorder_.StopRecording(); break;
    case kMoveUp:
    case kMoveDown:
        if (SelectedMacroId() > 0 && events_->MoveSelected(id == kMoveUp ? -1 : 1))
            SaveEvents();
        break;
    case kDeleteEvent:
        if (SelectedMacroId() > 0 && events_->DeleteSelected())
            SaveEvents();
        break;
    case kInsert: InsertEvents(); break;
    case kImportMacro: ImportMacro(); break;
    case kExportMacro: host_.ExportMacro(); break;
    case kSaveEvents: SaveEvents(); break;
    default: break;
    }
}

void MacroPage::ShowMacro()
{
    events_->Clear();
    controls_.position->SetCurSel(0);
    ShowInsertField(kInsertKey);
    controls_.playTimes->SetTitle(L"1");
    SelectDelayMode(MacroDelayType::Recorded);
    controls_.fixedDelay->SetTitle(std::to_wstring(kDefaultFixedDelay).c_str());
    copySource_ = 0;
    const int id = SelectedMacroId();
    MacroData macro;
    if (id <= 0 || !store_.GetMacro(id, macro)) {
        EnableControls(false);
        return;
    }
    EnableControls(true);
    controls_.playTimes->SetTitle(std::to_wstring(macro.play_times).c_str());
    SelectDelayMode(macro.delay_type);
    if (macro.delay_type == MacroDelayType::Fixed)
        controls_.fixedDelay->SetTitle(std::to_wstring(macro.delay_time).c_str());
    std::vector<MacroRecordData> rows;
    store_.GetMacroEvents(id, rows);
    events_->Show(rows);
}

void MacroPage::SelectDelayMode(int mode)
{
    const int index = (mode >= 1 && mode <= 3) ? mode - 1 : 0;
    controls_.delayRadios[index]->SetCheck(1);
    controls_.fixedDelay->SetEnabled(index == 2 ? 1 : 0);
}

void MacroPage::ShowInsertField(UINT radio)
{
    controls_.insertRadios[radio - kInsertKey]->SetCheck(1);
    controls_.keyField->SetVisible(radio == kInsertKey);
    controls_.mouse->SetVisible(radio == kInsertMouse);
    controls_.delayField->SetVisible(radio == kInsertDelay);
    if (radio == kInsertKey) {
        controls_.keyField->SetTitle(L"");
        capturedKey_ = 0;
    } else if (radio == kInsertMouse) {
        controls_.mouse->SetCurSel(0);
    } else {
        controls_.delayField->SetTitle(L"");
    }
}

void MacroPage::AddMacro()
{
    const std::wstring name = MakeDefaultMacroName(Text(kMacroStemText), StoredNames());
    const int id = store_.AddMacro(name);
    if (id > 0)
        list_.SetCurSel(list_.AddString(name, id, 0));
}

void MacroPage::DeleteMacro()
{
    const int id = SelectedMacroId();
    if (id <= 0 || !store_.DeleteMacro(id))
        return;
    const int row = list_.GetCurSel();
    list_.DeleteItem(row);
    host_.KeyTableChanged();
    list_.SetCurSel(list_.GetItemCount() > 0 ? std::max(row - 1, 0) : -1);
}

void MacroPage::Paste()
{
    MacroData source;
    if (copySource_ <= 0 || !store_.GetMacro(copySource_, source))
        return;
    const int id = DuplicateMacro(store_, copySource_, StoredNames());
    MacroData copy;
    if (id > 0 && store_.GetMacro(id, copy))
        list_.AddString(copy.name, id, 0);
}

void MacroPage::ImportMacro()
{
    if (host_.ImportMacro())
        list_.SetCurSel(list_.GetItemCount() - 1); // the import is appended
}

void MacroPage::RenameFromList(int row)
{
    const int id = row >= 0 && row < list_.GetItemCount() ? int(list_.GetItemData(row)) : 0;
    MacroData macro;
    if (id <= 0 || !store_.GetMacro(id, macro))
        return;
    const std::wstring text = list_.GetItemText(row);
    int refusal = 0;
    if (IsBlockedName(text))
        refusal = kBlockedNameText;
    else if (text.empty() || !store_.RenameMacro(id, text))
        refusal = kEmptyNameText;
    if (refusal == 0)
        return;
    host_.ShowMessageBox(Text(refusal), Text(kMacroStemText), 0);
    list_.ModifyItemString(row, macro.name);
}

void MacroPage::SaveSettings()
{
    const int id = SelectedMacroId();
    MacroData macro;
    if (id <= 0 || !store_.GetMacro(id, macro))
        return;
    const int typed = ReadNumber(controls_.playTimes->GetTitle());
    macro.play_times = std::clamp(typed, kMinPlayTimes, kMaxPlayTimes);
    if (macro.play_times != typed)
        controls_.playTimes->SetTitle(std::to_wstring(macro.play_times).c_str());
    macro.delay_type = DelayMode();
    macro.delay_time = macro.delay_type == MacroDelayType::Fixed ? ReadNumber(FixedDelayText()) : kDefaultFixedDelay;
    if (store_.UpdateMacroSettings(macro))
        host_.KeyTableChanged();
}

void MacroPage::SaveEvents()
{
    const int id = SelectedMacroId();
    if (id > 0 && store_.ReplaceMacroEvents(id, events_->Rows(id)))
        host_.KeyTableChanged();
}

// Puts the insert panel's key (a press and a release), mouse button (the same) or delay (the
// delay of the event before the place) after the selected event or at the end.
void MacroPage::InsertEvents()
{
    if (SelectedMacroId() <= 0)
        return;
    const int selected = events_->Selected();
    const bool atEnd = controls_.position->GetCurSel() == kAtTheEnd || selected < 0;
    const int place = atEnd ? events_->Count() : selected + 1;
    if (controls_.delayField->IsVisible()) {
        const std::wstring typed = controls_.delayField->GetTitle();
        if (typed.empty() || place == 0)
            return;
        events_->SetDelay(place - 1, std::clamp(ReadNumber(typed), 0, kMaxRecordedDelayMs));
        SaveEvents();
        return;
    }
    std::wstring name;
    int code = 0;
    if (controls_.keyField->IsVisible()) {
        name = controls_.keyField->GetTitle();
        code = capturedKey_;
    } else if (controls_.mouse->GetCurSel() >= 0) {
        name = Text(kFirstMouseText + controls_.mouse->GetCurSel());
        code = int(controls_.mouse->GetCurData());
    }
    if (code == 0)
        return;
    events_->InsertKeyPair(place, name, code);
    SaveEvents();
}

int MacroPage::DelayMode() const
{
    for (int i = 0; i < 3; ++i)
        if (controls_.delayRadios[i]->GetCheck())
            return i + 1;
    return MacroDelayType::Recorded;
}

std::wstring MacroPage::FixedDelayText() const { return controls_.fixedDelay->GetEditText(); }

void MacroPage::ShowRecordingButtons(bool recording)
{
    controls_.start->SetVisible(recording ? 0 : 1);
    controls_.stop->SetVisible(recording ? 1 : 0);
}

void MacroPage::EnableEditing(bool enabled)
{
    EnableControls(enabled, enabled);
    host_.EnablePageTabs(enabled);
}

void MacroPage::EnableControls(bool editing, bool making)
{
    const bool any = editing && list_.GetItemCount() > 0;
    for (Lumo::MControl* control : controls_.editing)
        control->SetEnabled(any ? 1 : 0);
    for (Lumo::MControl* control : controls_.making)
        control->SetEnabled(making ? 1 : 0);
    controls_.fixedDelay->SetEnabled(any && DelayMode() == MacroDelayType::Fixed ? 1 : 0);
}

int MacroPage::EventCount() const { return events_->Count(); }

void MacroPage::SetEventDelay(int index, int delay) { events_->SetDelay(index, delay); }

void MacroPage::AppendEvent(const RecordedEvent& event) { events_->Append(event); }

void MacroPage::OpenPasteMenu()
{
    Lumo::PaintManager* manager = controls_.macros->GetManager();
    if (!manager)
        return;
    auto menu = std::make_unique<Lumo::MenuWnd>(controls_.macros);
    if (!menu->Create(manager->GetHwnd(), Lumo::GetPlatformBackend().GetCursorPos(), kMenuMessage, L"", 30, 200,
                      Lumo::BACK_MODE_NINEGRID))
        return;
    // An open menu deletes itself when it closes.
    menu.release()->AddMenu(Text(kPasteText), kPasteCommand);
}

bool MacroPage::OnPageMessage(UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam)
{
    if (!Ready())
        return false;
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
    bool pressed = false;
    if (!IsKeyMessage(message, pressed))
        return false;
    if (mode == MacroRecorder::kKeyField) {
        if (pressed)
            CaptureKey(wParam);
        return true;
    }
    platform::KeyHookEvent event;
    WindowKeyToHookEvent(message, wParam, lParam, event);
    recorder_.OnHookEvent(&event);
    return true;
}

void MacroPage::CaptureKey(Lumo::WPARAM wParam)
{
    const KeyName key = GetKeyName(int(wParam), KeyEventSource::RawInput);
    if (key.name.empty())
        return;
    capturedKey_ = key.virtualKey;
    controls_.keyField->SetTitle(key.name.c_str());
}

} // namespace keystead::macros
