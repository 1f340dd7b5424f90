/*
 * Resolves the XDG base folders from the environment, falling back to folders under the home
 * directory. Also resolves the folder of the running executable through /proc.
 */
#include "platform/fs/XdgDirs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

namespace platform {
namespace {
std::string HomeDir()
{
    // An empty HOME counts as unset, and the passwd entry is tried next.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// XDG says relative values are invalid and must be ignored.
std::string FromEnv(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // Values that are unset, empty or relative are ignored, so the fallback is used.
    if (value && value[0] == '/')
        return value;
    return fallback;
}
} // namespace

std::string XdgDataHome() { return FromEnv("XDG_DATA_HOME", HomeDir() + "/.local/share"); }
std::string XdgConfigHome() { return FromEnv("XDG_CONFIG_HOME", HomeDir() + "/.config"); }
std::string XdgRuntimeDir() { return FromEnv("XDG_RUNTIME_DIR", "/tmp"); }

std::string ExecutableDir()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the current directory "." is returned.
    if (ec)
        return ".";
    return exe.parent_path().string();
}

} // namespace platform
