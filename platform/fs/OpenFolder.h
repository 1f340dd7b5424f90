#pragma once
#include <cstddef>
#include <string>

// Writing a tree that comes from outside (an unpacked download) below one folder: every name is
// resolved relative to an open folder and never through a symbolic link, nothing that exists is
// replaced, and what was made can be removed again however deep the tree is.
namespace platform {

// A file just made by OpenFolder::CreateNewFile, open for writing; closed when it goes.
class NewFile {
public:
    NewFile() = default;
    explicit NewFile(int fd) : m_fd(fd) {}
    ~NewFile();
    NewFile(NewFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Sets mode 0755 or 0644 exactly, whatever the process's umask took away at creation.
    bool SetPermissions(bool executable);
    // Writes all `size` bytes; false when any could not be written.
    bool WriteAll(const char* data, size_t size);
    // Closes the file; true when its data reached the file system.
    bool Close();

private:
    int m_fd = -1;
};

class OpenFolder {
public:
    // The folder at `path`; not open when there is none or it cannot be opened.
    static OpenFolder Open(const std::string& path);

    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(OpenFolder&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // A second handle on the same folder.
    OpenFolder Duplicate() const;
    // The child folder `name` (one path component), made (mode 0755) when missing; `made` tells
    // whether this call made it. Not open when it cannot be made or opened, or is a link.
    OpenFolder Child(const std::string& name, bool& made) const;
    // A new file `name` (one component) with mode 0755 or 0644 less the umask; not open when
    // anything is there already, a link included.
    NewFile CreateNewFile(const std::string& name, bool executable) const;
    // Removes the file, or with `folder` the empty folder, at `relativePath` below this one.
    bool Remove(const std::string& relativePath, bool folder) const;

private:
    explicit OpenFolder(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace platform
