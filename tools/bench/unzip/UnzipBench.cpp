// Memory and time of checking a hostile archive before anything is unpacked. The span
// measured is one Unzip call, from opening the archive to its answer (making the archive
// is not in it): an archive of the most entries allowed (100 000), each name 38 components
// deep and together just under the cap on name bytes, refused only by its last entry, so
// every name is read and checked. Memory is the growth of the peak resident size
// (VmHWM, reset through /proc/self/clear_refs) over the resident size before the call.
#include "platform/text/TextCodec.h"
#include "update/Unzip.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <zip.h>

using keystead::update::Unzip;
using keystead::update::UnzipLimits;
using keystead::update::UnzipResult;

namespace fs = std::filesystem;

namespace {

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

bool WriteHostileArchive(const std::string& path, int entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    std::string folders;
    for (int i = 0; i < 37; ++i)
        folders += "a/";
    bool ok = true;
    for (int i = 0; i < entries && ok; ++i) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "%06d", i);
        const std::string name = i + 1 == entries ? "../x" : folders + leaf;
        zip_fileinfo info {};
        ok = zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / "keystead-bench-unzip";
    fs::create_directories(dir);
    const std::string archive = (dir / "hostile.zip").string();
    const UnzipLimits limits;
    if (!WriteHostileArchive(archive, static_cast<int>(limits.maxEntries))) {
        std::fprintf(stderr, "could not write the archive\n");
        return 1;
    }
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = StatusKilobytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const UnzipResult result = Unzip(platform::FromUtf8(archive), platform::FromUtf8((dir / "out").string()), limits);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const long peak = StatusKilobytes("VmHWM");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (result != UnzipResult::RefusedEntry) {
        std::fprintf(stderr, "the archive was not refused\n");
        return 1;
    }
    std::printf("hostile_archive_check_peak_growth: %.1f MB\n", (peak - before) / 1024.0);
    std::printf("hostile_archive_check_time: %.0f ms\n", std::chrono::duration<double, std::milli>(elapsed).count());
    return 0;
}
