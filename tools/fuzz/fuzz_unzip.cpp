// Zip archives from the network through the unpacker: whatever the bytes, nothing may
// appear in the sandbox beside the archive and the target folder.
#include "update/Unzip.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using keystead::update::Unzip;
using keystead::update::UnzipLimits;

namespace fs = std::filesystem;

namespace {

// Made once per process; the pid in the name keeps parallel fuzzing processes out of each other's
// folders.
const fs::path& Sandbox()
{
    static const fs::path sandbox = [] {
        fs::path p = fs::temp_directory_path() / ("keystead-fuzz-unzip-" + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    return sandbox;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path archive = Sandbox() / "archive.zip";
    const fs::path target = Sandbox() / "target";
    {
        // The inner scope closes the stream so all bytes are on disk before Unzip opens the file.
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    UnzipLimits limits;
    // A cap of 4 MiB (4,194,304 bytes) and 256 entries keeps each input cheap.
    limits.maxTotalBytes = 4u << 20;
    limits.maxEntries = 256;
    Unzip(archive.wstring(), target.wstring(), limits);
    // Anything beside the archive and the target means something was written outside the target
    // folder.
    for (const fs::directory_entry& e : fs::directory_iterator(Sandbox()))
        if (e.path() != archive && e.path() != target)
            std::abort();
    std::error_code ignored;
    // Emptied so the next input starts with no target folder.
    fs::remove_all(target, ignored);
    return 0;
}
