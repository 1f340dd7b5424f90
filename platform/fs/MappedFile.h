#pragma once
#include <cstddef>
#include <string>

namespace platform {

// A regular file's bytes mapped read-only for as long as the object lives, so a large file can
// be checked without reading it into memory.
class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the path names no regular file or it cannot be mapped.
    bool Ok() const { return ok_; }
    // Null for an empty file.
    const unsigned char* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    bool ok_ = false;
};

} // namespace platform
