/*
 * Maps a regular file read-only for the object's lifetime and unmaps it in the destructor.
 */
#include "platform/fs/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::MappedFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        m_size = static_cast<size_t>(st.st_size);
        if (m_size == 0) {
            m_ok = true; // mmap refuses a length of 0
        } else {
            void* data = mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data != MAP_FAILED) {
                m_data = static_cast<const unsigned char*>(data);
                m_ok = true;
            }
        }
    }
    // The mapping stays valid after its descriptor is closed, so the descriptor is not kept.
    close(fd);
}

MappedFile::~MappedFile()
{
    // Only a real mapping is undone; an empty or unmappable file left m_data null.
    if (m_data)
        munmap(const_cast<unsigned char*>(m_data), m_size);
}

} // namespace platform
