/*
 * Runs the modal dialog that gives one key of one profile a function. The constructor fixes the
 * mode, Open creates and centres the fixed-size popup, and InitUI builds every control at
 * rectangles from Place. OnInitDialog then lets ShowModeControls show whichever of the field,
 * browse button or value list the mode needs, and fill that list. The mode list holds a single
 * item whose data is the dialog's mode, so every later read of it returns m_mode. A confirm click
 * goes to ConfirmCustomKey, which stores a macro or shortcut directly and hands modes 8 to 11 to
 * ConfirmKeyData and the KeyDataEntry helpers.
 */
#include "keys/CustomKeyDlg.h"

#include "keycodes/KeyFunction.h"
#include "keycodes/KeyFunctionNames.h"
#include "keys/KeyDataEntry.h"
#include "keys/PagePrompts.h"
#include "lumo/CArea.h"
#include "lumo/CCheckButton.h"
#include "lumo/MButton.h"
#include "lumo/MComboBox.h"
#include "lumo/MEdit.h"
#include "lumo/MText.h"
#include "lumo/Notifications.h"
#include "macros/MacroModel.h"
#include "base/Language.h"
#include "base/ProfileNames.h"
#include "platform/desktop/FileDialog.h"
#include "platform/text/TextCodec.h"
#include "profiles/ExchangeTexts.h"
#include "store/DataStore.h"

using keystead::base::GetCurrentLanguageId;
using keystead::base::GetLanguageText;
using keystead::base::GetProfileDisplayName;
using keystead::macros::GetMacroDisplayName;
using keystead::macros::kMacroStemText;
using keystead::store::DataStore;
using keystead::store::KeyMacroData;
using keystead::store::MacroData;
using keystead::store::ProfileData;

using keystead::keycodes::GetCustomKeyDialogKeyName;
using keystead::keycodes::KeyTipLabelText;
using keystead::keycodes::ShortcutLabelText;
using keystead::keycodes::kNormalLayer;
using keystead::keycodes::kShortcutCount;

namespace keystead::keys {

using namespace Lumo;

namespace {

// Language text numbers, read through Text.
constexpr int kTitleMacroText = 206;
constexpr int kProfileStemText = 65;
constexpr int kCloseTip = 1;
constexpr int kModeLabelText = 204;
constexpr int kOpenFileTip = 218;
constexpr int kConfirmText = 22;
constexpr int kNoActionsText = 293;
// Captions of the four modifier boxes, in the order of their ids kShift to kShift + 3.
constexpr const wchar_t* kModifierNames[] = {L"Shift", L"Ctrl", L"Win", L"Alt"};

// Text colours are ARGB values, while the panel fill below takes a COLORREF.
constexpr ARGB kTitleColor = 0xFFE6EDF5;
constexpr ARGB kLabelColor = 0xFFB4C0CC;
constexpr COLORREF kPanelColor = 0x00302820;

// Where each control sits in a client rectangle of the dialog's fixed size.
struct Placement {
    Rect title, close, panel, keyName, modeLabel, modeList, valueLabelRow, valueList, keyField, openFile, confirm;
    Rect modifier[4];
};

// Launch mode keeps room right of the field for the browse button.
Placement Place(Rect c, bool launch)
{
    // With a client right edge of 660, the field ends at 560 in launch mode and at 600 otherwise,
    // and the browse button takes 570 to 600, so it only fits beside the shorter field. The value
    // list and the field share one rectangle because ShowModeControls shows only one of them.
    Placement p;
    p.title = Rect(24, 1, c.right - 60, 44);
    p.close = Rect(c.right - 40, 8, c.right - 10, 38);
    p.panel = Rect(20, 56, c.right - 20, c.bottom - 74);
    p.keyName = Rect(40, 70, c.right - 40, 120);
    p.modeLabel = Rect(60, 140, 230, 172);
    p.modeList = Rect(240, 138, c.right - 60, 174);
    p.valueList = Rect(240, 196, c.right - 60, 232);
    p.keyField = Rect(240, 196, c.right - (launch ? 100 : 60), 232);
    for (int i = 0; i < 4; ++i)
        p.modifier[i] = Rect(240 + i * 90, 244, 320 + i * 90, 268);
    p.openFile = Rect(c.right - 90, 199, c.right - 60, 229); // its picture's size, beside the field
    // A 120-wide button centred horizontally: 270 to 390 for a right edge of 660.
    p.confirm = Rect(c.right / 2 - 60, c.bottom - 58, c.right / 2 + 60, c.bottom - 22);
    return p;
}

std::wstring Text(int number) { return GetLanguageText(number); }

// Modes 3 and 7 to 11; the constructor turns any other, such as 5, into the shortcut mode.
bool IsKnownMode(int mode)
{
    return mode == CustomKeyDlg::kMacroMode || (mode >= CustomKeyDlg::kLaunchMode && mode <= CustomKeyDlg::kProfileMode);
}

// The modes whose value is typed into the field rather than chosen from the list.
bool IsTypedMode(int mode)
{
    return mode == CustomKeyDlg::kLaunchMode || mode == CustomKeyDlg::kWebMode || mode == CustomKeyDlg::kTextMode;
}

// The dialog's title, and the mode list's one item: the key tip label of the mode's kind.
int TitleText(int mode) { return mode == CustomKeyDlg::kProfileMode ? CustomKeyDlg::kSwitchProfileText : KeyTipLabelText(mode); }

// Replaces only the first %d with the number; a text without one comes back unchanged. For example
// "at most %d" with 40 gives "at most 40".
std::wstring WithNumber(std::wstring text, size_t number)
{
    if (const size_t at = text.find(L"%d"); at != std::wstring::npos)
        text.replace(at, 2, std::to_wstring(number));
    return text;
}

} // namespace

// Keeps references to the store, the prompts and the file chooser, so they must outlive the
// dialog; no window exists until Open.
CustomKeyDlg::CustomKeyDlg(int keyCode, int profile, int mode, DataStore& store, PagePrompts& prompts,
                           platform::FileDialog& files)
    : m_keyCode(keyCode), m_profile(profile), m_mode(IsKnownMode(mode) ? mode : kShortcutMode), m_store(store),
      m_prompts(prompts), m_files(files)
{
}

CustomKeyDlg::~CustomKeyDlg() = default;

// Returns the new window's handle, or null when creation failed, in which case nothing is centred
// and the caller must not run the dialog.
HWND CustomKeyDlg::Open(MWindow& owner)
{
    const HWND created = Create(owner.GetSafeHwnd(), L"CustomKeyDlg", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                WS_EX_TOOLWINDOW, Rect(0, 0, kWidth, kHeight));
    if (created)
        CenterWindow(&owner);
    return created;
}

void CustomKeyDlg::InitUI(Rect client)
{
    m_pm.SetPaintPause(0);
    LoadBKImage(L"bk_prompt.png");
    SetBackMode(BACK_MODE_NINEGRID, 30);
    // The layout follows the constructor's mode, which is the only mode the list offers.
    const Placement p = Place(client, m_mode == kLaunchMode);
    const std::wstring title = Text(TitleText(m_mode));

    if (auto* back = static_cast<CArea*>(CreateArea(L"CArea", kBackground, Rect(1, 1, client.right - 1, 45))))
        back->SetTransparent(30, 0, 0x00000000);
    if (auto* panel = static_cast<CArea*>(CreateArea(L"CArea", kPanel, p.panel))) {
        panel->SetColor(kPanelColor);
        panel->SetFrame(1, 0xFF3A4654);
    }
    if (auto* text = static_cast<MText*>(CreateControl(L"MText", kTitle, p.title, title.c_str()))) {
        text->SetFont(nullptr, 18, FontStyleBold);
        text->SetTextColor(kTitleColor);
        text->EnableVCenter(1);
    }
    if (auto* close = static_cast<MButton*>(CreateControl(L"CImageButton", kClose, p.close, L""))) {
        close->SetImage(L"main_sysbtn_close.png", 4);
        close->SetTooltip(Text(kCloseTip).c_str());
    }
    if (auto* name = static_cast<MText*>(CreateControl(L"MText", kKeyName, p.keyName,
                                                       GetCustomKeyDialogKeyName(m_keyCode).c_str()))) {
        name->SetFont(nullptr, 26, FontStyleBold);
        name->SetTextColor(0xFF29B6D9);
        name->SetAlignment(DT_CENTER);
        name->EnableVCenter(1);
    }
    if (auto* label = static_cast<MText*>(CreateControl(L"MText", kModeLabel, p.modeLabel, Text(kModeLabelText).c_str()))) {
        label->SetTextColor(kLabelColor);
        label->SetFontWidth(15);
        label->EnableVCenter(1);
    }
    if (auto* modes = static_cast<MComboBox*>(CreateControl(L"MComboBox", kModeList, p.modeList))) {
        modes->SetBackImage(L"img_combobox.png");
        // The single item carries the mode as its data; ShowModeControls and ConfirmCustomKey read
        // the mode back from here.
        modes->AddItem(title.c_str(), m_mode);
        modes->SetCurSel(0);
    }
    if (auto* values = static_cast<MComboBox*>(CreateControl(L"MComboBox", kValueList, p.valueList)))
        values->SetBackImage(L"img_combobox.png");
    // The modifier boxes belong to a function no mode offers; the field and the file button
    // show in the modes that need them.
    if (auto* field = static_cast<MEdit*>(CreateControl(L"MEdit", kKeyField, p.keyField, L"", 0))) {
        field->SetImage(L"img_edit.png", 4);
        field->SetTextColor(kTitleColor);
    }
    // Box i gets id kShift + i and caption kModifierNames[i].
    for (UINT i = 0; i < 4; ++i)
        if (auto* box = static_cast<CCheckButton*>(
                CreateControl(L"CCheckButton", kShift + i, p.modifier[i], kModifierNames[i], 0)))
            box->SetImage(L"btn_checkbox.png", 8);
    if (auto* open = static_cast<MButton*>(CreateControl(L"CImageButton", kOpenFile, p.openFile, L"", 0))) {
        open->SetImage(L"btn_openfile.png", 4);
        open->SetTooltip(Text(kOpenFileTip).c_str());
    }
    if (auto* confirm = static_cast<MButton*>(CreateControl(L"MButton", kConfirm, p.confirm, Text(kConfirmText).c_str())))
        confirm->SetImage(L"btn_apply.png", 4);
}

// Moves the controls InitUI placed, looked up by id, to a fresh Placement; the title background
// area is not among them, and missing controls are skipped.
void CustomKeyDlg::UISize(Rect client)
{
    const Placement p = Place(client, m_mode == kLaunchMode);
    const std::pair<UINT, Rect> places[] = {{kTitle, p.title},         {kClose, p.close},         {kPanel, p.panel},
                                            {kKeyName, p.keyName},     {kModeLabel, p.modeLabel}, {kModeList, p.modeList},
                                            {kValueList, p.valueList}, {kKeyField, p.keyField},   {kOpenFile, p.openFile},
                                            {kConfirm, p.confirm}};
    for (const auto& [id, rect] : places)
        if (MControl* c = GetControl(id))
            c->SetRect(rect);
    for (UINT i = 0; i < 4; ++i)
        if (MControl* c = GetControl(kShift + i))
            c->SetRect(p.modifier[i]);
}

// The base class runs first; ShowModeControls then finds the controls InitUI created and sets
// their visibility for the mode.
int CustomKeyDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    ShowModeControls();
    return 1;
}

// Null when no control has the id or it is of another type; the callers check before use.
MComboBox* CustomKeyDlg::Combo(UINT id) { return dynamic_cast<MComboBox*>(GetControl(id)); }

MEdit* CustomKeyDlg::Field() { return dynamic_cast<MEdit*>(GetControl(kKeyField)); }

void CustomKeyDlg::ShowModeControls()
{
    MComboBox* modes = Combo(kModeList);
    MComboBox* values = Combo(kValueList);
    if (!modes || !values)
        return;
    // The mode is read from the mode list's current item rather than m_mode; with its single item
    // both are the same.
    const int mode = static_cast<int>(modes->GetCurData());
    const bool typed = IsTypedMode(mode);
    // Ids kShift to kOpenFile - 1 are the four modifier boxes, hidden in every mode.
    for (UINT id = kShift; id < kOpenFile; ++id)
        if (MControl* c = GetControl(id))
            c->SetVisible(0);
    if (MControl* open = GetControl(kOpenFile))
        open->SetVisible(mode == kLaunchMode ? 1 : 0);
    if (MEdit* field = Field())
        field->SetVisible(typed ? 1 : 0);
    values->SetVisible(typed ? 0 : 1);
    // Emptied before refilling so repeated calls do not add items twice; typed modes leave it
    // empty.
    values->DelAllItems();
    if (typed)
        return;
    if (mode == kProfileMode) {
        FillProfiles(*values);
        return;
    }
    if (mode == kMacroMode) {
        std::vector<MacroData> macros;
        m_store.GetMacros(macros);
        const int language = GetCurrentLanguageId();
        const std::wstring stem = Text(kMacroStemText);
        // Item data is the macro id, which ConfirmCustomKey stores as the assignment's value.
        for (const MacroData& m : macros)
            values->AddItem(GetMacroDisplayName(m.name, language, stem).c_str(), m.macro_id);
    } else {
        // Items 1 to kShortcutCount, each carrying its own number as data.
        for (int n = 1; n <= kShortcutCount; ++n)
            values->AddItem(Text(ShortcutLabelText(n)).c_str(), n);
    }
    // The first item is preselected so confirm works without an explicit choice.
    values->SetCurSel(0);
}

// The profiles as the profile list shows them; the first other than the key's own is chosen, as
// a key rarely switches to the profile it belongs to.
void CustomKeyDlg::FillProfiles(MComboBox& values)
{
    // Example: profiles 1, 2 and 3 with the key in profile 1 select the item of profile 2; with
    // only profile 1 stored, chosen stays -1 and the first item is selected. Each item's data is
    // the profile id, its text the display name that ConfirmKeyData stores.
    std::vector<ProfileData> profiles;
    m_store.GetProfiles(profiles);
    const int language = GetCurrentLanguageId();
    const std::wstring stem = Text(kProfileStemText);
    int chosen = -1;
    for (const ProfileData& p : profiles) {
        const int index = values.AddItem(GetProfileDisplayName(p.name, language, stem).c_str(), p.profile);
        if (chosen < 0 && p.profile != m_profile)
            chosen = index;
    }
    values.SetCurSel(chosen < 0 ? 0 : chosen);
}

// Cancelling leaves the field untouched; an unavailable chooser shows a message under the dialog's
// title; a chosen non-empty path, converted from UTF-8, replaces the field's text.
void CustomKeyDlg::BrowseForProgram()
{
    platform::FileDialogRequest request;
    request.title = platform::ToUtf8(Text(kOpenFileTip));
    request.filterName = "All files (*)";
    request.pattern = "*";
    const platform::FileDialogResult result = m_files.Run(request);
    if (result.outcome == platform::FileDialogResult::Outcome::Unavailable)
        m_prompts.ShowMessageBox(Text(profiles::ExchangeText::kNoFileChooser), Text(TitleText(m_mode)), 0);
    else if (result.outcome == platform::FileDialogResult::Outcome::Chosen && !result.path.empty() && Field())
        Field()->SetEditText(platform::FromUtf8(result.path).c_str());
}

// The profile mode builds its entry from the value list's selection, the id from item data and the
// name from item text; the typed modes build it from the field, or from an empty text when the
// field is missing. Any problem shows a message and leaves the dialog open.
void CustomKeyDlg::ConfirmKeyData(int mode)
{
    KeyDataEntry entry;
    EntryProblem problem = EntryProblem::None;
    if (mode == kProfileMode) {
        MComboBox* values = Combo(kValueList);
        const int sel = values ? values->GetCurSel() : -1;
        if (sel < 0)
            problem = EntryProblem::Empty;
        else
            entry = MakeProfileEntry(static_cast<int>(values->GetCurData()), values->GetItemText(sel));
    } else {
        problem = MakeTypedEntry(mode, Field() ? Field()->GetEditText() : std::wstring(), entry);
    }
    if (problem != EntryProblem::None) {
        const std::wstring message = problem == EntryProblem::Empty ? Text(kEmptyEntryText)
                                                                    : WithNumber(Text(kLongEntryText), EntryLimit(mode));
        m_prompts.ShowMessageBox(message, Text(TitleText(mode)), 0);
        return;
    }
    // Only the key's place is set here; SaveKeyDataAssignment fills in the type, the value and the
    // tip text from the entry.
    KeyMacroData assignment;
    assignment.profile = m_profile;
    assignment.fn_layer = kNormalLayer;
    assignment.key_code = m_keyCode;
    // Nothing stored (the store refused the row) leaves the key as it was.
    if (SaveKeyDataAssignment(m_store, entry, assignment) > 0)
        DoOK();
    else
        DoCancel();
}

// Modes 8 to 11 go to ConfirmKeyData; the macro and shortcut modes store the mode as type, the
// selected item's data as value and its text as description.
void CustomKeyDlg::ConfirmCustomKey()
{
    MComboBox* modes = Combo(kModeList);
    MComboBox* values = Combo(kValueList);
    if (!modes || !values)
        return;
    const int mode = static_cast<int>(modes->GetCurData());
    if (mode >= kLaunchMode && mode <= kProfileMode) {
        ConfirmKeyData(mode);
        return;
    }
    const int value = static_cast<int>(values->GetCurData());
    const int sel = values->GetCurSel();
    const std::wstring label = sel >= 0 ? values->GetItemText(sel) : std::wstring();
    // A macro needs a selected item whose macro has at least one action; the shortcut mode has no
    // such check.
    if (mode == kMacroMode && (sel < 0 || m_store.CountMacroActions(value) <= 0)) {
        m_prompts.ShowMessageBox(Text(kNoActionsText), Text(kTitleMacroText), 0);
        return;
    }
    KeyMacroData record;
    record.profile = m_profile;
    record.fn_layer = kNormalLayer;
    record.key_code = m_keyCode;
    record.macro_type = mode;
    record.macro_value = value;
    record.macro_desc = label;
    m_store.SaveKeyAssignment(record);
    DoOK();
}

// Only clicks are handled: close cancels, a click on the mode list reapplies the mode, and confirm
// and browse run their actions. Always returns 0.
int CustomKeyDlg::OnMessage(UINT id, UINT code, UINT, LPARAM)
{
    if (id == kClose && code == MN_CLICK)
        DoCancel();
    else if (id == kModeList && code == MN_CLICK)
        ShowModeControls();
    else if (id == kConfirm && code == MN_CLICK)
        ConfirmCustomKey();
    else if (id == kOpenFile && code == MN_CLICK)
        BrowseForProgram();
    return 0;
}

} // namespace keystead::keys
