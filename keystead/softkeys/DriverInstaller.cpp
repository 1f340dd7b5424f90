/*
 * Installs or removes the udev rules that give the desktop user device access by running the
 * driver folder's shell script as root, through pkexec unless already root, then checks that the
 * virtual device reopens. Program runs go through an injected ProcessRunner; the system one
 * converts the wide strings to UTF-8 and waits.
 */
#include "softkeys/DriverInstaller.h"

#include "base/AppPaths.h"
#include "platform/fs/FileTree.h"
#include "platform/process/RunAndWait.h"
#include "platform/text/TextCodec.h"
#include "softkeys/VHidev.h"

#include <cstdio>

using keystead::base::GetModuleDirWithSlash;

namespace keystead::softkeys {

namespace {

bool IsFile(const std::wstring& path) { return platform::IsRegularFile(platform::ToUtf8(path), true); }

std::wstring HexId(uint16_t vendor, uint16_t product)
{
    wchar_t text[16];
    // Four upper-case hex digits each: vendor 0x1A2B and product 0x00C3 give "1A2B:00C3", nine
    // characters plus the terminator in the 16-wide buffer.
    std::swprintf(text, 16, L"%04X:%04X", vendor, product);
    return text;
}

} // namespace

bool SystemProcessRunner::RunAndWait(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    std::vector<std::string> args;
    for (const auto& a : arguments)
        args.push_back(platform::ToUtf8(a));
    return platform::RunAndWait(platform::ToUtf8(program), args);
}

DriverInstaller::DriverInstaller(VHidev& vhid, ProcessRunner& runner, std::wstring driverFolder,
                                 std::vector<platform::UsbId> keyboards, std::wstring installedRules)
    : m_vhid(vhid), m_runner(runner), m_folder(std::move(driverFolder)), m_keyboards(std::move(keyboards)),
      m_installedRules(std::move(installedRules))
{
}

std::wstring DriverInstaller::DriverFolder()
{
    return GetModuleDirWithSlash() + L"driver";
}

bool DriverInstaller::RunAndWait(const std::wstring& program, const std::vector<std::wstring>& arguments)
{
    return m_runner.RunAndWait(program, arguments);
}

bool DriverInstaller::RunScript(std::vector<std::wstring> arguments)
{
    const std::wstring script = m_folder + kScript;
    // A missing script fails here, as a missing tool would fail to start.
    if (!IsFile(script))
        return false;
    // The script path leads, giving "/bin/sh <script> install <rules> <ids>" as root, or the same
    // after "pkexec" otherwise.
    arguments.insert(arguments.begin(), script);
    if (platform::RunningAsRoot())
        return RunAndWait(L"/bin/sh", arguments);
    arguments.insert(arguments.begin(), L"/bin/sh");
    return RunAndWait(L"pkexec", arguments);
}

bool DriverInstaller::RemoveVirtualDevice()
{
    // Only installed rules can be half-installed; asking for the password to remove nothing
    // would only be in the way.
    if (!IsFile(m_installedRules))
        return true;
    return RunScript({L"remove"});
}

bool DriverInstaller::InstallDrivers()
{
    // An already usable virtual device means nothing is installed and no password is asked.
    if (m_vhid.ReopenVirtualDevice())
        return true;
    // Its result is ignored: a failed removal does not stop the install.
    RemoveVirtualDevice();
    // The full rules file is preferred; the uinput-only rules file is used only when it is absent.
    std::wstring package = m_folder + kFullPackage;
    if (!IsFile(package))
        package = m_folder + kVirtualDevicePackage;
    std::vector<std::wstring> arguments{L"install", package};
    for (const auto& id : m_keyboards)
        arguments.push_back(HexId(id.vendor, id.product));
    if (!RunScript(arguments))
        return false;
    // The script's success alone is not enough: the result is whether the device reopens now.
    return m_vhid.ReopenVirtualDevice();
}

} // namespace keystead::softkeys
