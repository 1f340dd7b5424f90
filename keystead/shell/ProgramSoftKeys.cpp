#include "shell/ProgramSoftKeys.h"

#include "devicedesc/DeviceConfig.h"
#include "devicedesc/ProductConfig.h"
#include "base/AppPaths.h"
#include "lumo/MessageLoop.h"
#include "lumo/Messages.h"
#include "platform/input/KeyCapture.h"
#include "softkeys/DriverInstaller.h"
#include "softkeys/SoftKeyDevices.h"
#include "softkeys/VHidev.h"

#include <limits>

using keystead::devicedesc::SwitchModelDatabase;

using keystead::devicedesc::DeviceEntry;
using keystead::devicedesc::FindKeyboardByType;
using keystead::devicedesc::LoadProductConfig;
using keystead::devicedesc::ProductConfig;
using keystead::devicedesc::ProductConfigHooks;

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

bool ProgramSoftKeys::Start(const std::wstring& configPath, const keystead::base::SessionState& session)
{
    ProductConfig config;
    LoadProductConfig(configPath, config, {});
    // The store first: the pages work on it whether or not keys can be remapped.
    if (const DeviceEntry* model = FindKeyboardByType(config.keyboards, ProductConfigHooks::kDefaultDeviceType))
        store_.OpenDeviceDatabase(GetUserDataDir(), model->name);
    VHidev& vhid = GetVHidev();
    monitor_ = std::make_unique<FilterMonitor>(MakeFilterDevice(KeyboardIds(config.modes)));
    execution_ = std::make_unique<SoftKeyExecution>(vhid, *monitor_, store_, session, host_, clipboard_, platform::GetSystemShell());
    player_ = std::make_unique<MacroPlayer>(vhid, store_);
    // A missing virtual device is installed once (the system asks for the administrator's
    // consent) before the program gives up.
    SystemProcessRunner runner;
    DriverInstaller installer(vhid, runner, DriverInstaller::DriverFolder(), KeyboardIds(config.modes));
    if (!execution_->Start(installer)) {
        player_.reset();
        execution_.reset();
        monitor_.reset();
        return false;
    }
    execution_->RefreshKeyTable();
    return true;
}

bool ProgramSoftKeys::LoadModel(const std::wstring& configPath, int deviceType)
{
    ProductConfig config;
    LoadProductConfig(configPath, config, {});
    const DeviceEntry* model = FindKeyboardByType(config.keyboards, deviceType);
    if (!model)
        return false;
    SwitchModelDatabase(store_, GetUserDataDir(), model->name, deviceType);
    RefreshKeyTable();
    return true;
}

void ProgramSoftKeys::RefreshKeyTable()
{
    if (execution_)
        execution_->RefreshKeyTable();
}

void ProgramSoftKeys::RunKeyData(long long macroValue)
{
    // The value comes from another process: only a row id the store can hold is looked up.
    if (execution_ && macroValue > 0 && macroValue <= std::numeric_limits<int>::max())
        execution_->RunKeyOtherData(int(macroValue));
}

void ProgramSoftKeys::SetMacroQueue(std::function<void(int macroId)> queue)
{
    std::lock_guard lock(host_.queueLock);
    host_.queue = std::move(queue);
}

void ProgramSoftKeys::ShutDown()
{
    SetMacroQueue(nullptr);
    if (player_)
        player_->Stop();
    if (execution_)
        execution_->ShutDown();
    execution_.reset();
    monitor_.reset();
}

void ProgramSoftKeys::CaptureKeys(bool on, Lumo::HWND window)
{
    if (!execution_)
        return;
    if (!on) {
        execution_->RecordKeys({});
        return;
    }
    // Runs on the monitor thread: the window's own queue carries the key to the page.
    execution_->RecordKeys([window](uint16_t keyCode, bool pressed) {
        platform::KeyHookEvent event;
        if (!platform::TranslateSdlKey(keyCode, pressed, true, false, event))
            return;
        Lumo::PostMessageW(window, pressed ? Lumo::WM_KEYDOWN : Lumo::WM_KEYUP, event.vkCode,
                           Lumo::LPARAM(1 | (keyCode << 16)));
    });
}
