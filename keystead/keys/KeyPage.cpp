/*
 * Builds and runs the key page: the keyboard picture, the consumer-function picker, the profile
 * list and its five buttons. Create places the controls and, once picture, list and picker all
 * exist, builds Parts, the adapters and models over them; until then most entry points do nothing.
 * A click on the picture selects a key, and a right click opens a menu whose choice returns
 * through OnPageMessage to OnKeyMenuCommand. That method restores or disables the key itself, or
 * opens CustomKeyDlg. A picker choice assigns a key code to the selected key, and ShowProfileKeys
 * and the methods after it answer the profile operations.
 */
#include "keys/KeyPage.h"

#include "keys/CustomKeyDlg.h"
#include "keycodes/KeyFunction.h"
#include "keys/KeyboardPictureAdapter.h"
#include "lumo/CArea.h"
#include "lumo/DListBox.h"
#include "lumo/KeyFuncControl.h"
#include "lumo/KeyboardCtrl.h"
#include "lumo/MButton.h"
#include "lumo/MDialog.h"
#include "lumo/MPanel.h"
#include "lumo/MenuWnd.h"
#include "lumo/Notifications.h"
#include "lumo/PlatformWindow.h"
#include "profiles/ExchangeCommands.h"
#include "profiles/ExchangeDialogs.h"
#include "profiles/NameListAdapter.h"
#include "profiles/ProfileManager.h"
#include "base/Language.h"
#include "store/DataStore.h"

using keystead::base::GetLanguageText;
using keystead::base::ItemListView;
using keystead::store::DataStore;
using keystead::store::KeyMacroData;

using keystead::devicedesc::LayoutPicture;

using keystead::keycodes::ConsumerFunction;
using keystead::keycodes::ConsumerFunctions;
namespace KeyKind = keystead::keycodes::KeyKind;
using keystead::keycodes::kUnassignableKeyCode;

using keystead::profiles::ExchangeCommands;
using keystead::profiles::ExchangeDialogs;
using keystead::profiles::NameListAdapter;
using keystead::profiles::ProfileManager;

namespace keystead::keys {

using namespace Lumo;

namespace {

// Language text numbers, read through GetLanguageText.
constexpr int kPictureTitleText = 304;
constexpr int kUnassignableCaption = 366;
constexpr int kUnassignableText = 365;
constexpr int kDisabledText = 202;
// Picker codes below this are stored as KeyKind::Key and the rest as KeyKind::KeyHigh: 499 gives
// Key, 500 gives KeyHigh.
constexpr int kPickerHighCode = 500;

struct ButtonSpec {
    UINT id;
    const wchar_t* image;
    int tooltip;
};
// Button i takes the ith slot of Placement::buttons, left to right; tooltip is a language text
// number.
constexpr ButtonSpec kButtons[] = {
    {KeyPage::kAddProfile, L"imgbtn_add.png", 28},     {KeyPage::kDeleteProfile, L"imgbtn_del.png", 30},
    {KeyPage::kRenameProfile, L"imgbtn_edit.png", 29}, {KeyPage::kImportProfile, L"imgbtn_import.png", 26},
    {KeyPage::kExportProfile, L"imgbtn_export.png", 27},
};

// The menu entries of a key, in their order: command and text.
constexpr std::pair<int, int> kMenuEntries[] = {
    {KeyPage::kRestoreCommand, 201}, {KeyPage::kMacroCommand, 206},
    {KeyPage::kShortcutCommand, 209}, {KeyPage::kLaunchCommand, 210},
    {KeyPage::kWebCommand, 211}, {KeyPage::kTextCommand, 212},
    {KeyPage::kProfileCommand, CustomKeyDlg::kSwitchProfileText}, {KeyPage::kDisableCommand, 202}};

// The custom key dialog's mode for each command that opens it.
constexpr std::pair<int, int> kDialogCommands[] = {
    {KeyPage::kMacroCommand, CustomKeyDlg::kMacroMode}, {KeyPage::kShortcutCommand, CustomKeyDlg::kShortcutMode},
    {KeyPage::kLaunchCommand, CustomKeyDlg::kLaunchMode}, {KeyPage::kWebCommand, CustomKeyDlg::kWebMode},
    {KeyPage::kTextCommand, CustomKeyDlg::kTextMode}, {KeyPage::kProfileCommand, CustomKeyDlg::kProfileMode}};

// Where the controls sit in the main window's client area: the picture across the top, the
// profile list at the bottom left, the picker beside it.
struct Placement {
    Rect profilePanel, listPanel, list, picture, picker;
    Rect buttons[5];
};

constexpr int kPickerWidth = 905;
constexpr int kPickerHeight = 238;

// Example for a client of 1400 by 900: the bottom strip runs from 658 to 896, the picture fills
// 84,96 to 1396,654, the picker spans 491 to 1396 and the profile panel 84 to 483. The buttons are
// 30 wide and 40 apart from x 96, and the list panel covers 90,704 to 477,890.
Placement Place(Rect c)
{
    Placement p;
    const int bottom = c.bottom - 4;
    const int top = bottom - kPickerHeight;
    p.picture = Rect(84, 96, c.right - 4, top - 4);
    p.picker = Rect(c.right - 4 - kPickerWidth, top, c.right - 4, bottom);
    p.profilePanel = Rect(84, top, p.picker.left - 8, bottom);
    for (int i = 0; i < 5; ++i)
        p.buttons[i] = Rect(p.profilePanel.left + 12 + i * 40, top + 8, p.profilePanel.left + 42 + i * 40, top + 38);
    p.listPanel = Rect(p.profilePanel.left + 6, top + 46, p.profilePanel.right - 6, bottom - 6);
    p.list = Rect(p.listPanel.left + 2, p.listPanel.top + 2, p.listPanel.right - 2, p.listPanel.bottom - 2);
    return p;
}

} // namespace

// The adapters and models over the page's controls.
struct KeyPage::Parts {
    // Members are built in declaration order, each from those above it: keys from picture and
    // picker, profiles from list, exchange from profiles, dialogs from exchange. Reordering the
    // fields would pass on members not yet built. The page's three control pointers must be
    // non-null, which Create checks first.
    Parts(KeyPage& page, DataStore& store, KeyTableSink& keyTable, platform::FileDialog& files,
          ItemListView& macroList)
        : list(*page.m_list), picture(*page.m_picture), picker(*page.m_picker),
          keys(store, picture, picker, keyTable), profiles(store, list, page, page.m_session),
          exchange(store, profiles, list, macroList, page), dialogs(exchange, files, page, list, macroList)
    {
    }
    NameListAdapter list;
    KeyboardPictureAdapter picture;
    FunctionPickerAdapter picker;
    KeyAssignments keys;
    ProfileManager profiles;
    ExchangeCommands exchange;
    ExchangeDialogs dialogs;
};

// Only stores references; the controls and Parts come in Create.
KeyPage::KeyPage(MDialog& window, DataStore& store, base::SessionState& session, KeyPageHost& host,
                 KeyTableSink& keyTable, platform::FileDialog& files, ItemListView& macroList)
    : m_window(window), m_store(store), m_session(session), m_host(host), m_keyTable(keyTable), m_files(files), m_macroList(macroList)
{
}

KeyPage::~KeyPage() = default;

void KeyPage::Create(MTabLayout& container, Rect client)
{
    // Set first, as Control looks every id up through it.
    m_container = &container;
    const Placement p = Place(client);
    if (auto* panel = static_cast<CArea*>(container.CreateArea(L"CArea", kProfilePanel, p.profilePanel)))
        panel->SetTransparent(20, 20, 0x00000000);
    for (int i = 0; i < 5; ++i)
        if (auto* button = static_cast<MButton*>(container.CreateControl(L"CImageButton", kButtons[i].id, p.buttons[i], L"")))
            button->SetImage(kButtons[i].image, 4);
    if (auto* panel = static_cast<CArea*>(container.CreateArea(L"CArea", kListPanel, p.listPanel))) {
        panel->SetTransparent(35, 35, 0x00000000);
        panel->SetFrame(1, 0xFF2A3440);
    }
    m_list = static_cast<DListBox*>(container.CreateControl(L"DListBox", kProfileList, p.list));
    m_picture = static_cast<KeyboardCtrl*>(container.CreateControl(L"KeyboardCtrl", kPicture, p.picture));
    m_picker = static_cast<KeyFuncControl*>(container.CreateControl(L"KeyFuncControl", kPicker, p.picker));
    // Without any of the three controls Parts is never built, and the handlers that check it do
    // nothing.
    if (!m_list || !m_picture || !m_picker)
        return;
    m_list->SetEditImage(L"img_edit.png", 4);
    m_list->SetImage(L"icon//icon_circle.png", 2);
    m_list->EnableShowEdit(1);
    m_picture->SetKeyboardCtrlMode(KeyboardCtrl::kChoose);
    m_picture->EnableKBTips(true);
    m_picker->SetImage(L"img_customkey.png", 4);
    m_picker->InitItemInfo();
    // Built only now that the three controls exist, then given its texts.
    m_parts = std::make_unique<Parts>(*this, m_store, m_keyTable, m_files, m_macroList);
    ApplyLanguage();
}

void KeyPage::Layout(Rect client)
{
    const Placement p = Place(client);
    const std::pair<UINT, Rect> places[] = {{kProfilePanel, p.profilePanel}, {kListPanel, p.listPanel},
                                            {kProfileList, p.list},          {kPicker, p.picker}};
    for (const auto& [id, rect] : places)
        if (MControl* c = Control(id))
            c->SetRect(rect);
    for (int i = 0; i < 5; ++i)
        if (MControl* c = Control(kButtons[i].id))
            c->SetRect(p.buttons[i]);
}

// The page's own control of an id (other pages may use the same numbers).
MControl* KeyPage::Control(UINT id) const { return m_container ? m_container->GetControl(id) : nullptr; }

// Sets the button tooltips, the picture title and the picker's descriptions from the current
// language.
void KeyPage::ApplyLanguage()
{
    for (const ButtonSpec& b : kButtons)
        if (MControl* c = Control(b.id))
            c->SetTooltip(GetLanguageText(b.tooltip).c_str());
    if (m_picture)
        m_picture->SetTitle(GetLanguageText(kPictureTitleText).c_str());
    FillPicker();
}

void KeyPage::FillPicker()
{
    if (!m_picker)
        return;
    // Each consumer function's picker item, found by its code, gets its description text.
    for (const ConsumerFunction& f : ConsumerFunctions())
        m_picker->SetItemDesc(f.code, GetLanguageText(f.descText));
}

void KeyPage::OnSelected() {}

bool KeyPage::OnPageMessage(UINT message, WPARAM, LPARAM lParam)
{
    // Only the key menu's message belongs to the page; its lParam is the chosen command.
    if (message != kKeyMenuMessage)
        return false;
    OnKeyMenuCommand(int(lParam));
    return true;
}

bool KeyPage::OnControlMessage(UINT id, UINT code, UINT, LPARAM)
{
    // Before Parts exists no message is claimed.
    if (!m_parts)
        return false;
    ProfileManager& profiles = m_parts->profiles;
    switch (id) {
    case kAddProfile:
    case kDeleteProfile:
    case kRenameProfile:
    case kImportProfile:
    case kExportProfile:
        // Other notifications from these buttons are claimed but ignored.
        if (code != MN_CLICK)
            return true;
        if (id == kAddProfile)
            profiles.AddProfileItem();
        else if (id == kDeleteProfile)
            profiles.DeleteProfileItem();
        else if (id == kRenameProfile)
            profiles.BeginRenameProfile();
        else if (id == kImportProfile)
            m_parts->dialogs.ImportProfile();
        else
            m_parts->dialogs.ExportProfile();
        return true;
    case kProfileList:
        if (code == MN_CLICK || code == MN_EDITEND)
            profiles.OnProfileListNotify(int(code));
        return true;
    case kPicture:
        if (code == MN_CLICK || code == MN_RCLICK)
            OnPictureClick(code == MN_RCLICK);
        return true;
    case kPicker:
        OnPickerChoice();
        return true;
    default:
        return false;
    }
}

void KeyPage::OnPictureClick(bool right)
{
    // The tick is cleared first so it only shows for a key that has a key code assigned.
    m_picker->SetItemCheckByItemData(0, 0, 0);
    const int key = int(m_picture->GetCurrentKeyValue());
    // A value below 1 means the click hit no key.
    if (key < 1)
        return;
    // The key is remembered even when unassignable, so a following picker choice shows the same
    // message.
    m_selectedKey = key;
    if (key == kUnassignableKeyCode) {
        m_picture->SetSelectItem(-1);
        ShowUnassignableKey();
        return;
    }
    KeyMacroData row;
    // Only KeyKind::Key rows retick the picker here.
    if (m_store.GetKeyAssignment(CurrentProfileId(), CurrentLayer(), key, row) && row.macro_type == KeyKind::Key)
        m_picker->SetItemCheckByItemData(row.macro_value, row.macro_value2, row.macro_value3);
    if (right)
        OpenKeyMenu();
}

void KeyPage::OpenKeyMenu()
{
    auto owned = std::make_unique<MenuWnd>(&m_window);
    const Point at = GetPlatformBackend().GetCursorPos();
    if (!owned->Create(m_window.GetSafeHwnd(), at, kKeyMenuMessage, L"", 30, 200, BACK_MODE_NINEGRID))
        return; // never shown: still ours to delete
    // A shown menu deletes itself once it has closed; its choice comes back as message 1825.
    MenuWnd* menu = owned.release();
    for (const auto& [command, text] : kMenuEntries)
        menu->AddMenu(GetLanguageText(text), UINT(command));
    m_menu = menu->GetSafeHwnd();
}

void KeyPage::OnKeyMenuCommand(int command)
{
    if (!m_parts)
        return;
    // A default record: the restore command passes it unchanged, and ApplyKeyAssignment treats it
    // as a restore of the key.
    KeyMacroData record;
    switch (command) {
    case kRestoreCommand:
        m_parts->keys.ApplyKeyAssignment(record, CurrentProfileId(), m_selectedKey);
        m_picker->SetItemCheckByItemData(0, 0, 0);
        break;
    case kDisableCommand:
        record.macro_type = KeyKind::Disabled;
        // A disabled key's tip shows only its label line; TipTexts drops the description.
        record.macro_value = 1;
        record.macro_desc = GetLanguageText(kDisabledText);
        m_parts->keys.ApplyKeyAssignment(record, CurrentProfileId(), m_selectedKey);
        m_picker->SetItemCheckByItemData(0, 0, 0);
        break;
    default:
        // Commands not in the table do nothing.
        for (const auto& [dialogCommand, mode] : kDialogCommands)
            if (command == dialogCommand)
                OpenCustomKeyDialog(mode);
        break;
    }
}

void KeyPage::OpenCustomKeyDialog(int mode)
{
    // The unassignable key never opens the menu, so it never reaches the dialog either.
    CustomKeyDlg dialog(m_selectedKey, CurrentProfileId(), mode, m_store, m_host, m_files);
    // The dialog lives on this stack frame; when its window cannot be created, nothing runs.
    if (!dialog.Open(m_window))
        return;
    // The dialog stores the assignment itself, so after OK the picture and the execution layer are
    // both rebuilt from the store; a cancel changes nothing.
    if (m_host.RunModal(dialog) == IDOK) {
        m_parts->keys.ShowKeyAssignments(CurrentProfileId());
        m_parts->keys.RefreshKeyTable(CurrentProfileId());
    }
}

void KeyPage::OnPickerChoice()
{
    if (m_selectedKey == kUnassignableKeyCode) {
        ShowUnassignableKey();
        return;
    }
    int unused = 0;
    KeyMacroData record;
    // No current item means nothing is assigned; the first value is not used.
    if (!m_picker->GetCurItemData(unused, record.macro_value, record.macro_value2, record.macro_value3,
                                  record.macro_desc))
        return;
    record.macro_type = record.macro_value < kPickerHighCode ? KeyKind::Key : KeyKind::KeyHigh;
    m_parts->keys.ApplyKeyAssignment(record, CurrentProfileId(), m_selectedKey);
}

void KeyPage::ShowUnassignableKey()
{
    m_host.ShowMessageBox(GetLanguageText(kUnassignableText), GetLanguageText(kUnassignableCaption), 0);
}

void KeyPage::LoadProfileList()
{
    if (m_parts)
        m_parts->profiles.LoadProfileList();
}

void KeyPage::ApplyKeyTable()
{
    if (m_parts)
        m_parts->keys.RefreshKeyTable(CurrentProfileId());
}

void KeyPage::ShowKeyAssignments()
{
    if (m_parts)
        m_parts->keys.ShowKeyAssignments(CurrentProfileId());
}

// False here, and null in the accessors below, while Parts does not exist.
bool KeyPage::SwitchProfile(int profileId) { return m_parts && m_parts->profiles.SelectProfile(profileId); }

profiles::ProfileManager* KeyPage::Profiles() { return m_parts ? &m_parts->profiles : nullptr; }

KeyAssignments* KeyPage::Assignments() { return m_parts ? &m_parts->keys : nullptr; }

bool KeyPage::ExportMacro() { return m_parts && m_parts->dialogs.ExportMacro(); }

bool KeyPage::ImportMacro() { return m_parts && m_parts->dialogs.ImportMacro(); }

// The profile and layer come from the shared session state, not from the page's own fields.
int KeyPage::CurrentProfileId() const { return m_session.ProfileId(); }

int KeyPage::CurrentLayer() const { return m_session.Layer(); }

LayoutPicture* KeyPage::KeyPicture() { return m_parts ? &m_parts->picture : nullptr; }

// ProfileHost: what the profile operations ask of the page and the window.
void KeyPage::ShowProfileKeys() { m_parts->keys.ShowKeyAssignments(CurrentProfileId()); }

void KeyPage::EnableKeyPicture(bool enabled) { m_picture->SetEnabled(enabled ? 1 : 0); }

void KeyPage::QueueProfileUpload() { m_host.QueueProfileUpload(); }

int KeyPage::ShowMessageBox(const std::wstring& message, const std::wstring& caption, int style)
{
    return m_host.ShowMessageBox(message, caption, style);
}

// The keys the layout put on the picture, by the name their tips show.
std::map<int, std::wstring> KeyPage::ModelKeys()
{
    // Keyed by key code: when two items share one, the first stays. A key without a name is listed
    // by its label.
    std::map<int, std::wstring> keys;
    if (!m_picture)
        return keys;
    for (const KEY_INFO* key : m_picture->GetKeyItems())
        if (key)
            keys.emplace(int(key->keyValue), key->name.empty() ? key->label : key->name);
    return keys;
}

void KeyPage::ShowSystemMessage(const std::wstring& message, const std::wstring& caption)
{
    m_host.ShowSystemMessage(message, caption);
}

} // namespace keystead::keys
