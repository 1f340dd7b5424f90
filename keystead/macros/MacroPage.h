#pragma once
#include "base/Page.h"
#include "macros/MacroRecorder.h"

#include <memory>
#include <string>
#include <vector>

class DataStore;
struct MacroRecordData;

namespace Lumo {
class CArea;
class CImageButton;
class CRadioButton;
class CRecordList;
class DListBox;
class MButton;
class MComboBox;
class MControl;
class MEdit;
class MText;
} // namespace Lumo

namespace platform {
class FileDialog;
}

namespace keystead::keys {
class PagePrompts;
}

namespace keystead::macros {

// What the macro page needs of the program around it.
class MacroPageHost {
public:
    virtual ~MacroPageHost() = default;
    // The key table changed (a macro's events, settings or existence): the software key
    // execution takes it again.
    virtual void KeyTableChanged() = 0;
    // The main window's page tabs, disabled while a macro is being recorded.
    virtual void EnablePageTabs(bool enabled) = 0;
    // While on (a recording), the keyboard's own keys reach the window as key messages whatever
    // window has the focus, and nowhere else.
    virtual void CaptureKeyboard(bool on) = 0;
};

// The macro page of the main window: the macro list, the events of the selected macro with
// recording, moving, deleting, re-timing and inserting, and how a macro repeats. Every edit is
// written to the store at once.
class MacroPage : public base::Page, private RecordingPage {
public:
    // Control ids.
    static constexpr Lumo::UINT kBackground = 205;
    static constexpr Lumo::UINT kListTitle = 206;
    static constexpr Lumo::UINT kMacroList = 207;
    static constexpr Lumo::UINT kInsertTitle = 208;
    static constexpr Lumo::UINT kInsertPosition = 209;
    static constexpr Lumo::UINT kInsertKey = 210;
    static constexpr Lumo::UINT kInsertMouse = 211;
    static constexpr Lumo::UINT kInsertDelay = 212;
    static constexpr Lumo::UINT kKeyField = 213;
    static constexpr Lumo::UINT kDelayField = 214;
    static constexpr Lumo::UINT kMouseList = 215;
    static constexpr Lumo::UINT kInsert = 216;
    static constexpr Lumo::UINT kAddMacro = 217;
    static constexpr Lumo::UINT kDeleteMacro = 218;
    static constexpr Lumo::UINT kCopyMacro = 219;
    static constexpr Lumo::UINT kImportMacro = 220;
    static constexpr Lumo::UINT kExportMacro = 221;
    static constexpr Lumo::UINT kRenameMacro = 222;
    static constexpr Lumo::UINT kPlayTimes = 223;
    static constexpr Lumo::UINT kPlayTimesTitle = 224;
    static constexpr Lumo::UINT kRecordedDelays = 225;
    static constexpr Lumo::UINT kNoDelays = 226;
    static constexpr Lumo::UINT kFixedDelay = 227;
    static constexpr Lumo::UINT kFixedDelayField = 228;
    static constexpr Lumo::UINT kFixedDelayUnit = 229;
    static constexpr Lumo::UINT kStartRecording = 230;
    static constexpr Lumo::UINT kStopRecording = 231;
    static constexpr Lumo::UINT kSettingsPanel = 232;
    static constexpr Lumo::UINT kEventsTitle = 233;
    static constexpr Lumo::UINT kEditDelay = 234;
    static constexpr Lumo::UINT kMoveUp = 235;
    static constexpr Lumo::UINT kMoveDown = 236;
    static constexpr Lumo::UINT kDeleteEvent = 237;
    static constexpr Lumo::UINT kEventsPanel = 238;
    static constexpr Lumo::UINT kKeyColumn = 239;
    static constexpr Lumo::UINT kActionColumn = 240;
    static constexpr Lumo::UINT kDelayColumn = 241;
    static constexpr Lumo::UINT kEventList = 242;
    static constexpr Lumo::UINT kSaveEvents = 243;
    // The paste command of the macro list's context menu.
    static constexpr Lumo::UINT kPasteCommand = 610;
    static constexpr Lumo::UINT kMenuMessage = 1827;

    // `clock` times recorded events (tests hand in their own).
    MacroPage(DataStore& store, MacroPageHost& host, keys::PagePrompts& prompts,
              MillisecondClock clock = SteadyMilliseconds);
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

    // Reads the macros again (a new model, a restore of defaults): the first is shown.
    void Reload();
    int SelectedMacroId() const override;
    int CaptureMode() const { return recorder_.CaptureMode(); }
    int CapturedKey() const { return capturedKey_; }
    // Pastes the remembered macro (the context menu's command).
    void Paste();

private:
    // RecordingPage
    int DelayMode() const override;
    std::wstring FixedDelayText() const override;
    void ShowRecordingButtons(bool recording) override;
    void EnableEditing(bool enabled) override;
    void SetKeyCapture(bool on) override { host_.CaptureKeyboard(on); }
    void SaveEventsAndRefresh() override { SaveEvents(); }
    int EventCount() const override;
    void SetEventDelay(int index, int delay) override;
    void AppendEvent(const RecordedEvent& event) override;

    void EnableControls(bool enabled);
    void CreateListControls(Lumo::MTabLayout& container);
    void CreateEventControls(Lumo::MTabLayout& container);
    void CreateSettingsControls(Lumo::MTabLayout& container);
    void OnClick(Lumo::UINT id);
    void ShowMacro();
    void AddMacro();
    void DeleteMacro();
    void RenameFromList(int row);
    void OpenPasteMenu();
    bool OnKeyMessage(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam);
    void ExportMacroFile();
    void ImportMacroFile();
    void SaveSettings();
    void SaveEvents();
    void MoveEvent(int step);
    void DeleteEvent();
    void InsertEvents();
    void ShowInsertField(Lumo::UINT radio);
    void SelectDelayMode(int mode);
    void CaptureKey(Lumo::UINT message, Lumo::WPARAM wParam, Lumo::LPARAM lParam);
    std::vector<std::wstring> StoredNames() const;
    int AddListItem(const std::wstring& storedName, int id);

    DataStore& store_;
    MacroPageHost& host_;
    keys::PagePrompts& prompts_;
    MacroRecorder recorder_;
    std::unique_ptr<platform::FileDialog> files_;
    int copySource_ = 0;
    int capturedKey_ = 0;
    std::vector<Lumo::MControl*> editing_; // enabled together, disabled while recording

    Lumo::DListBox* macros_ = nullptr;
    Lumo::CRecordList* events_ = nullptr;
    Lumo::MComboBox* position_ = nullptr;
    Lumo::MComboBox* mouse_ = nullptr;
    Lumo::MEdit* keyField_ = nullptr;
    Lumo::MEdit* delayField_ = nullptr;
    Lumo::MEdit* playTimes_ = nullptr;
    Lumo::MEdit* fixedDelay_ = nullptr;
    Lumo::CRadioButton* insertRadios_[3] = {};
    Lumo::CRadioButton* delayRadios_[3] = {};
    Lumo::MButton* start_ = nullptr;
    Lumo::MButton* stop_ = nullptr;
    Lumo::MTabLayout* container_ = nullptr;
};

} // namespace keystead::macros
