#include "shell/ProgramSoftKeys.h"

#include "devicedesc/ProductConfig.h"
#include "base/AppPaths.h"
#include "softkeys/SoftKeyDevices.h"
#include "softkeys/VHidev.h"

#include <limits>

ProgramSoftKeys::~ProgramSoftKeys()
{
    ShutDown();
}

bool ProgramSoftKeys::Start(const std::wstring& configPath)
{
    ProductConfig config;
    LoadProductConfig(configPath, config, {});
    // The store first: the pages work on it whether or not keys can be remapped.
    if (const DeviceEntry* model = FindKeyboardByType(config.keyboards, ProductConfigHooks::kDefaultDeviceType))
        store_.OpenDeviceDatabase(GetUserDataDir(), model->name);
    VHidev& vhid = GetVHidev();
    if (!vhid.ReopenVirtualDevice())
        return false;
    monitor_ = std::make_unique<FilterMonitor>(MakeFilterDevice(KeyboardIds(config.modes)));
    execution_ = std::make_unique<SoftKeyExecution>(vhid, *monitor_, store_, host_, clipboard_, platform::GetSystemShell());
    // No driver installation here: that asks the user, which is the main window's start-up.
    execution_->Connect();
    execution_->RefreshKeyTable();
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

void ProgramSoftKeys::ShutDown()
{
    if (execution_)
        execution_->ShutDown();
    execution_.reset();
    monitor_.reset();
}
