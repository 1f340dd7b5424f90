#include "platform/fs/FileTree.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in an open folder; the folder descriptor stays open.
bool ReadNames(int folder, std::vector<std::string>& names)
{
    const int copy = dup(folder);
    if (copy < 0)
        return false;
    DIR* dir = fdopendir(copy);
    if (!dir) {
        close(copy);
        return false;
    }
    rewinddir(dir);
    names.clear();
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return true;
}

// Removes what a folder holds. Walks down one open folder at a time (going back up through
// ".."), so deep trees need neither long paths nor many open descriptors.
bool RemoveContents(int root)
{
    int folder = dup(root);
    std::vector<std::string> below;  // names from the root down to `folder`
    std::vector<std::string> names;
    bool ok = folder >= 0;
    while (ok) {
        ok = ReadNames(folder, names);
        std::string subfolder;
        for (const std::string& name : names) {
            if (unlinkat(folder, name.c_str(), 0) == 0)
                continue;
            if (errno != EISDIR && errno != EPERM) {
                ok = false;
                break;
            }
            subfolder = name;
        }
        if (!ok)
            break;
        if (!subfolder.empty()) {
            const int next = openat(folder, subfolder.c_str(), kFolderFlags);
            if (next < 0) {
                ok = false;
                break;
            }
            close(folder);
            folder = next;
            below.push_back(subfolder);
            continue;
        }
        if (below.empty())
            break;  // the root is empty
        const int parent = openat(folder, "..", kFolderFlags);
        close(folder);
        folder = parent;
        ok = parent >= 0 && unlinkat(parent, below.back().c_str(), AT_REMOVEDIR) == 0;
        below.pop_back();
    }
    if (folder >= 0)
        close(folder);
    return ok;
}

} // namespace

bool RemoveTree(const std::string& given)
{
    // A trailing '/' would make the open follow a link.
    std::string path = given;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const int folder = open(path.c_str(), kFolderFlags);
    if (folder < 0) {
        if (errno == ENOENT)
            return true;
        return RemoveFile(path);  // a file or a link
    }
    const bool emptied = RemoveContents(folder);
    close(folder);
    return emptied && (rmdir(path.c_str()) == 0 || errno == ENOENT);
}

std::string MakeFreshFolder(const std::string& prefix)
{
    std::string path = prefix + "XXXXXX";
    return mkdtemp(path.data()) ? path : std::string();
}

std::vector<std::string> ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    const int folder = open(path.c_str(), kFolderFlags);
    if (folder < 0)
        return names;
    if (!ReadNames(folder, names))
        names.clear();
    close(folder);
    return names;
}

bool IsRegularFile(const std::string& path, bool followLinks)
{
    struct stat st {};
    const int rc = followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    return rc == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool MakeExecutable(const std::string& path)
{
    return chmod(path.c_str(), 0755) == 0;
}

} // namespace platform
