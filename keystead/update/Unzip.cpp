#include "update/Unzip.h"

#include "base/AppPaths.h"
#include "platform/fs/OpenFolder.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <unzip.h>
#include <vector>
#include <zlib.h>

using keystead::base::CreateDirectoryPath;

namespace keystead::update {

namespace {

constexpr size_t kMaxNameBytes = 4096;
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOsX = 19;
constexpr uint16_t kFlagEncrypted = 1;
// The Unix mode an archive made on Unix keeps in the high half of an entry's external attributes.
constexpr uint32_t kModeTypeMask = 0170000;
constexpr uint32_t kModeFolder = 0040000;
constexpr uint32_t kModeFile = 0100000;
constexpr uint32_t kModeOwnerRuns = 0100;
// A size the central directory leaves to the zip64 extra field, and that field's id.
constexpr uint64_t kZip64Size = 0xFFFFFFFFu;
constexpr unsigned kZip64ExtraId = 0x0001;
constexpr size_t kMaxExtraBytes = 0xFFFF;

struct UnzCloser {
    void operator()(void* file) const { unzClose(file); }
};
using ArchiveHandle = std::unique_ptr<void, UnzCloser>;
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// One entry as checked before unpacking: its name as one '/'-joined path below the target.
struct EntryPlan {
    std::string name;
    bool isFolder = false;
    bool executable = false;
    bool stored = false;  // no compression
    uint64_t size = 0;
    uint64_t packedSize = 0;
    uint32_t crc = 0;
};

// Folds an entry name into safe components joined by '/'; false for names that must be
// refused (absolute, drive prefix, "..", a component longer than a file name may be, or
// more components than `maxDepth`).
bool NormalizeEntryName(const std::string& name, size_t maxDepth, EntryPlan& plan)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return false;
    plan.isFolder = name.back() == '/' || name.back() == '\\';
    size_t depth = 0;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view part(name.data() + start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." || part.size() > NAME_MAX || ++depth > maxDepth)
            return false;
        if (!plan.name.empty())
            plan.name += '/';
        plan.name += part;
    }
    return depth > 0;
}

uint64_t LittleEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Entry sizes the central directory leaves to the zip64 extra field (as zip -fz and streaming
// zippers write them): minizip 1.1 reports them as 0xFFFFFFFF. The field holds the sizes that
// are marked so, uncompressed first. Without a usable field the marks stay (and count as 4 GiB).
void ReadZip64Sizes(const unsigned char* extra, size_t length, unz_file_info64& info)
{
    const bool uncompressed = info.uncompressed_size == kZip64Size;
    const bool compressed = info.compressed_size == kZip64Size;
    if (!uncompressed && !compressed)
        return;
    for (size_t at = 0; at + 4 <= length;) {
        const auto id = static_cast<unsigned>(LittleEndian(extra + at, 2));
        const auto size = static_cast<size_t>(LittleEndian(extra + at + 2, 2));
        at += 4;
        if (size > length - at)
            return;
        if (id == kZip64ExtraId) {
            if (size < 8u * (uncompressed + compressed))
                return;
            if (uncompressed)
                info.uncompressed_size = LittleEndian(extra + at, 8);
            if (compressed)
                info.compressed_size = LittleEndian(extra + at + (uncompressed ? 8 : 0), 8);
            return;
        }
        at += size;
    }
}

// `buffer` is reused from entry to entry.
UnzipResult ReadCurrentEntry(void* zip, unz_file_info64& info, std::vector<char>& buffer, std::string& name)
{
    buffer.resize(kMaxNameBytes + 1 + kMaxExtraBytes);
    char* const extra = buffer.data() + kMaxNameBytes + 1;
    if (unzGetCurrentFileInfo64(zip, &info, buffer.data(), static_cast<uLong>(kMaxNameBytes + 1), extra,
                                static_cast<uLong>(kMaxExtraBytes), nullptr, 0) != UNZ_OK)
        return UnzipResult::Corrupt;
    if (info.size_filename > kMaxNameBytes)
        return UnzipResult::RefusedEntry;
    name.assign(buffer.data(), info.size_filename);
    ReadZip64Sizes(reinterpret_cast<const unsigned char*>(extra), std::min<size_t>(info.size_file_extra, kMaxExtraBytes), info);
    return UnzipResult::Done;
}

UnzipResult PlanEntry(const unz_file_info64& info, const std::string& name, size_t maxDepth, EntryPlan& plan)
{
    if (!NormalizeEntryName(name, maxDepth, plan))
        return UnzipResult::RefusedEntry;
    const unsigned host = static_cast<unsigned>(info.version >> 8) & 0xFF;
    if (host == kHostUnix || host == kHostMacOsX) {
        const auto mode = static_cast<uint32_t>(info.external_fa >> 16);
        const uint32_t type = mode & kModeTypeMask;
        if (type == kModeFolder)
            plan.isFolder = true;
        else if (type != 0 && type != kModeFile)
            return UnzipResult::RefusedEntry;  // links, devices, pipes
        plan.executable = (mode & kModeOwnerRuns) != 0;
    }
    if (plan.isFolder)
        return info.uncompressed_size == 0 ? UnzipResult::Done : UnzipResult::Corrupt;
    if ((info.flag & kFlagEncrypted) != 0 || (info.compression_method != 0 && info.compression_method != Z_DEFLATED))
        return UnzipResult::Corrupt;
    plan.stored = info.compression_method == 0;
    plan.size = info.uncompressed_size;
    plan.packedSize = info.compressed_size;
    plan.crc = static_cast<uint32_t>(info.crc);
    return UnzipResult::Done;
}

bool HasDuplicateNames(const std::vector<EntryPlan>& plans)
{
    std::vector<const std::string*> names;
    names.reserve(plans.size());
    for (const EntryPlan& plan : plans)
        names.push_back(&plan.name);
    std::sort(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    return std::adjacent_find(names.begin(), names.end(), [](const std::string* a, const std::string* b) { return *a == *b; })
        != names.end();
}

// Reads the central directory and checks every entry and the totals. `baseLength` is the
// length of the target folder's path: every full path must stay below PATH_MAX, so that
// whatever is written can also be removed again.
UnzipResult PlanArchive(void* zip, const UnzipLimits& limits, size_t baseLength, std::vector<EntryPlan>& plans)
{
    uint64_t total = 0;
    uint64_t nameBytes = 0;
    std::vector<char> buffer;
    std::string name;
    int rc = unzGoToFirstFile(zip);
    for (; rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        if (plans.size() >= limits.maxEntries)
            return UnzipResult::TooLarge;
        unz_file_info64 info {};
        EntryPlan plan;
        if (UnzipResult r = ReadCurrentEntry(zip, info, buffer, name); r != UnzipResult::Done)
            return r;
        if (UnzipResult r = PlanEntry(info, name, limits.maxDepth, plan); r != UnzipResult::Done)
            return r;
        if (baseLength + 1 + plan.name.size() >= PATH_MAX)
            return UnzipResult::RefusedEntry;
        nameBytes += plan.name.size();
        if (nameBytes > limits.maxNameBytes)
            return UnzipResult::TooLarge;
        if (plan.size > limits.maxTotalBytes - total)
            return UnzipResult::TooLarge;
        total += plan.size;
        plans.push_back(std::move(plan));
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return UnzipResult::Corrupt;
    return HasDuplicateNames(plans) ? UnzipResult::RefusedEntry : UnzipResult::Done;
}

// Writes the planned entries below one folder, never through a symbolic link and never over
// anything that is already there. What it makes is recorded by entry index, so that a failure
// can remove it again relative to the open target folder, however long the paths.
// The entries' data is read from the archive directly, by the sizes and CRCs of the central
// directory (with their zip64 values): minizip 1.1 would read zip64 entries by 0xFFFFFFFF.
class Extractor {
public:
    Extractor(void* zip, std::FILE* data, const UnzipLimits& limits, const std::vector<EntryPlan>& plans)
        : m_zip(zip), m_data(data), m_limits(limits), m_plans(plans)
    {
    }

    UnzipResult Run(const platform::OpenFolder& root)
    {
        int rc = unzGoToFirstFile(m_zip);
        for (uint32_t i = 0; i < m_plans.size(); ++i) {
            if (rc != UNZ_OK)
                return Fail(root, UnzipResult::Corrupt);
            if (UnzipResult r = Extract(root, i); r != UnzipResult::Done)
                return Fail(root, r);
            rc = unzGoToNextFile(m_zip);
        }
        return UnzipResult::Done;
    }

private:
    // A folder this run made: the first `length` bytes of an entry's name.
    struct MadeFolder {
        uint32_t entry;
        uint32_t length;
    };

    // Opens (creating when missing) the folder of the entry's name up to `end`.
    platform::OpenFolder OpenPath(const platform::OpenFolder& root, uint32_t entry, size_t end)
    {
        const std::string& name = m_plans[entry].name;
        platform::OpenFolder dir = root.Duplicate();
        size_t start = 0;
        while (start < end && dir.IsOpen()) {
            const size_t slash = std::min(name.find('/', start), end);
            bool made = false;
            dir = dir.Child(name.substr(start, slash - start), made);
            if (made)
                m_madeFolders.push_back({ entry, static_cast<uint32_t>(slash) });
            start = slash + 1;
        }
        return dir;
    }

    UnzipResult Extract(const platform::OpenFolder& root, uint32_t entry)
    {
        const EntryPlan& plan = m_plans[entry];
        if (plan.isFolder)
            return OpenPath(root, entry, plan.name.size()).IsOpen() ? UnzipResult::Done : UnzipResult::WriteFailed;
        const size_t slash = plan.name.rfind('/');
        const size_t leafStart = slash == std::string::npos ? 0 : slash + 1;
        const platform::OpenFolder folder = OpenPath(root, entry, slash == std::string::npos ? 0 : slash);
        if (!folder.IsOpen())
            return UnzipResult::WriteFailed;
        platform::NewFile file = folder.CreateNewFile(plan.name.substr(leafStart), plan.executable);
        if (!file.IsOpen())
            return UnzipResult::WriteFailed;
        m_madeFiles.push_back(entry);
        if (!file.SetPermissions(plan.executable))
            return UnzipResult::WriteFailed;
        // Opening checks the entry's local header; the data starts behind it.
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return UnzipResult::Corrupt;
        const ZPOS64_T start = unzGetCurrentFileZStreamPos64(m_zip);
        unzCloseCurrentFile(m_zip);
        if (const UnzipResult copied = Copy(file, plan, start); copied != UnzipResult::Done)
            return copied;
        return file.Close() ? UnzipResult::Done : UnzipResult::WriteFailed;
    }

    // One piece of an entry's content: counted, checked against the limits and the declared
    // size, added to the CRC and written.
    UnzipResult Emit(platform::NewFile& file, const unsigned char* bytes, size_t count, uint64_t declared)
    {
        m_inflated += count;
        m_entryBytes += count;
        if (m_inflated > m_limits.maxTotalBytes)
            return UnzipResult::TooLarge;
        if (m_entryBytes > declared)
            return UnzipResult::Corrupt;
        m_crc = crc32(m_crc, bytes, static_cast<uInt>(count));
        return file.WriteAll(reinterpret_cast<const char*>(bytes), count) ? UnzipResult::Done : UnzipResult::WriteFailed;
    }

    UnzipResult Copy(platform::NewFile& file, const EntryPlan& plan, ZPOS64_T start)
    {
        if (::fseeko(m_data, static_cast<off_t>(start), SEEK_SET) != 0)
            return UnzipResult::Corrupt;
        z_stream stream {};
        if (!plan.stored && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return UnzipResult::Corrupt;
        const std::unique_ptr<z_stream, int (*)(z_stream*)> ending(plan.stored ? nullptr : &stream, inflateEnd);
        std::vector<unsigned char> in(64 * 1024), out(64 * 1024);
        m_entryBytes = 0;
        m_crc = crc32(0, nullptr, 0);
        bool ended = plan.stored;
        for (uint64_t left = plan.packedSize; left > 0 && (plan.stored || !ended);) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(in.size(), left));
            if (std::fread(in.data(), 1, want, m_data) != want)
                return UnzipResult::Corrupt;  // the archive ends inside the entry
            left -= want;
            if (plan.stored) {
                if (UnzipResult r = Emit(file, in.data(), want, plan.size); r != UnzipResult::Done)
                    return r;
                continue;
            }
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(want);
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(out.size());
                const int rc = inflate(&stream, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    return UnzipResult::Corrupt;
                if (UnzipResult r = Emit(file, out.data(), out.size() - stream.avail_out, plan.size); r != UnzipResult::Done)
                    return r;
                ended = rc == Z_STREAM_END;
            } while (!ended && stream.avail_out == 0);
        }
        // A stream that stops short, a size or a CRC that differs: damaged.
        const bool whole = ended && m_entryBytes == plan.size && static_cast<uint32_t>(m_crc) == plan.crc;
        return whole ? UnzipResult::Done : UnzipResult::Corrupt;
    }

    // Files first, then folders deepest first (they were made parents first).
    UnzipResult Fail(const platform::OpenFolder& root, UnzipResult result)
    {
        for (uint32_t entry : m_madeFiles)
            root.Remove(m_plans[entry].name, false);
        for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it)
            root.Remove(m_plans[it->entry].name.substr(0, it->length), true);
        return result;
    }

    void* m_zip;
    std::FILE* m_data;
    const UnzipLimits& m_limits;
    const std::vector<EntryPlan>& m_plans;
    uint64_t m_inflated = 0;
    uint64_t m_entryBytes = 0;
    uLong m_crc = 0;
    std::vector<uint32_t> m_madeFiles;
    std::vector<MadeFolder> m_madeFolders;
};

} // namespace

UnzipResult Unzip(const std::wstring& archive, const std::wstring& folder, const UnzipLimits& limits)
{
    ArchiveHandle zip(unzOpen64(platform::ToUtf8(archive).c_str()));
    if (!zip)
        return UnzipResult::CannotOpen;
    std::string base = platform::ToUtf8(folder);
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::vector<EntryPlan> plans;
    if (UnzipResult r = PlanArchive(zip.get(), limits, base.size(), plans); r != UnzipResult::Done)
        return r;
    if (!CreateDirectoryPath(folder))
        return UnzipResult::WriteFailed;
    const FileHandle data(std::fopen(platform::ToUtf8(archive).c_str(), "rbe"));
    if (!data)
        return UnzipResult::CannotOpen;
    const platform::OpenFolder root = platform::OpenFolder::Open(base);
    if (!root.IsOpen())
        return UnzipResult::WriteFailed;
    return Extractor(zip.get(), data.get(), limits, plans).Run(root);
}

} // namespace keystead::update
