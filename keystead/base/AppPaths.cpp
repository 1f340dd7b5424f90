/*
 * Builds the program's folder paths as wide strings, converting to and from the UTF-8 paths the
 * platform layer uses. The user data folder is named after whatever device name Lumo::Manager
 * holds at the call.
 */
#include "base/AppPaths.h"

#include "lumo/Manager.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/PathName.h"
#include "platform/fs/XdgDirs.h"
#include "platform/text/TextCodec.h"

namespace keystead::base {

std::wstring GetModuleDir()
{
    return platform::FromUtf8(platform::ExecutableDir());
}

std::wstring GetModuleDirWithSlash()
{
    return GetModuleDir() + L"/";
}

std::wstring GetUserDataDir()
{
    // The device name comes from config.xml: it must stay one folder name.
    const std::string folder = platform::SafePathComponent(platform::ToUtf8(Lumo::Manager::GetDeviceName()) + " Files");
    return platform::FromUtf8(platform::XdgDataHome() + "/" + folder + "/");
}

bool CreateDirectoryPath(const std::wstring& path)
{
    // Folders it creates are given mode 0755.
    return platform::CreateFolders(platform::ToUtf8(path), 0755);
}

} // namespace keystead::base
