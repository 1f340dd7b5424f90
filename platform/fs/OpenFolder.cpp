/*
 * Wraps descriptors of folders and new files so each is closed once, by whichever object holds it
 * last. OpenFolder makes children and files through mkdirat and openat relative to its own
 * descriptor, never through a full path.
 */
#include "platform/fs/OpenFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

mode_t ModeFor(bool executable) { return executable ? 0755 : 0644; }

} // namespace

NewFile::~NewFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    // Swapping hands this object's old descriptor to `other`, which closes it when it is
    // destroyed.
    std::swap(m_fd, other.m_fd);
    return *this;
}

bool NewFile::SetPermissions(bool executable) { return m_fd >= 0 && ::fchmod(m_fd, ModeFor(executable)) == 0; }

bool NewFile::WriteAll(const char* data, size_t size)
{
    if (m_fd < 0)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool NewFile::Close()
{
    const int fd = m_fd;
    // m_fd is reset before closing so the destructor never closes it a second time, even when
    // close fails.
    m_fd = -1;
    return fd >= 0 && ::close(fd) == 0;
}

OpenFolder OpenFolder::Open(const std::string& path)
{
    return OpenFolder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    std::swap(m_fd, other.m_fd);
    return *this;
}

OpenFolder OpenFolder::Duplicate() const { return OpenFolder(m_fd >= 0 ? ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0) : -1); }

OpenFolder OpenFolder::Child(const std::string& name, bool& made) const
{
    made = false;
    if (m_fd < 0)
        return {};
    // An existing entry (EEXIST) is accepted and opened below; `made` stays true even if that open
    // then fails.
    if (::mkdirat(m_fd, name.c_str(), 0755) == 0)
        made = true;
    else if (errno != EEXIST)
        return {};
    // O_NOFOLLOW with O_DIRECTORY makes the open fail when the name is a symbolic link or no
    // folder.
    return OpenFolder(::openat(m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

NewFile OpenFolder::CreateNewFile(const std::string& name, bool executable) const
{
    if (m_fd < 0)
        return {};
    // O_EXCL with O_NOFOLLOW makes creation fail when any entry, a dangling link included, already
    // has the name.
    return NewFile(::openat(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ModeFor(executable)));
}

bool OpenFolder::Remove(const std::string& relativePath, bool folder) const
{
    return m_fd >= 0 && ::unlinkat(m_fd, relativePath.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

} // namespace platform
