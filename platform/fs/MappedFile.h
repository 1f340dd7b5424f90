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
    bool Ok() const { return m_ok; }
    // Null for an empty file.
    const unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
    bool m_ok = false;
};

} // namespace platform
