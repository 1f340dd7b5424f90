#include "shell/Autostart.h"

#include "lumo/Manager.h"
#include "platform/desktop/Autostart.h"
#include "platform/text/TextCodec.h"
#include "base/AppPaths.h"

#include <filesystem>

using keystead::base::GetModuleDirWithSlash;

namespace keystead::shell {

namespace {
platform::Autostart ProgramEntry()
{
    return platform::Autostart(platform::ToUtf8(Lumo::Manager::GetDeviceName()));
}
} // namespace

std::wstring AutostartCommand(const std::wstring& programPath)
{
    namespace fs = std::filesystem;
    const fs::path program(programPath);
    const fs::path launcher = program.parent_path().parent_path().parent_path() / "bin" / program.filename();
    // Only a launcher that leads to this very program counts; another installation's does not.
    std::error_code ec;
    if (fs::equivalent(launcher, program, ec) && !ec)
        return launcher.lexically_normal().wstring();
    return programPath;
}

void SetAutostart(bool on)
{
    const platform::Autostart entry = ProgramEntry();
    const bool done = on ? entry.Enable(platform::ToUtf8(AutostartCommand(GetModuleDirWithSlash() + L"keystead")))
                         : entry.Disable();
    (void)done; // the setting is best effort, as a switch the user can flip again
}

bool IsAutostartOn()
{
    return ProgramEntry().IsOn();
}

} // namespace keystead::shell
