/*
 * Runs the steps before the main window: device name, single-instance check, run language and
 * database folder.
 */
#include "shell/StartupSequence.h"

#include "lumo/Manager.h"
#include "platform/desktop/SystemLanguage.h"
#include "base/AppPaths.h"
#include "base/DeviceName.h"
#include "shell/StartupLanguage.h"

using keystead::base::CreateDirectoryPath;
using keystead::base::GetUserDataDir;
using keystead::base::LoadDeviceName;

namespace keystead::shell {

StartupSequence::StartupSequence(std::wstring configPath) : m_configPath(std::move(configPath)) {}

std::optional<int> StartupSequence::Run()
{
    // First, because the instance control below is built from the device name this sets.
    LoadDeviceName(m_configPath);

    m_instance = std::make_unique<InstanceControl>(Lumo::Manager::GetDeviceName());
    if (m_instance->OtherInstanceRuns()) {
        m_instance->RaiseOtherInstance();
        // Returning here skips the language and folder steps, so a second start changes no stored
        // setting.
        return 0;
    }
    // Listening from here on keeps the raise requests of starts that come while we start.
    m_instance->Listen();

    ChooseStartupLanguage(platform::UserDefaultUiLanguage());
    CreateDirectoryPath(GetUserDataDir() + L"db");
    return std::nullopt;
}

} // namespace keystead::shell
