/*
 * Starts processes through posix_spawn with attributes that reset signals and open a new session.
 * StartProcess builds argv and searches PATH for bare names. StartDetached then leaves one
 * detached thread per child blocked in waitpid, so the finished child does not stay a zombie.
 * SystemShell sends Open through xdg-open and Start through a path that is always explicit.
 */
#include "platform/process/Shell.h"

#include "platform/process/SpawnAttributes.h"
#include "platform/text/TextCodec.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

bool StartDetached(const std::string& program, const std::vector<std::string>& args)
{
    const pid_t pid = StartProcess(program, args);
    if (pid < 0)
        return false;
    // The thread captures only the pid and outlives the call; it ends when the child exits.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace

pid_t StartProcess(const std::string& program, const std::vector<std::string>& args)
{
    if (program.empty() || program.find('\0') != std::string::npos)
        return -1;
    SpawnAttributes attr;
    if (!attr.Prepare(true))
        return -1;
    // argv borrows these strings' buffers, so argvText must stay alive and unchanged until the
    // spawn returns.
    std::vector<std::string> argvText;
    argvText.reserve(args.size() + 1);
    argvText.push_back(program);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // glibc's posix_spawn reports a failed exec (missing file, no permission) as its result.
    const bool searchPath = program.find('/') == std::string::npos;
    const int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, attr.Get(), argv.data(), environ)
                              : posix_spawn(&pid, program.c_str(), nullptr, attr.Get(), argv.data(), environ);
    // Any nonzero spawn result, from a failed fork or a failed exec, gives -1.
    return rc == 0 ? pid : -1;
}

bool SystemShell::Open(const std::wstring& target)
{
    // A leading dash would be read as an option of the handler.
    if (target.empty() || target[0] == L'-')
        return false;
    // The target goes to xdg-open as one UTF-8 argument, with no shell involved.
    return StartDetached("xdg-open", { ToUtf8(target) });
}

bool SystemShell::Start(const std::wstring& program, const std::vector<std::wstring>& args)
{
    std::vector<std::string> utf8;
    for (const std::wstring& a : args)
        utf8.push_back(ToUtf8(a));
    std::string path = ToUtf8(program);
    // A bare name would be looked up along PATH; Start runs only the file named.
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    return StartDetached(path, utf8);
}

bool IsExecutableFile(const std::wstring& path)
{
    const std::string file = ToUtf8(path);
    struct stat info {};
    // stat follows links, so a link to an executable regular file passes. access checks execute
    // permission for the real user id.
    return !file.empty() && file.find('\0') == std::string::npos && ::stat(file.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

Shell& GetSystemShell()
{
    // One instance for the whole process, created on the first call.
    static SystemShell shell;
    return shell;
}

} // namespace platform
