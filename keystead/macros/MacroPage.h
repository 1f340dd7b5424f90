#pragma once
#include "base/Page.h"
#include "macros/MacroListView.h"
#include "macros/MacroPageControls.h"
#include "macros/MacroPageHost.h"
#include "macros/MacroRecorder.h"

#include <memory>
#include <string>
#include <vector>

namespace keystead::store { class DataStore; }

namespace keystead::macros {

class MacroEventList;

// The macro page of the main window: the macro list, the events of the selected macro with
// recording, moving, deleting, re-timing and inserting, and how a macro repeats. Every edit is
// written to the store at once.
class MacroPage : public base::Page, public MacroPageIds, private RecordingPage {
public:
    // `clock` times recorded events (tests hand in their own).
    MacroPage(store::DataStore& store, MacroPageHost& host, MillisecondClock clock = SteadyMilliseconds);
    ~MacroPage() override;

    void Create(Lumo::MTabLayout& container, Lumo::Rect client) override;
    void Layout(Lumo::Rect client) override;
    bool OnControlMessage(Lumo::UINT id, Lumo::UINT code, Lumo::UINT wParam, Lumo::LPARAM lParam) override;
    void ApplyLanguage() override;
    void OnSelected() override {}
    // The paste command of the macro list's menu, and the window's key messages: its own keys
    // and, while recording, the keyboard's keys the host posts to it
    // (MacroPageHost::CaptureKeyboard). Keys are recorded while recording and caught by the key
    // field while it has the focus.
    bool OnPageMessage(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam) override;

    // The macro list for the exchange commands, usable before Create: an import appends to it.
    base::ItemListView& MacroList() { return m_list; }
    // Reads the macros again (a new model, a restore of defaults): the first is shown.
    void Reload() override;
    int SelectedMacroId() const override;
    int CaptureMode() const { return m_recorder.CaptureMode(); }
    int CapturedKey() const { return m_capturedKey; }
    // Pastes the remembered macro (the context menu's command).
    void Paste();

private:
    // RecordingPage
    int DelayMode() const override;
    std::wstring FixedDelayText() const override;
    void ShowRecordingButtons(bool recording) override;
    void EnableEditing(bool enabled) override;
    void SetKeyCapture(bool on) override { m_host.CaptureKeyboard(on); }
    void SaveEventsAndRefresh() override { SaveEvents(); }
    int EventCount() const override;
    void SetEventDelay(int index, int delay) override;
    void AppendEvent(const RecordedEvent& event) override;

    bool Ready() const { return m_events != nullptr; }
    // The editing controls while the list holds a macro; add and import unless `making` is off.
    void EnableControls(bool editing, bool making = true);
    void OnClick(Lumo::UINT id);
    void ShowMacro();
    void AddMacro();
    void DeleteMacro();
    void ImportMacro();
    void RenameFromList(int row);
    void OpenPasteMenu();
    bool OnKeyMessage(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam);
    void SaveSettings();
    void SaveEvents();
    void InsertEvents();
    void ShowInsertField(Lumo::UINT radio);
    void SelectDelayMode(int mode);
    void CaptureKey(Lumo::WPARAM wParam);
    std::vector<std::wstring> StoredNames() const;

    store::DataStore& m_store;
    MacroPageHost& m_host;
    MacroRecorder m_recorder;
    MacroListView m_list;
    MacroPageControls m_controls;
    std::unique_ptr<MacroEventList> m_events; // made with the controls
    int m_copySource = 0;
    int m_capturedKey = 0;
};

} // namespace keystead::macros
