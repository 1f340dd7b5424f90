/*
 * Fills a stamp from stat, which follows links; when stat fails the default stamp, with exists
 * false, is returned.
 */
#include "platform/fs/FileStamp.h"

#include <sys/stat.h>

namespace platform {

FileStamp StampOf(const std::string& path)
{
    FileStamp s;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        s = {true, uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), int64_t(st.st_mtim.tv_sec),
            int64_t(st.st_mtim.tv_nsec)};
    return s;
}

} // namespace platform
