/*
 * Builds the main window's settings page: language list, autostart and SDK server check boxes,
 * restore-defaults button and the two update buttons. Create makes the controls on the tab layout
 * with empty rectangles, fills and titles them, and then sizes them through Layout. Clicks arrive
 * at OnControlMessage, which passes them to handlers; these call m_host for questions, queued
 * tasks, the SDK server and the program-wide language refresh. Download percentages are kept in
 * fields and folded into the update buttons' titles by ApplyLanguage. A language change and a
 * progress update therefore redraw the titles the same way.
 */
#include "shell/SettingsPage.h"

#include "lumo/CArea.h"
#include "lumo/CCheckButton.h"
#include "lumo/MButton.h"
#include "lumo/MComboBox.h"
#include "lumo/MPanel.h"
#include "lumo/MText.h"
#include "lumo/Notifications.h"
#include "lumo/UpgradeButton.h"
#include "platform/fs/IniFile.h"
#include "platform/desktop/SystemLanguage.h"
#include "platform/text/TextCodec.h"
#include "shell/Autostart.h"
#include "base/Language.h"
#include "shell/Settings.h"

#include <algorithm>
#include <filesystem>

using keystead::base::GetCurrentLanguageId;
using keystead::base::GetLanguageFolder;
using keystead::base::GetLanguageText;
using keystead::base::SetCurrentLanguageId;

namespace keystead::shell {

using Lumo::Rect;
using Lumo::UINT;

namespace {
constexpr int kLabelText = 150;
constexpr int kAutostartText = 151;
constexpr int kRestoreText = 153;
constexpr int kSoftwareText = 156;
constexpr int kFirmwareText = 157;
constexpr int kRestoreCaption = 168;
constexpr int kRestoreQuestion = 167;
constexpr int kLatestVersionText = 175;
constexpr int kFirmwareOfferText = 176;
constexpr int kFirmwareAnywayText = 177;
constexpr int kSdkServerText = 730;
constexpr int kSdkFailedText = 731;
constexpr int kSecondButton = 2;
constexpr int kSoftwareDownloadTask = 14;
constexpr int kFirmwareDownloadTask = 15;
constexpr int kEnglishUs = 1033;
constexpr int kChinesePrc = 2052;
constexpr Lumo::DWORD kAreaColour = 0x555028;
constexpr int kAreaTransparency = 70;

// The percentage appears only strictly between 0 and 100. For example, 42 gives "<text> 42%",
// while 0 and 100 give the plain text.
std::wstring ButtonTitle(int text, int percent)
{
    std::wstring title = GetLanguageText(text);
    if (percent > 0 && percent < 100)
        title += L" " + std::to_wstring(percent) + L"%";
    return title;
}
} // namespace

// Lists the .lan files whose stem is 1 to 5 digits. For example, "2052.lan" becomes id 2052. Five
// digits keep stoi within int range. A stem parsing to 0 ("0", "000") is skipped. The display name
// comes from key "0" of section KB.DIALOG, falling back to the number. An iteration error,
// including a missing folder, ends the listing with what was found. Entries are sorted by id
// because directory order is unspecified.
std::vector<LanguageEntry> ListLanguageFiles(const std::wstring& folder)
{
    namespace fs = std::filesystem;
    std::vector<LanguageEntry> entries;
    std::error_code error;
    for (fs::directory_iterator it(platform::ToUtf8(folder), error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        const std::string stem = path.stem().string();
        if (path.extension() != ".lan" || stem.empty() || stem.size() > 5 ||
            !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        LanguageEntry entry;
        entry.id = std::stoi(stem);
        if (entry.id == 0)
            continue;
        platform::IniFile file;
        if (file.Load(path.string()))
            entry.name = file.Get(L"KB.DIALOG", L"0");
        if (entry.name.empty())
            entry.name = std::to_wstring(entry.id);
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return entries;
}

void SettingsPage::Create(Lumo::MTabLayout& container, Rect client)
{
    // All controls start with empty rectangles; Layout, called last in Create, gives them their
    // places.
    m_panel = static_cast<Lumo::CArea*>(container.CreateArea(L"CArea", kPanel, Rect()));
    m_panel->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    m_label = static_cast<Lumo::MText*>(container.CreateControl(L"MText", kLanguageLabel, Rect(), L""));
    m_label->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    m_languages = static_cast<Lumo::MComboBox*>(container.CreateControl(L"MComboBox", kLanguageList, Rect()));
    m_languages->SetImage(L"img_combobox.png", 4);
    m_autostart = static_cast<Lumo::CCheckButton*>(container.CreateControl(L"CCheckButton", kAutostart, Rect(), L""));
    m_autostart->SetImage(L"btn_checkbox.png", 8);
    // Both check boxes start from the current state, not from a stored page value.
    m_autostart->SetCheck(IsAutostartOn() ? 1 : 0);
    m_sdkServer = static_cast<Lumo::CCheckButton*>(container.CreateControl(L"CCheckButton", kSdkServer, Rect(), L""));
    m_sdkServer->SetImage(L"btn_checkbox.png", 8);
    m_sdkServer->SetCheck(m_host.SdkServerOn() ? 1 : 0);
    m_restore = static_cast<Lumo::MButton*>(container.CreateControl(L"MButton", kRestoreDefaults, Rect(), L""));
    m_restore->SetImage(L"btn_apply.png", 4);
    m_software = static_cast<Lumo::UpgradeButton*>(container.CreateControl(L"UpgradeButton", kSoftwareUpdate, Rect(), L""));
    m_software->SetImage(L"btn_apply.png", 4);
    m_firmware = static_cast<Lumo::UpgradeButton*>(
        container.CreateControl(L"UpgradeButton", kFirmwareUpdate, Rect(), L"", 0));
    m_firmware->SetImage(L"btn_apply.png", 4);
    FillLanguages();
    ApplyLanguage();
    Layout(client);
}

void SettingsPage::FillLanguages()
{
    m_languages->DelAllItems();
    for (const LanguageEntry& entry : ListLanguageFiles(GetLanguageFolder()))
        m_languages->AddItem(entry.name.c_str(), long(entry.id));
    // Selected after filling, so the current language shows when a file exists for it.
    SelectLanguage(GetCurrentLanguageId());
}

void SettingsPage::SelectLanguage(int id)
{
    const int index = m_languages->FindData(long(id));
    m_languages->SetCurSel(index); // -1: no entry for that language, nothing selected
    // The title shows the chosen item's text, or nothing when no entry matched.
    m_languages->SetTitle(index >= 0 ? m_languages->GetItemText(index).c_str() : L"");
}

void SettingsPage::Layout(Rect c)
{
    m_panel->SetRect(Rect(80, 50, 320, c.Height() - 1));
    m_label->SetRect(Rect(105, 120, 260, 150));
    m_languages->SetRect(Rect(100, 150, 300, 188));
    m_autostart->SetRect(Rect(100, 200, 300, 238));
    m_sdkServer->SetRect(Rect(100, 250, 300, 288));
    m_restore->SetRect(Rect(100, 360, 300, 398));
    m_software->SetRect(Rect(100, 415, 300, 453));
    m_firmware->SetRect(Rect(100, 470, 300, 508));
}

bool SettingsPage::OnControlMessage(UINT id, UINT code, UINT, Lumo::LPARAM)
{
    // Ids outside this range belong to other controls (false). Inside it, messages other than
    // clicks are taken and ignored (true).
    if (id < kLanguageList || id > kSdkServer)
        return false;
    if (code != Lumo::MN_CLICK)
        return true;
    switch (id) {
    case kLanguageList:
        OnLanguageChosen();
        break;
    case kAutostart:
        OnAutostartClicked();
        break;
    case kSdkServer:
        OnSdkServerClicked();
        break;
    case kRestoreDefaults:
        OnRestoreDefaults();
        break;
    case kSoftwareUpdate:
        // With an update flagged, download task 14 is queued. Otherwise the user is told the
        // version is the latest.
        if (m_software->GetUpgradeStatus())
            m_host.QueueTask(kSoftwareDownloadTask);
        else
            m_host.AskUser(kSoftwareText, kLatestVersionText, false);
        break;
    case kFirmwareUpdate:
        // Offers the firmware with the offer or "anyway" text, depending on its flag. Any answer
        // except the second button queues download task 15.
        if (m_host.AskUser(kFirmwareText, m_firmware->GetUpgradeStatus() ? kFirmwareOfferText : kFirmwareAnywayText,
                true) != kSecondButton)
            m_host.QueueTask(kFirmwareDownloadTask);
        break;
    default:
        break;
    }
    return true;
}

void SettingsPage::OnLanguageChosen()
{
    // With no selection the id is 0.
    const int id = m_languages->GetCurSel() >= 0 ? int(m_languages->GetCurData()) : 0;
    // Order: the list shows the choice, the language becomes current, it is stored, and only then
    // is every page retitled.
    SelectLanguage(id);
    SetCurrentLanguageId(id);
    WriteLanguageId(id);
    m_host.ApplyLanguageEverywhere();
}

void SettingsPage::OnAutostartClicked() { SetAutostart(m_autostart->GetCheck() != 0); }

void SettingsPage::OnSdkServerClicked()
{
    // When the server cannot be switched, the box is unchecked again and the user is told.
    if (m_host.SetSdkServer(m_sdkServer->GetCheck() != 0))
        return;
    m_sdkServer->SetCheck(0);
    m_host.AskUser(kSdkServerText, kSdkFailedText, false);
}

void SettingsPage::OnRestoreDefaults()
{
    // The second button (2) cancels the restore.
    if (m_host.AskUser(kRestoreCaption, kRestoreQuestion, true) == kSecondButton)
        return;
    // "0" is neither 1 nor 2, so the close question later shows "hide".
    WriteRegistryString(L"exit_mode", L"0");
    // As at a first start: the desktop's language for the run, 1033 or 2052 stored, unless
    // the list has a file for the desktop's language.
    const int system = platform::UserDefaultUiLanguage();
    // Example: a desktop language of 1031 runs the program in 1031. It stores 1031 when 1031.lan
    // is listed, otherwise 2052. 1033 always stores 1033.
    int stored = system == kEnglishUs ? kEnglishUs : kChinesePrc;
    if (m_languages->FindData(long(system)) >= 0)
        stored = system;
    // A language with no file leaves the list unselected with an empty title.
    SelectLanguage(system);
    SetCurrentLanguageId(system);
    WriteLanguageId(stored);
    m_host.ApplyLanguageEverywhere();
    // Autostart is cleared both on the check box and in the system.
    m_autostart->SetCheck(0);
    SetAutostart(false);
    m_host.RestoreKeyboardDefaults();
}

void SettingsPage::ApplyLanguage()
{
    m_label->SetTitle(GetLanguageText(kLabelText).c_str());
    m_autostart->SetTitle(GetLanguageText(kAutostartText).c_str());
    m_sdkServer->SetTitle(GetLanguageText(kSdkServerText).c_str());
    m_restore->SetTitle(GetLanguageText(kRestoreText).c_str());
    m_software->SetTitle(ButtonTitle(kSoftwareText, m_softwarePercent).c_str());
    m_firmware->SetTitle(ButtonTitle(kFirmwareText, m_firmwarePercent).c_str());
}

void SettingsPage::SetSoftwareUpdateAvailable(bool available) { m_software->SetUpgradeStatus(available ? 1 : 0); }
void SettingsPage::SetFirmwareUpdateAvailable(bool available) { m_firmware->SetUpgradeStatus(available ? 1 : 0); }
void SettingsPage::ShowFirmwareButton(bool show) { m_firmware->SetVisible(show ? 1 : 0); }
void SettingsPage::ShowRestoreDefaults(bool show) { m_restore->SetVisible(show ? 1 : 0); }
// May be called before Create has made the check box.
void SettingsPage::ShowSdkServerOn(bool on)
{
    if (m_sdkServer)
        m_sdkServer->SetCheck(on ? 1 : 0);
}

void SettingsPage::SetDownloadProgress(bool firmware, int percent)
{
    (firmware ? m_firmwarePercent : m_softwarePercent) = std::clamp(percent, 0, 100);
    ApplyLanguage();
}

} // namespace keystead::shell
