/*
 * Drives the macro page: a macro list backed by the store, plus controls for the selected macro's
 * play count, delay mode and events, and a recorder. OnControlMessage routes each control
 * notification to showing, renaming, saving settings or events, or OnClick. Each accepted edit is
 * written to the store at once, and KeyTableChanged follows when the store reports success. Key
 * messages go to the recorder or to the key field, depending on the recorder's capture mode. Until
 * Create has made the controls, Ready() keeps every handler from acting.
 */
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

using keystead::base::GetLanguageText;
using keystead::base::IsBlockedName;
using keystead::store::DataStore;
using keystead::store::MacroData;
using keystead::store::MacroRecordData;

using keystead::keycodes::GetKeyName;
using keystead::keycodes::KeyEventSource;
using keystead::keycodes::KeyName;

namespace keystead::macros {

using Lumo::Rect;
using Lumo::UINT;

namespace {

// These are language text numbers. Mouse button names follow kFirstMouseText one per item of the
// mouse list.
constexpr int kBlockedNameText = 621;
constexpr int kEmptyNameText = 330;
constexpr int kPasteText = 32;
constexpr int kFirstMouseText = 307;
// This value is shown in the fixed-delay field by default and stored as delay_time for the other
// delay modes.
constexpr int kDefaultFixedDelay = 10;
constexpr int kAtTheEnd = 1; // second item of the insert-position list

std::wstring Text(int number) { return GetLanguageText(number); }

// Base-10 wcstol: "12ab" reads as 12, and text without digits reads as 0.
int ReadNumber(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

} // namespace

MacroPage::MacroPage(DataStore& store, MacroPageHost& host, MillisecondClock clock)
    : m_store(store), m_host(host), m_recorder(*this, std::move(clock))
{
    // The ignored keys are loaded before any recording can start.
    m_recorder.LoadIgnoredKeys();
}

// Detaches the list view, so its handler, which captures this page, cannot run afterwards.
MacroPage::~MacroPage() { m_list.Attach(nullptr, nullptr); }

void MacroPage::Create(Lumo::MTabLayout& container, Rect client)
{
    if (!m_controls.Create(container))
        return; // an inert page: every handler checks Ready()
    m_events = std::make_unique<MacroEventList>(*m_controls.events);
    // Every selection made through the list view now shows the selected macro.
    m_list.Attach(m_controls.macros, [this] { ShowMacro(); });
    ApplyLanguage();
    Layout(client);
    Reload();
}

void MacroPage::Layout(Rect) { m_controls.Place(); }

void MacroPage::ApplyLanguage()
{
    if (!Ready())
        return;
    m_controls.ApplyTexts();
    // Each row is re-added from its stored name, so the shown form follows the new language. Rows
    // whose macro cannot be read keep their old text.
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        MacroData macro;
        if (m_store.GetMacro(int(m_list.GetItemData(row)), macro))
            m_list.ModifyItemString(row, macro.name);
    }
}

void MacroPage::Reload()
{
    if (!Ready())
        return;
    // A recording ends with what it showed (the keyboard left and came back, or the database was
    // replaced) and keeps what it caught; the page tabs it disabled would otherwise stay so.
    if (m_recorder.CaptureMode() == MacroRecorder::kRecording)
        m_recorder.StopRecording();
    // The copied macro's id may no longer exist after a reload.
    m_copySource = 0;
    m_list.DeleteAllItems();
    m_events->Clear();
    std::vector<MacroData> all;
    m_store.GetMacros(all);
    for (const MacroData& macro : all)
        m_list.AddString(macro.name, macro.macro_id, 0);
    // Selecting through the list view calls ShowMacro. With no macros, −1 leaves the editing
    // controls disabled.
    m_list.SetCurSel(all.empty() ? -1 : 0); // shows it
}

int MacroPage::SelectedMacroId() const
{
    const int row = m_list.GetCurSel();
    // With no selection this returns 0, which every caller treats as no macro.
    return row < 0 ? 0 : int(m_list.GetItemData(row));
}

std::vector<std::wstring> MacroPage::StoredNames() const
{
    std::vector<MacroData> all;
    // Names come from the store, so new names are checked against stored forms rather than shown
    // ones.
    m_store.GetMacros(all);
    std::vector<std::wstring> names;
    for (const MacroData& macro : all)
        names.push_back(macro.name);
    return names;
}

bool MacroPage::OnControlMessage(UINT id, UINT code, UINT, Lumo::LPARAM lParam)
{
    // Ids outside this page's range are left to other handlers. Inside the range the message is
    // consumed even when the page is not ready.
    if (id < kBackground || id > kSaveEvents)
        return false;
    if (!Ready())
        return true;
    switch (id) {
    case kMacroList:
        // The paste menu opens only after a copy, while the same macro stays shown.
        if (code == Lumo::MN_CLICK)
            ShowMacro();
        else if (code == Lumo::MN_RCLICK && m_copySource > 0)
            OpenPasteMenu();
        else if (code == Lumo::MN_EDITEND)
            RenameFromList(int(lParam)); // (0, row)
        return true;
    case kKeyField:
        // The key field takes capture only from idle, so focusing it cannot interrupt a recording.
        // Leaving it returns to idle only from the key-field mode.
        if (code == Lumo::MN_EDITBEGIN && m_recorder.CaptureMode() == MacroRecorder::kIdle)
            m_recorder.SetCaptureMode(MacroRecorder::kKeyField);
        else if (code == Lumo::MN_EDITEND && m_recorder.CaptureMode() == MacroRecorder::kKeyField)
            m_recorder.SetCaptureMode(MacroRecorder::kIdle);
        return true;
    case kPlayTimes:
        if (code == Lumo::MN_EDITEND)
            SaveSettings();
        return true;
    case kEventList:
        if (code == Lumo::MN_EDITEND) {
            // A delay typed into a row is clamped to 0–31000, then all events are saved.
            m_events->ClampDelay(int(lParam), kMaxRecordedDelayMs);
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
        // The copy is pasted at once. m_copySource stays set, so right-click paste can make
        // further copies until another macro is shown.
        m_copySource = SelectedMacroId();
        Paste();
        break;
    case kRenameMacro:
        if (SelectedMacroId() > 0)
            m_list.ShowEdit();
        break;
    case kRecordedDelays:
    case kNoDelays:
    case kFixedDelay:
        // This only enables or disables the fixed-delay field.
        m_controls.fixedDelay->SetEnabled(id == kFixedDelay);
        break;
    case kStartRecording: m_recorder.StartRecording(); break;
    case kStopRecording: m_recorder.StopRecording(); break;
    case kMoveUp:
    case kMoveDown:
        // Saving follows whenever there is a selected event, even when a step at the edge moved
        // nothing.
        if (SelectedMacroId() > 0 && m_events->MoveSelected(id == kMoveUp ? -1 : 1))
            SaveEvents();
        break;
    case kDeleteEvent:
        if (SelectedMacroId() > 0 && m_events->DeleteSelected())
            SaveEvents();
        break;
    case kInsert: InsertEvents(); break;
    case kImportMacro: ImportMacro(); break;
    case kExportMacro: m_host.ExportMacro(); break;
    case kSaveEvents: SaveEvents(); break;
    default: break;
    }
}

void MacroPage::ShowMacro()
{
    // Every control is reset to its defaults first, so an unknown or missing macro leaves a blank
    // page.
    m_events->Clear();
    m_controls.position->SetCurSel(0);
    ShowInsertField(kInsertKey);
    m_controls.playTimes->SetTitle(L"1");
    SelectDelayMode(MacroDelayType::Recorded);
    m_controls.fixedDelay->SetTitle(std::to_wstring(kDefaultFixedDelay).c_str());
    m_copySource = 0;
    const int id = SelectedMacroId();
    MacroData macro;
    if (id <= 0 || !m_store.GetMacro(id, macro)) {
        EnableControls(false);
        return;
    }
    EnableControls(true);
    m_controls.playTimes->SetTitle(std::to_wstring(macro.play_times).c_str());
    SelectDelayMode(macro.delay_type);
    // For the other modes the fixed-delay field keeps showing 10.
    if (macro.delay_type == MacroDelayType::Fixed)
        m_controls.fixedDelay->SetTitle(std::to_wstring(macro.delay_time).c_str());
    std::vector<MacroRecordData> rows;
    m_store.GetMacroEvents(id, rows);
    m_events->Show(rows);
}

void MacroPage::SelectDelayMode(int mode)
{
    // Modes 1 to 3 map to radios 0 to 2, and anything else is treated as Recorded. Only radio 2,
    // Fixed, enables the delay field.
    const int index = (mode >= 1 && mode <= 3) ? mode - 1 : 0;
    m_controls.delayRadios[index]->SetCheck(1);
    m_controls.fixedDelay->SetEnabled(index == 2 ? 1 : 0);
}

void MacroPage::ShowInsertField(UINT radio)
{
    // The insert radios are indexed by offset from kInsertKey, so the three insert ids must be
    // consecutive from it.
    m_controls.insertRadios[radio - kInsertKey]->SetCheck(1);
    m_controls.keyField->SetVisible(radio == kInsertKey);
    m_controls.mouse->SetVisible(radio == kInsertMouse);
    m_controls.delayField->SetVisible(radio == kInsertDelay);
    if (radio == kInsertKey) {
        m_controls.keyField->SetTitle(L"");
        // With no captured key, an insert from the key field does nothing.
        m_capturedKey = 0;
    } else if (radio == kInsertMouse) {
        m_controls.mouse->SetCurSel(0);
    } else {
        m_controls.delayField->SetTitle(L"");
    }
}

void MacroPage::AddMacro()
{
    const std::wstring name = MakeDefaultMacroName(Text(kMacroStemText), StoredNames());
    const int id = m_store.AddMacro(name);
    if (id > 0)
        m_list.SetCurSel(m_list.AddString(name, id, 0));
}

void MacroPage::DeleteMacro()
{
    const int id = SelectedMacroId();
    // The list row goes only after the store has deleted the macro.
    if (id <= 0 || !m_store.DeleteMacro(id))
        return;
    const int row = m_list.GetCurSel();
    m_list.DeleteItem(row);
    m_host.KeyTableChanged();
    // Deleting row 3 selects row 2. Deleting row 0 selects the new row 0, and an emptied list
    // selects −1.
    m_list.SetCurSel(m_list.GetItemCount() > 0 ? std::max(row - 1, 0) : -1);
}

void MacroPage::Paste()
{
    MacroData source;
    // A source deleted since the copy gives nothing to paste.
    if (m_copySource <= 0 || !m_store.GetMacro(m_copySource, source))
        return;
    const int id = DuplicateMacro(m_store, m_copySource, StoredNames());
    MacroData copy;
    if (id > 0 && m_store.GetMacro(id, copy))
        m_list.AddString(copy.name, id, 0);
}

void MacroPage::ImportMacro()
{
    if (m_host.ImportMacro())
        m_list.SetCurSel(m_list.GetItemCount() - 1); // the import is appended
}

void MacroPage::RenameFromList(int row)
{
    // An out-of-range row gives id 0 and the rename is ignored.
    const int id = row >= 0 && row < m_list.GetItemCount() ? int(m_list.GetItemData(row)) : 0;
    MacroData macro;
    if (id <= 0 || !m_store.GetMacro(id, macro))
        return;
    const std::wstring text = m_list.GetItemText(row);
    int refusal = 0;
    // A blocked name gets message 621. An empty name, or a rename the store refuses, gets 330.
    if (IsBlockedName(text))
        refusal = kBlockedNameText;
    else if (text.empty() || !m_store.RenameMacro(id, text))
        refusal = kEmptyNameText;
    if (refusal == 0)
        return;
    m_host.ShowMessageBox(Text(refusal), Text(kMacroStemText), 0);
    // On refusal the row goes back to the stored name in its shown form.
    m_list.ModifyItemString(row, macro.name);
}

void MacroPage::SaveSettings()
{
    const int id = SelectedMacroId();
    MacroData macro;
    if (id <= 0 || !m_store.GetMacro(id, macro))
        return;
    const int typed = ReadNumber(m_controls.playTimes->GetTitle());
    // "0" becomes 1, "250" becomes 99, and text without digits becomes 1. The field is rewritten
    // whenever clamping changed the value.
    macro.play_times = std::clamp(typed, kMinPlayTimes, kMaxPlayTimes);
    if (macro.play_times != typed)
        m_controls.playTimes->SetTitle(std::to_wstring(macro.play_times).c_str());
    macro.delay_type = DelayMode();
    // Modes other than Fixed store 10 as the delay.
    macro.delay_time = macro.delay_type == MacroDelayType::Fixed ? ReadNumber(FixedDelayText()) : kDefaultFixedDelay;
    if (m_store.UpdateMacroSettings(macro))
        m_host.KeyTableChanged();
}

void MacroPage::SaveEvents()
{
    const int id = SelectedMacroId();
    // The list replaces all stored events for the macro, with record indexes renumbered in list
    // order.
    if (id > 0 && m_store.ReplaceMacroEvents(id, m_events->Rows(id)))
        m_host.KeyTableChanged();
}

// Puts the insert panel's key (a press and a release), mouse button (the same) or delay (the
// delay of the event before the place) after the selected event or at the end.
void MacroPage::InsertEvents()
{
    if (SelectedMacroId() <= 0)
        return;
    const int selected = m_events->Selected();
    // With 5 events and row 2 selected, place is 3. With nothing selected, or "at the end" chosen,
    // place is 5.
    const bool atEnd = m_controls.position->GetCurSel() == kAtTheEnd || selected < 0;
    const int place = atEnd ? m_events->Count() : selected + 1;
    if (m_controls.delayField->IsVisible()) {
        const std::wstring typed = m_controls.delayField->GetTitle();
        // Place 0 occurs only for an empty list, where no event precedes the place to take the
        // delay.
        if (typed.empty() || place == 0)
            return;
        // A typed 50000 is stored as 31000.
        m_events->SetDelay(place - 1, std::clamp(ReadNumber(typed), 0, kMaxRecordedDelayMs));
        SaveEvents();
        return;
    }
    std::wstring name;
    int code = 0;
    if (m_controls.keyField->IsVisible()) {
        name = m_controls.keyField->GetTitle();
        code = m_capturedKey;
    } else if (m_controls.mouse->GetCurSel() >= 0) {
        // The mouse name is the language text at 307 plus the item's index, and the code is the
        // item's data.
        name = Text(kFirstMouseText + m_controls.mouse->GetCurSel());
        code = int(m_controls.mouse->GetCurData());
    }
    // A blank key field, or a mouse item with data 0, inserts nothing.
    if (code == 0)
        return;
    m_events->InsertKeyPair(place, name, code);
    SaveEvents();
}

int MacroPage::DelayMode() const
{
    // Returns 1 to 3 for the first checked radio, matching the MacroDelayType values. With none
    // checked, it returns Recorded.
    for (int i = 0; i < 3; ++i)
        if (m_controls.delayRadios[i]->GetCheck())
            return i + 1;
    return MacroDelayType::Recorded;
}

std::wstring MacroPage::FixedDelayText() const { return m_controls.fixedDelay->GetEditText(); }

void MacroPage::ShowRecordingButtons(bool recording)
{
    m_controls.start->SetVisible(recording ? 0 : 1);
    m_controls.stop->SetVisible(recording ? 1 : 0);
}

void MacroPage::EnableEditing(bool enabled)
{
    // Editing and making controls and the page tabs are all switched together.
    EnableControls(enabled, enabled);
    m_host.EnablePageTabs(enabled);
}

void MacroPage::EnableControls(bool editing, bool making)
{
    // Editing controls also need at least one macro in the list.
    const bool any = editing && m_list.GetItemCount() > 0;
    for (Lumo::MControl* control : m_controls.editing)
        control->SetEnabled(any ? 1 : 0);
    for (Lumo::MControl* control : m_controls.making)
        control->SetEnabled(making ? 1 : 0);
    // The fixed-delay field is enabled only while editing is allowed and Fixed is checked.
    m_controls.fixedDelay->SetEnabled(any && DelayMode() == MacroDelayType::Fixed ? 1 : 0);
}

int MacroPage::EventCount() const { return m_events->Count(); }

void MacroPage::SetEventDelay(int index, int delay) { m_events->SetDelay(index, delay); }

void MacroPage::AppendEvent(const RecordedEvent& event) { m_events->Append(event); }

void MacroPage::OpenPasteMenu()
{
    Lumo::PaintManager* manager = m_controls.macros->GetManager();
    // Without a paint manager there is no window to open the menu on.
    if (!manager)
        return;
    auto menu = std::make_unique<Lumo::MenuWnd>(m_controls.macros);
    // If Create fails, the unique_ptr deletes the menu.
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
        // Menu messages are consumed whatever command they carry.
        if (lParam == Lumo::LPARAM(kPasteCommand))
            Paste();
        return true;
    }
    return OnKeyMessage(message, wParam, lParam);
}

bool MacroPage::OnKeyMessage(UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam)
{
    const int mode = m_recorder.CaptureMode();
    // While idle, the key message is left for the window's normal handling.
    if (mode == MacroRecorder::kIdle)
        return false;
    if (message == Lumo::WM_CHAR)
        return true; // a key being recorded or caught types nothing
    bool pressed = false;
    if (!IsKeyMessage(message, pressed))
        return false;
    if (mode == MacroRecorder::kKeyField) {
        // The key field takes presses only; releases are consumed without effect.
        if (pressed)
            CaptureKey(wParam);
        return true;
    }
    platform::KeyHookEvent event;
    // During recording, window key messages reach the recorder as hook events.
    WindowKeyToHookEvent(message, wParam, lParam, event);
    m_recorder.OnHookEvent(&event);
    return true;
}

void MacroPage::CaptureKey(Lumo::WPARAM wParam)
{
    const KeyName key = GetKeyName(int(wParam), KeyEventSource::RawInput);
    // Keys without a name are ignored. The key stored is the looked-up virtual key, not wParam.
    if (key.name.empty())
        return;
    m_capturedKey = key.virtualKey;
    m_controls.keyField->SetTitle(key.name.c_str());
}

} // namespace keystead::macros
