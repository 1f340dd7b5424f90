#include "shell/ProgramSoftKeys.h"

#include "devicedesc/DeviceConfig.h"
#include "devicedesc/ProductConfig.h"
#include "base/AppPaths.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"
#include "platform/input/KeyCapture.h"
#include "shell/InstanceMessages.h"
#include "shell/PickedModel.h"
#include "softkeys/DriverInstaller.h"
#include "softkeys/SoftKeyDevices.h"
#include "softkeys/VHidev.h"

#include <limits>

using keystead::base::GetUserDataDir;

namespace keystead::shell {

using keystead::devicedesc::SwitchModelDatabase;

using keystead::devicedesc::DeviceEntry;
using keystead::devicedesc::FindKeyboardByType;
using keystead::devicedesc::LoadProductConfig;
using keystead::devicedesc::ProductConfig;

using keystead::softkeys::DriverInstaller;
using keystead::softkeys::FilterMonitor;
using keystead::softkeys::GetVHidev;
using keystead::softkeys::KeyboardIds;
using keystead::softkeys::MakeFilterDevice;
using keystead::softkeys::SoftKeyExecution;
using keystead::softkeys::SystemProcessRunner;
using keystead::softkeys::VHidev;

ProgramSoftKeys::~ProgramSoftKeys()
{
    ShutDown();
}

bool ProgramSoftKeys::Start(const std::wstring& configPath, const keystead::base::SessionState& session, Lumo::HWND window)
{
    m_host.window = window;
    ProductConfig config;
    LoadProductConfig(configPath, config, {});
    // The store first: the pages work on it whether or not keys can be remapped.
    if (const DeviceEntry* model = FindKeyboardByType(config.keyboards, keystead::shell::StartDeviceType(config.keyboards)))
        m_store.OpenDeviceDatabase(GetUserDataDir(), model->name);
    VHidev& vhid = GetVHidev();
    m_monitor = std::make_unique<FilterMonitor>(MakeFilterDevice(KeyboardIds(config.modes)));
    m_execution = std::make_unique<SoftKeyExecution>(vhid, *m_monitor, m_store, session, m_host, m_clipboard, platform::GetSystemShell());
    m_player = std::make_unique<macros::MacroPlayer>(vhid, m_store);
    // A missing virtual device is installed once (the system asks for the administrator's
    // consent) before the program gives up.
    SystemProcessRunner runner;
    DriverInstaller installer(vhid, runner, DriverInstaller::DriverFolder(), KeyboardIds(config.modes));
    if (!m_execution->Start(installer)) {
        m_player.reset();
        m_execution.reset();
        m_monitor.reset();
        return false;
    }
    m_execution->RefreshKeyTable();
    return true;
}

bool ProgramSoftKeys::LoadModel(const std::wstring& configPath, int deviceType)
{
    ProductConfig config;
    LoadProductConfig(configPath, config, {});
    const DeviceEntry* model = FindKeyboardByType(config.keyboards, deviceType);
    if (!model)
        return false;
    SwitchModelDatabase(m_store, GetUserDataDir(), model->name, deviceType);
    RefreshKeyTable();
    return true;
}

void ProgramSoftKeys::RefreshKeyTable()
{
    if (m_execution)
        m_execution->RefreshKeyTable();
}

void ProgramSoftKeys::RunKeyData(long long macroValue)
{
    // The value comes from another process: only a row id the store can hold is looked up.
    if (m_execution && macroValue > 0 && macroValue <= std::numeric_limits<int>::max())
        m_execution->RunKeyOtherData(int(macroValue));
}

void ProgramSoftKeys::SetProfileSwitch(std::function<void(int profileId)> switchProfile)
{
    m_host.switchProfile = std::move(switchProfile);
}

// The window runs the row on its own thread, as it runs one that another program asks for.
void ProgramSoftKeys::Host::PostKeyData(int macroValue)
{
    Lumo::PostMessageW(window, InstanceMessages::kRunKeyData, 0, Lumo::LPARAM(macroValue));
}

void ProgramSoftKeys::SetMacroQueue(std::function<void(int macroId)> queue)
{
    std::lock_guard lock(m_host.queueLock);
    m_host.queue = std::move(queue);
}

void ProgramSoftKeys::ShutDown()
{
    SetMacroQueue(nullptr);
    m_host.switchProfile = nullptr;
    if (m_player)
        m_player->Stop();
    if (m_execution)
        m_execution->ShutDown();
    m_execution.reset();
    m_monitor.reset();
}

void ProgramSoftKeys::CaptureKeys(bool on, Lumo::HWND window)
{
    if (!m_execution)
        return;
    if (!on) {
        m_execution->RecordKeys({});
        return;
    }
    // Runs on the monitor thread: the window's own queue carries the key to the page.
    m_execution->RecordKeys([window](uint16_t keyCode, bool pressed) {
        platform::KeyHookEvent event;
        if (!platform::TranslateSdlKey(keyCode, pressed, true, false, event))
            return;
        Lumo::PostMessageW(window, pressed ? Lumo::WM_KEYDOWN : Lumo::WM_KEYUP, event.vkCode,
                           Lumo::LPARAM(1 | (keyCode << 16)));
    });
}

} // namespace keystead::shell
