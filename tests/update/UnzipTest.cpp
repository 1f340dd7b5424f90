/*
 * Tests Unzip by building archives with the TestSupport writers, unpacking them into a folder two
 * levels inside a temporary root, and comparing snapshots of what exists afterwards. Each refusal
 * or failure test takes one snapshot of the whole root before its cases and expects it back after
 * each one, including the sentinel in the sibling folder. That check only works if the archive is
 * deleted between unpacking and the snapshot. Result values, entry modes and limits are checked
 * case by case, so each rule Unzip keeps has one case that passes and one that fails.
 */
#include "TestSupport.h"

#include "platform/text/TextCodec.h"
#include "update/Unzip.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using keystead::update::Unzip;
using keystead::update::UnzipLimits;
using keystead::update::UnzipResult;

using namespace updatetest;

// Prints the result's name rather than its number; the names are indexed by the enumerator's
// integer value, so they must stay in the order of UnzipResult's values.
void PrintTo(UnzipResult result, std::ostream* out)
{
    static const char* const kNames[] = { "Done", "CannotOpen", "RefusedEntry", "TooLarge", "Corrupt", "WriteFailed" };
    *out << kNames[static_cast<int>(result)];
}

namespace {

// Entry modes combine this file-type bit with permission bits, for example kFile | 0755 for an
// executable file.
constexpr uint32_t kFile = S_IFREG;

// A temp root with the unpack target two levels down and a folder beside it, so
// that any escape from the target shows up in a snapshot of the root.
class UnzipTest : public ::testing::Test {
protected:
    // The target is nested so that entries climbing out by one or more levels land in a/, a/b/ or
    // outside/, all of which the root snapshot covers.
    void SetUp() override
    {
        MakeDirs(Target());
        MakeDirs(m_root.Path() + "/outside");
        WriteFile(m_root.Path() + "/outside/sentinel.txt", "keep");
    }
    std::string Target() const { return m_root.Path() + "/a/b/download"; }
    // Unzip takes wide strings; the POSIX calls in the tests take the UTF-8 forms of the same
    // paths.
    std::wstring WTarget() const { return platform::FromUtf8(Target()); }
    std::wstring Archive() const { return platform::FromUtf8(m_root.Path() + "/archive.zip"); }
    std::string ArchivePath() const { return m_root.Path() + "/archive.zip"; }

    // Unpacks, then removes the archive so the snapshot compares only what unpacking did.
    UnzipResult UnpackAndDrop(const UnzipLimits& limits = {})
    {
        // The archive sits inside the root, so it must be removed before the root snapshot can
        // equal the one taken before it was written.
        const UnzipResult result = Unzip(Archive(), WTarget(), limits);
        unlink(ArchivePath().c_str());
        return result;
    }

    TempFolder m_root;
};

bool IsExecutable(const std::string& path)
{
    struct stat st {};
    // Only the owner's execute bit counts; a path that cannot be stat'ed counts as not executable.
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
}

// For example, Repeat("d/", 64) gives 128 bytes that make 64 folder components.
std::string Repeat(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}


} // namespace

TEST_F(UnzipTest, UnpacksFoldersFilesAndExecutableBits)
{
    // The names mix backslash separators, a "./" prefix, a doubled slash and a trailing-slash
    // folder entry, and the last two entries carry explicit modes while the others use WriteZip's
    // default.
    ASSERT_TRUE(WriteZip(ArchivePath(), {
                                            { "top.txt", "top" },
                                            { "dir/sub/a.txt", "a" },
                                            { "win\\style\\b.txt", "b" },
                                            { "folder/", "" },
                                            { "./dot//c.txt", "c" },
                                            { "tool", "#!/bin/sh\n", kFile | 0755 },
                                            { "plain", "text", kFile | 0644 },
                                        }));
    ASSERT_EQ(Unzip(Archive(), WTarget()), UnzipResult::Done);
    // Snapshot keys are paths relative to the target, and values are "dir" or "file:" followed by
    // the contents; backslashes have become folders, and "./" and "//" have collapsed.
    const std::map<std::string, std::string> expected {
        { "top.txt", "file:top" },  { "dir", "dir" },           { "dir/sub", "dir" },  { "dir/sub/a.txt", "file:a" },
        { "win", "dir" },           { "win/style", "dir" },     { "win/style/b.txt", "file:b" },
        { "folder", "dir" },        { "dot", "dir" },           { "dot/c.txt", "file:c" },
        { "tool", "file:#!/bin/sh\n" }, { "plain", "file:text" },
    };
    EXPECT_EQ(Snapshot(Target()), expected);
    // The 0755 entry keeps its execute bit, while the 0644 entry and the default-mode entry get
    // none.
    EXPECT_TRUE(IsExecutable(Target() + "/tool"));
    EXPECT_FALSE(IsExecutable(Target() + "/plain"));
    EXPECT_FALSE(IsExecutable(Target() + "/top.txt"));
}

TEST_F(UnzipTest, RefusesWholeArchivesWithUnsafeEntriesAndWritesNothing)
{
    // An absolute name pointing into the sibling folder, which would escape the target if it were
    // honoured.
    const std::string absolute = m_root.Path() + "/outside/abs.txt";
    struct Case {
        const char* why;
        std::vector<ZipEntry> entries;
    };
    // Component and length cases are sized by Repeat: 64 "d/" plus x.txt makes 65 components; 17
    // blocks of 251 bytes plus x.txt make 4272 bytes; 260 blocks make 65265 bytes, just below the
    // 16-bit zip name-length limit; 16 blocks plus 70 bytes make 4086 bytes.
    const std::vector<Case> cases = {
        { "parent with slash", { { "../x.txt", "x" } } },
        { "parent with backslash", { { "..\\x.txt", "x" } } },
        { "parent in the middle", { { "a/../../x.txt", "x" } } },
        { "parent climbing to the sibling", { { "sub\\..\\..\\..\\..\\outside\\x.txt", "x" } } },
        { "absolute", { { absolute, "x" } } },
        { "absolute with backslash", { { "\\abs.txt", "x" } } },
        { "drive prefix", { { "C:\\x.txt", "x" } } },
        { "drive prefix without separator", { { "C:x.txt", "x" } } },
        { "empty name", { { "", "x" } } },
        { "NUL in the name", { { "nul#name.txt", "x" } } },
        { "symbolic link", { { "link", m_root.Path() + "/outside", S_IFLNK | 0777 } } },
        { "symbolic link then a file through it", { { "link", "../../../outside", S_IFLNK | 0777 }, { "link/x.txt", "x" } } },
        { "named pipe", { { "fifo", "", S_IFIFO | 0644 } } },
        { "duplicate names", { { "same.txt", "1" }, { "same.txt", "2" } } },
        { "duplicates after separator folding", { { "d/same.txt", "1" }, { "d\\same.txt", "2" } } },
        { "more than 64 components", { { Repeat("d/", 64) + "x.txt", "x" } } },
        { "name over 4096 bytes", { { Repeat(std::string(250, 'd') + "/", 17) + "x.txt", "x" } } },
        { "name of 64 KiB", { { Repeat(std::string(250, 'd') + "/", 260) + "x.txt", "x" } } },
        // Below the name cap, but beyond PATH_MAX once the target is put in front.
        { "full path beyond PATH_MAX", { { Repeat(std::string(250, 'd') + "/", 16) + std::string(70, 'f'), "x" } } },
    };
    // One snapshot serves every case, so each refused archive must leave the root exactly as it
    // found it.
    const auto before = Snapshot(m_root.Path());
    for (const Case& c : cases) {
        // Every archive opens with a harmless entry, so a refusal has to cover the whole archive
        // before anything is written, not just the unsafe entry.
        std::vector<ZipEntry> entries { { "first.txt", "harmless" } };
        entries.insert(entries.end(), c.entries.begin(), c.entries.end());
        ASSERT_TRUE(WriteZip(ArchivePath(), entries)) << c.why;
        std::string bytes = ReadFile(ArchivePath());
        // The writer gets a placeholder name, and the NUL is patched into the bytes afterwards.
        // Both strings are 8 bytes, so the length fields in the headers stay valid; the explicit
        // length is needed because the literal would otherwise end at the NUL.
        ReplaceAll(bytes, "nul#name", std::string("nul\0name", 8));
        WriteFile(ArchivePath(), bytes);

        // Every unsafe case here is expected to be reported as RefusedEntry, whatever kind of
        // unsafety it has.
        EXPECT_EQ(UnpackAndDrop(), UnzipResult::RefusedEntry) << c.why;
        EXPECT_EQ(Snapshot(m_root.Path()), before) << c.why;
    }
}

TEST_F(UnzipTest, NeverWritesThroughLinksOrOverFilesAlreadyInTheTarget)
{
    // These links are already in the target before unpacking: one points to the sibling folder and
    // one to the sentinel file.
    ASSERT_EQ(symlink((m_root.Path() + "/outside").c_str(), (Target() + "/linkdir").c_str()), 0);
    ASSERT_EQ(symlink((m_root.Path() + "/outside/sentinel.txt").c_str(), (Target() + "/linkfile").c_str()), 0);
    WriteFile(Target() + "/existing.txt", "kept");
    const auto before = Snapshot(m_root.Path());
    // The entry names are ordinary, so refusal cannot come from checking names; these cases are
    // expected to fail only when writing and to report WriteFailed.
    const std::vector<ZipEntry> cases[] = {
        { { "first.txt", "harmless" }, { "linkdir/x.txt", "x" } },
        { { "first.txt", "harmless" }, { "linkfile", "overwritten" } },
        { { "first.txt", "harmless" }, { "existing.txt", "overwritten" } },
    };
    for (const auto& entries : cases) {
        ASSERT_TRUE(WriteZip(ArchivePath(), entries));
        EXPECT_EQ(UnpackAndDrop(), UnzipResult::WriteFailed) << entries.back().name;
        // The unchanged snapshot also means first.txt, which was written before the failure, has
        // been removed again.
        EXPECT_EQ(Snapshot(m_root.Path()), before) << entries.back().name;
    }
}

TEST_F(UnzipTest, StopsBombsDamageAndCorruptionAndRemovesWhatItWrote)
{
    // 8u << 20 is 8,388,608 bytes, eight times the 1 MiB cap set below.
    const std::string zeros(8u << 20, '\0');
    // The correct CRC of the zeros, so the understating header fails on size alone and not on
    // checksum.
    const uint32_t zerosCrc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size())));
    // 600u << 10 is 614,400 bytes; one entry fits under the cap, but two make 1,228,800, which is
    // over the 1,048,576-byte cap.
    const std::string bigData(600u << 10, 'x');
    struct Case {
        const char* why;
        std::function<bool(const std::string&)> write;
        UnzipResult result;
    };
    // Overstated or understated sizes, altered data and encryption are all expected as Corrupt,
    // while input that is not an archive is expected as CannotOpen.
    const Case cases[] = {
        { "8 MiB of zeros over a 1 MiB cap",
          [&](const std::string& p) { return WriteZip(p, { { "first.txt", "harmless" }, { "bomb", zeros } }); },
          UnzipResult::TooLarge },
        { "two entries over the cap together",
          [&](const std::string& p) { return WriteZip(p, { { "one", bigData }, { "two", bigData } }); },
          UnzipResult::TooLarge },
        { "header understates the size",
          [&](const std::string& p) { return WriteLyingZip(p, "bomb", zeros, 1024, zerosCrc); },
          UnzipResult::Corrupt },
        { "header overstates the size",
          [&](const std::string& p) { return WriteLyingZip(p, "short", std::string(4096, 'y'), 8192, 0); },
          UnzipResult::Corrupt },
        { "data altered after packing",
          [&](const std::string& p) { return WriteDamagedZip(p, { { "first.txt", "harmless" } }); },
          UnzipResult::Corrupt },
        { "deep folders near the path limit, then damaged data",
          [&](const std::string& p) {
              // Fifteen blocks of 251 bytes give a 3765-byte folder prefix, so the folders made
              // before the damage is found are deep, and they too must be removed.
              const std::string deep = Repeat(std::string(250, 'd') + "/", 15);
              return WriteDamagedZip(p, { { deep + "a.txt", "a" }, { deep + "e/", "" } }, deep);
          },
          UnzipResult::Corrupt },
        { "encrypted entry",
          [&](const std::string& p) { return WriteZip(p, { { "first.txt", "harmless" }, { "secret", "data", 0, false, "pw" } }); },
          UnzipResult::Corrupt },
        { "not an archive", [&](const std::string& p) { WriteFile(p, "plain text, no zip"); return true; },
          UnzipResult::CannotOpen },
    };
    UnzipLimits limits;
    // 1u << 20 bytes is the total across all entries, not per entry, as the two-entry case shows.
    limits.maxTotalBytes = 1u << 20;
    const auto before = Snapshot(m_root.Path());
    for (const Case& c : cases) {
        ASSERT_TRUE(c.write(ArchivePath())) << c.why;
        EXPECT_EQ(UnpackAndDrop(limits), c.result) << c.why;
        EXPECT_EQ(Snapshot(m_root.Path()), before) << c.why;
    }
}

TEST_F(UnzipTest, CountsEntriesNameBytesAndDepthBeforeWriting)
{
    struct Case {
        const char* why;
        std::vector<ZipEntry> entries;
        UnzipLimits limits;
        UnzipResult result;
    };
    // Each limits object sets one cap and leaves the rest at their defaults.
    UnzipLimits threeEntries;
    threeEntries.maxEntries = 3;
    UnzipLimits kilobyteOfNames;
    kilobyteOfNames.maxNameBytes = 1024;
    // 149 + 1 + 150 = 300 bytes in two components.
    const std::string name300 = std::string(149, 'n') + "/" + std::string(150, 'n');
    // "900 bytes": each name prefixed by "a/" or "b/" drops two bytes and stays at 300, so three
    // names total 900 ≤ 1024. "1200 bytes": three 302-byte names plus one of 300 total 1206 >
    // 1024. Sixty-three "d/" plus x.txt make exactly 64 components, the largest count allowed
    // under the default limits.
    const Case cases[] = {
        { "three entries", { { "1", "" }, { "2", "" }, { "3", "" } }, threeEntries, UnzipResult::Done },
        { "four entries", { { "1", "" }, { "2", "" }, { "3", "" }, { "4", "" } }, threeEntries, UnzipResult::TooLarge },
        { "names of 900 bytes", { { "a/" + name300.substr(2), "" }, { "b/" + name300.substr(2), "" }, { name300, "" } },
          kilobyteOfNames, UnzipResult::Done },
        { "names of 1200 bytes", { { "a/" + name300, "" }, { "b/" + name300, "" }, { "c/" + name300, "" }, { name300, "" } },
          kilobyteOfNames, UnzipResult::TooLarge },
        { "64 components", { { Repeat("d/", 63) + "x.txt", "x" } }, {}, UnzipResult::Done },
    };
    for (const Case& c : cases) {
        // A fresh target for each case, so an empty snapshot shows that the failing case wrote
        // nothing.
        TempFolder target;
        ASSERT_TRUE(WriteZip(ArchivePath(), c.entries)) << c.why;
        EXPECT_EQ(Unzip(Archive(), target.WPath(), c.limits), c.result) << c.why;
        // Done must leave something in the target, and any other result must leave the target
        // empty.
        EXPECT_EQ(Snapshot(target.Path()).empty(), c.result != UnzipResult::Done) << c.why;
        unlink(ArchivePath().c_str());
    }
}

// Sizes in the zip64 extra field, as zip -fz and streaming zippers write them, unpack; what
// they declare is held to the data as any other size is, and a missing field is not guessed at.
TEST_F(UnzipTest, Zip64SizesAreReadFromTheExtraField)
{
    const std::string program = "#!/bin/sh\necho zip64\n";
    const std::string big(300000, 'z');
    // The third field marks data/stored.bin as stored rather than deflated, so both methods go
    // through the zip64 size paths.
    const std::vector<Zip64Entry> entries = { { "Keyboard-Software-2.0", program }, { "data/big.bin", big },
                                              { "data/stored.bin", program, true } };
    struct Case {
        const char* why;
        Zip64Style style;
        UnzipResult result;
    };
    // A zip64 marker with no usable extra field is expected as TooLarge, not resolved by guessing
    // a size; a field that declares too little is expected as Corrupt.
    const Case cases[] = {
        { "zip -fz", Zip64Style::UncompressedInExtra, UnzipResult::Done },
        { "both sizes in the field", Zip64Style::BothInExtra, UnzipResult::Done },
        { "streamed with a data descriptor", Zip64Style::Streamed, UnzipResult::Done },
        { "marked without a field", Zip64Style::FieldMissing, UnzipResult::TooLarge },
        { "field too short", Zip64Style::FieldTooShort, UnzipResult::TooLarge },
        { "field understates the size", Zip64Style::FieldUnderstates, UnzipResult::Corrupt },
    };
    for (const Case& c : cases) {
        TempFolder target;
        ASSERT_TRUE(WriteZip64(ArchivePath(), entries, c.style)) << c.why;
        EXPECT_EQ(Unzip(Archive(), target.WPath()), c.result) << c.why;
        if (c.result == UnzipResult::Done) {
            EXPECT_EQ(Snapshot(target.Path()), (std::map<std::string, std::string> {
                                                   { "Keyboard-Software-2.0", "file:" + program },
                                                   { "data", "dir" },
                                                   { "data/big.bin", "file:" + big },
                                                   { "data/stored.bin", "file:" + program },
                                               })) << c.why;
            // The zip64 writers also carry the entry mode, and the program is expected to come out
            // executable.
            EXPECT_TRUE(IsExecutable(target.Path() + "/Keyboard-Software-2.0")) << c.why;
        } else {
            EXPECT_TRUE(Snapshot(target.Path()).empty()) << c.why;
        }
        unlink(ArchivePath().c_str());
    }
    // A zip64 entry whose data was altered: its CRC tells, stored or deflated.
    for (bool stored : { true, false }) {
        TempFolder target;
        ASSERT_TRUE(WriteZip64(ArchivePath(), { { "first.txt", "harmless" }, { "data.txt", "PAYLOAD-CONTENT", stored } },
                               Zip64Style::BothInExtra));
        std::string bytes = ReadFile(ArchivePath());
        // Stored data is changed in place with a same-length replacement. For deflated data, the
        // offset skips the 8-byte name and a 20-byte zip64 extra field (a 4-byte header and two
        // 8-byte sizes), then goes 2 bytes into the compressed bytes.
        if (stored)
            ReplaceAll(bytes, "PAYLOAD-CONTENT", "PAYLOAD-CONTENX");
        else
            bytes[bytes.find("data.txt") + 8 + 20 + 2] ^= 0x01;  // a bit inside the deflated data
        WriteFile(ArchivePath(), bytes);
        // Only the CRC can reveal these changes, because the sizes still agree.
        EXPECT_EQ(Unzip(Archive(), target.WPath()), UnzipResult::Corrupt) << stored;
        EXPECT_TRUE(Snapshot(target.Path()).empty()) << stored;
        unlink(ArchivePath().c_str());
    }
}
