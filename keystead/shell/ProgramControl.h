#pragma once
#include "control/Commands.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace keystead::shell {

class KeyboardDlg;
class ProgramKeyPage;
class ProgramLightingPage;
class ProgramSoftKeys;

// The program's entry points for other programs (control::Commands) in the running window:
// every call runs on the window's thread and does what the page's own control does, through the
// page's objects, so the window shows the change; uploads go through the worker's queue and no
// wait indicator opens for them. Changes made on the pages are told to the events too.
class ProgramControl : public control::Commands {
public:
    ProgramControl(KeyboardDlg& window, ProgramKeyPage& keyPage, ProgramLightingPage& lightingPage, ProgramSoftKeys& softKeys);
    ~ProgramControl() override;

    // Where changes are told (null: nowhere). Set before the window runs.
    void SetEvents(control::Events* events) { m_events = events; }
    // Once the window exists: the keyboard's comings and goings are told too. Detach before the
    // events go: once it returns, no thread tells them anything.
    void Attach();
    void Detach();

    control::Status CurrentStatus() const override;
    void ListProfiles(control::Reply<std::vector<control::ProfileEntry>> reply) override;
    void ActivateProfile(std::wstring profile, control::Reply<int> reply) override;
    void CreateProfile(std::wstring name, control::Reply<int> reply) override;
    void RenameProfile(std::wstring profile, std::wstring name, control::Finished reply) override;
    void DeleteProfile(std::wstring profile, control::Finished reply) override;
    void ExportProfile(std::wstring profile, std::wstring path, control::Finished reply) override;
    void ImportProfile(std::wstring path, control::Reply<int> reply) override;
    void ListMacros(control::Reply<std::vector<control::MacroEntry>> reply) override;
    void ExportMacro(std::wstring macro, std::wstring path, control::Finished reply) override;
    void ImportMacro(std::wstring path, control::Reply<int> reply) override;
    void PlayMacro(std::wstring macro, control::Finished reply) override;
    void ListLightingModes(control::Reply<std::vector<control::LightingModeEntry>> reply) override;
    void SetLighting(std::wstring mode, control::LightingSettings settings, control::Finished reply) override;
    void GetLighting(control::Reply<control::LightingState> reply) override;
    void ListKeys(control::Reply<std::vector<control::KeyEntry>> reply) override;
    void SetKeyColours(std::vector<control::KeyColour> colours, control::Finished reply) override;
    void SetAllKeys(std::uint32_t colour, control::Finished reply) override;
    void GetKeyAssignment(int usage, control::Reply<control::KeyAssignmentState> reply) override;
    void AssignKey(int usage, control::KeyAssignmentRequest request, control::Finished reply) override;
    void Show(control::Finished reply) override;
    void Quit(control::Finished reply) override;
    void SdkServer(std::string action, control::Reply<std::string> reply) override;
    // What turns the lighting SDK server on and off: on/off (false: it cannot listen), and where
    // it listens ("off" when it does not). Set before the window runs.
    struct SdkSwitch {
        std::function<bool(bool on, std::string& error)> set;
        std::function<std::string()> status;
    };
    void SetSdkSwitch(SdkSwitch sdk) { m_sdk = std::move(sdk); }

private:
    // Runs `work` on the window's thread, quietly; `refuse` answers instead while the program ends.
    void OnWindow(std::function<void()> work, std::function<void(const control::Outcome&)> refuse);
    std::vector<std::pair<int, std::wstring>> ProfileNames() const;
    std::vector<control::ProfileEntry> Profiles() const;
    // The modes of the loaded model with their keys and names.
    std::vector<control::LightingModeEntry> Modes() const;
    std::wstring EnglishModeName(int nameText) const;
    bool FamilyB() const;
    // Makes `mode` the current one on the page and queues what the keyboard needs.
    control::Outcome ShowAndSend(const control::LightingModeEntry& mode, bool modeChanged);
    control::Outcome SetColours(const std::map<int, std::uint32_t>& byIndex, bool allKeys, std::uint32_t all);
    void OnKeyTable(int profile);
    void OnConnection(bool connected);
    void TellLighting();

    KeyboardDlg& m_window;
    SdkSwitch m_sdk;
    ProgramKeyPage& m_keyPage;
    ProgramLightingPage& m_lightingPage;
    ProgramSoftKeys& m_softKeys;
    std::atomic<control::Events*> m_events{nullptr};
    int m_lastProfile = 0;                   // window's thread
    std::atomic<int> m_lastConnected{-1};    // -1: not told yet
    mutable std::mutex m_namesLock;          // the English mode names, read once
    mutable std::map<int, std::wstring> m_englishNames;
};

} // namespace keystead::shell
