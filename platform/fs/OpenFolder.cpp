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
    if (fd_ >= 0)
        ::close(fd_);
}

NewFile& NewFile::operator=(NewFile&& other) noexcept
{
    std::swap(fd_, other.fd_);
    return *this;
}

bool NewFile::SetPermissions(bool executable) { return fd_ >= 0 && ::fchmod(fd_, ModeFor(executable)) == 0; }

bool NewFile::WriteAll(const char* data, size_t size)
{
    if (fd_ < 0)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size);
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
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) == 0;
}

OpenFolder OpenFolder::Open(const std::string& path)
{
    return OpenFolder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

OpenFolder::~OpenFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    std::swap(fd_, other.fd_);
    return *this;
}

OpenFolder OpenFolder::Duplicate() const { return OpenFolder(fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1); }

OpenFolder OpenFolder::Child(const std::string& name, bool& made) const
{
    made = false;
    if (fd_ < 0)
        return {};
    if (::mkdirat(fd_, name.c_str(), 0755) == 0)
        made = true;
    else if (errno != EEXIST)
        return {};
    return OpenFolder(::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

NewFile OpenFolder::CreateNewFile(const std::string& name, bool executable) const
{
    if (fd_ < 0)
        return {};
    return NewFile(::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ModeFor(executable)));
}

bool OpenFolder::Remove(const std::string& relativePath, bool folder) const
{
    return fd_ >= 0 && ::unlinkat(fd_, relativePath.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

} // namespace platform
