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
constexpr int kSecondButton = 2;
constexpr int kSoftwareDownloadTask = 14;
constexpr int kFirmwareDownloadTask = 15;
constexpr int kEnglishUs = 1033;
constexpr int kChinesePrc = 2052;
constexpr Lumo::DWORD kAreaColour = 0x555028;
constexpr int kAreaTransparency = 70;

std::wstring ButtonTitle(int text, int percent)
{
    std::wstring title = GetLanguageText(text);
    if (percent > 0 && percent < 100)
        title += L" " + std::to_wstring(percent) + L"%";
    return title;
}
} // namespace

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
    panel_ = static_cast<Lumo::CArea*>(container.CreateArea(L"CArea", kPanel, Rect()));
    panel_->SetTransparent(kAreaTransparency, kAreaTransparency, kAreaColour);
    label_ = static_cast<Lumo::MText*>(container.CreateControl(L"MText", kLanguageLabel, Rect(), L""));
    label_->SetAlignment(Lumo::DT_LEFT, Lumo::DT_VCENTER);
    languages_ = static_cast<Lumo::MComboBox*>(container.CreateControl(L"MComboBox", kLanguageList, Rect()));
    languages_->SetImage(L"img_combobox.png", 4);
    autostart_ = static_cast<Lumo::CCheckButton*>(container.CreateControl(L"CCheckButton", kAutostart, Rect(), L""));
    autostart_->SetImage(L"btn_checkbox.png", 8);
    autostart_->SetCheck(IsAutostartOn() ? 1 : 0);
    restore_ = static_cast<Lumo::MButton*>(container.CreateControl(L"MButton", kRestoreDefaults, Rect(), L""));
    restore_->SetImage(L"btn_apply.png", 4);
    software_ = static_cast<Lumo::UpgradeButton*>(container.CreateControl(L"UpgradeButton", kSoftwareUpdate, Rect(), L""));
    software_->SetImage(L"btn_apply.png", 4);
    firmware_ = static_cast<Lumo::UpgradeButton*>(
        container.CreateControl(L"UpgradeButton", kFirmwareUpdate, Rect(), L"", 0));
    firmware_->SetImage(L"btn_apply.png", 4);
    FillLanguages();
    ApplyLanguage();
    Layout(client);
}

void SettingsPage::FillLanguages()
{
    languages_->DelAllItems();
    for (const LanguageEntry& entry : ListLanguageFiles(GetLanguageFolder()))
        languages_->AddItem(entry.name.c_str(), long(entry.id));
    SelectLanguage(GetCurrentLanguageId());
}

void SettingsPage::SelectLanguage(int id)
{
    const int index = languages_->FindData(long(id));
    languages_->SetCurSel(index); // -1: no entry for that language, nothing selected
    languages_->SetTitle(index >= 0 ? languages_->GetItemText(index).c_str() : L"");
}

void SettingsPage::Layout(Rect c)
{
    panel_->SetRect(Rect(80, 50, 320, c.Height() - 1));
    label_->SetRect(Rect(105, 120, 260, 150));
    languages_->SetRect(Rect(100, 150, 300, 188));
    autostart_->SetRect(Rect(100, 200, 300, 238));
    restore_->SetRect(Rect(100, 360, 300, 398));
    software_->SetRect(Rect(100, 415, 300, 453));
    firmware_->SetRect(Rect(100, 470, 300, 508));
}

bool SettingsPage::OnControlMessage(UINT id, UINT code, UINT, Lumo::LPARAM)
{
    if (id < kLanguageList || id > kFirmwareUpdate)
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
    case kRestoreDefaults:
        OnRestoreDefaults();
        break;
    case kSoftwareUpdate:
        if (software_->GetUpgradeStatus())
            host_.QueueTask(kSoftwareDownloadTask);
        else
            host_.AskUser(kSoftwareText, kLatestVersionText, false);
        break;
    case kFirmwareUpdate:
        if (host_.AskUser(kFirmwareText, firmware_->GetUpgradeStatus() ? kFirmwareOfferText : kFirmwareAnywayText,
                true) != kSecondButton)
            host_.QueueTask(kFirmwareDownloadTask);
        break;
    default:
        break;
    }
    return true;
}

void SettingsPage::OnLanguageChosen()
{
    const int id = languages_->GetCurSel() >= 0 ? int(languages_->GetCurData()) : 0;
    SelectLanguage(id);
    SetCurrentLanguageId(id);
    WriteLanguageId(id);
    host_.ApplyLanguageEverywhere();
}

void SettingsPage::OnAutostartClicked() { SetAutostart(autostart_->GetCheck() != 0); }

void SettingsPage::OnRestoreDefaults()
{
    if (host_.AskUser(kRestoreCaption, kRestoreQuestion, true) == kSecondButton)
        return;
    WriteRegistryString(L"exit_mode", L"0");
    // As at a first start: the desktop's language for the run, 1033 or 2052 stored, unless
    // the list has a file for the desktop's language.
    const int system = platform::UserDefaultUiLanguage();
    int stored = system == kEnglishUs ? kEnglishUs : kChinesePrc;
    if (languages_->FindData(long(system)) >= 0)
        stored = system;
    SelectLanguage(system);
    SetCurrentLanguageId(system);
    WriteLanguageId(stored);
    host_.ApplyLanguageEverywhere();
    autostart_->SetCheck(0);
    SetAutostart(false);
    host_.RestoreKeyboardDefaults();
}

void SettingsPage::ApplyLanguage()
{
    label_->SetTitle(GetLanguageText(kLabelText).c_str());
    autostart_->SetTitle(GetLanguageText(kAutostartText).c_str());
    restore_->SetTitle(GetLanguageText(kRestoreText).c_str());
    software_->SetTitle(ButtonTitle(kSoftwareText, softwarePercent_).c_str());
    firmware_->SetTitle(ButtonTitle(kFirmwareText, firmwarePercent_).c_str());
}

void SettingsPage::SetSoftwareUpdateAvailable(bool available) { software_->SetUpgradeStatus(available ? 1 : 0); }
void SettingsPage::SetFirmwareUpdateAvailable(bool available) { firmware_->SetUpgradeStatus(available ? 1 : 0); }
void SettingsPage::ShowFirmwareButton(bool show) { firmware_->SetVisible(show ? 1 : 0); }
void SettingsPage::ShowRestoreDefaults(bool show) { restore_->SetVisible(show ? 1 : 0); }

void SettingsPage::SetDownloadProgress(bool firmware, int percent)
{
    (firmware ? firmwarePercent_ : softwarePercent_) = std::clamp(percent, 0, 100);
    ApplyLanguage();
}

} // namespace keystead::shell
