#pragma once
#include <string>
#include <vector>

// File-system work on downloaded trees, which come from outside: nothing here follows a
// symbolic link, and removal works relative to open folders, so trees deeper than PATH_MAX
// are removed as well.
namespace platform {

// Removes a folder and everything below it; true when nothing of it is left (also when it
// did not exist). A link at `path` itself is removed, not followed.
bool RemoveTree(const std::string& path);
// Makes a new, empty folder named `prefix` followed by six random characters, readable by
// this user only; its path, or empty when none could be made.
std::string MakeFreshFolder(const std::string& prefix);
// The names in a folder, without "." and ".."; empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& path);
// True for a regular file. With `followLinks` false a link is looked at itself (and is no file).
bool IsRegularFile(const std::string& path, bool followLinks);
// Removes a file or link; true when it is gone (also when it was not there).
bool RemoveFile(const std::string& path);
// Lets the owner, group and others read and run the file (mode 0755).
bool MakeExecutable(const std::string& path);

} // namespace platform
