#pragma once
#include <cstdint>
#include <string>

namespace platform {

// What tells whether a file changed since it was last read: which file the path names, its size
// and its modification time. Cheap to take before every read of a cached file.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` (following links); `exists` false when there is none.
FileStamp StampOf(const std::string& path);

} // namespace platform
