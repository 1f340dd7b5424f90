/*
 * Builds the fixtures the update tests read: whole files and folder snapshots, zip archives
 * written through minizip, and zip64 archives assembled byte by byte with varied size records. It
 * also writes archives whose headers misstate their entry, and makes Ed25519 keys with base64
 * signatures through libsodium. WriteDamagedZip builds on WriteZip and ReplaceAll, and WriteZip64
 * builds on Put and RawDeflate.
 */
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <sodium.h>
#include <sstream>
#include <zip.h>
#include <zlib.h>

namespace updatetest {

namespace fs = std::filesystem;

// A file that can't be opened yields an empty string rather than an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // rescanned: replacing "a" by "aa" in "a" gives "aa" and stops.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
        bytes.replace(at, from.size(), to);
}

std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> seen;
    std::error_code ec;
    // Any error, at the start or while advancing, ends the walk and returns what was seen so far.
    // Links are listed, not followed.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string key = fs::relative(p, root).string();
        // Tested before is_directory, which follows a link, so a link to a folder is recorded as a
        // link.
        if (it->is_symlink())
            seen[key] = "link:" + fs::read_symlink(p).string();
        else if (it->is_directory())
            seen[key] = "dir";
        else
            seen[key] = "file:" + ReadFile(p.string());
    }
    return seen;
}

bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry& e : entries) {
        zip_fileinfo info {};
        // A Unix mode goes into the upper 16 bits of the external attributes, and the
        // version-made-by value gets host byte 3 for Unix only when a mode is given.
        info.external_fa = static_cast<uLong>(e.unixMode) << 16;
        const uLong madeBy = e.unixMode != 0 ? (3u << 8) | 20u : 20u;
        // The CRC is computed up front because minizip takes it at open time, which a
        // password-encrypted entry needs.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        // After the first failure, later entries are skipped, but the archive is still closed.
        ok = ok
            && zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.stored ? 0 : Z_DEFLATED,
                                    e.stored ? 0 : 6, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                    e.password.empty() ? nullptr : e.password.c_str(), crc, madeBy, 0)
                == ZIP_OK
            && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool WriteDamagedZip(const std::string& path, std::vector<ZipEntry> entries, const std::string& folder)
{
    // The entry is stored, so the payload text sits verbatim in the archive; swapping its last
    // letter keeps the length but no longer matches the recorded CRC.
    entries.push_back({ folder + "data.txt", "PAYLOAD-CONTENT", 0, true });
    if (!WriteZip(path, entries))
        return false;
    std::string bytes = ReadFile(path);
    ReplaceAll(bytes, "PAYLOAD-CONTENT", "PAYLOAD-CONTENX");
    WriteFile(path, bytes);
    return true;
}

namespace {

void Put(std::string& out, uint64_t value, int bytes)
{
    // Little-endian, lowest byte first: Put(out, 0x0102, 2) appends 0x02 then 0x01, and bits above
    // `bytes` bytes are dropped.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string RawDeflate(const std::string& data)
{
    z_stream stream {};
    // Negative window bits give raw deflate with no zlib header, the form zip entries hold.
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound sizes the buffer so that one Z_FINISH call completes. Failure returns an empty
    // string, which the caller treats as failure only for non-empty input.
    std::string raw(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_out = static_cast<uInt>(raw.size());
    const int rc = deflate(&stream, Z_FINISH);
    raw.resize(stream.total_out);
    deflateEnd(&stream);
    return rc == Z_STREAM_END ? raw : std::string();
}

} // namespace

bool WriteZip64(const std::string& path, const std::vector<Zip64Entry>& entries, Zip64Style style)
{
    constexpr uint64_t kMark = 0xFFFFFFFFu;
    // Every style except UncompressedInExtra puts both sizes in the extra field and marks both in
    // the directory.
    const bool both = style != Zip64Style::UncompressedInExtra;
    const bool streamed = style == Zip64Style::Streamed;
    std::string archive, directory;
    for (const Zip64Entry& e : entries) {
        const std::string packed = e.stored ? e.data : RawDeflate(e.data);
        if (packed.empty() && !e.data.empty())
            return false;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        // FieldUnderstates halves the uncompressed size, so 1000 data bytes are recorded as 500.
        const uint64_t size = style == Zip64Style::FieldUnderstates ? e.data.size() / 2 : e.data.size();
        std::string extra;
        if (style != Zip64Style::FieldMissing) {
            // FieldTooShort writes a single 8-byte size even though both sizes are marked.
            const int fields = style == Zip64Style::FieldTooShort ? 1 : both ? 2 : 1;
            // Extra-field header id 1 and its data length, then the uncompressed size first and
            // the compressed size second.
            Put(extra, 0x0001, 2);
            Put(extra, 8 * fields, 2);
            Put(extra, size, 8);
            if (fields == 2)
                Put(extra, packed.size(), 8);
        }
        const uint16_t flags = streamed ? 8 : 0;
        const uint16_t method = e.stored ? 0 : 8;
        const uint64_t offset = archive.size();
        // Local header: the sizes marked too (a streamed entry knows neither its CRC nor its sizes yet).
        Put(archive, 0x04034b50, 4);
        Put(archive, 45, 2);
        Put(archive, flags, 2);
        Put(archive, method, 2);
        Put(archive, 0, 4);  // time and date
        // A streamed entry leaves its CRC zero here and gives the CRC and both 8-byte sizes in the
        // data descriptor that follows the data.
        Put(archive, streamed ? 0 : crc, 4);
        Put(archive, kMark, 4);
        Put(archive, kMark, 4);
        Put(archive, e.name.size(), 2);
        Put(archive, extra.size(), 2);
        archive += e.name + extra + packed;
        if (streamed) {
            Put(archive, 0x08074b50, 4);
            Put(archive, crc, 4);
            Put(archive, packed.size(), 8);
            Put(archive, size, 8);
        }
        Put(directory, 0x02014b50, 4);
        Put(directory, (3u << 8) | 45u, 2);
        Put(directory, 45, 2);
        Put(directory, flags, 2);
        Put(directory, method, 2);
        Put(directory, 0, 4);
        Put(directory, crc, 4);
        // In UncompressedInExtra the compressed size is given here; otherwise it is marked and
        // read from the field.
        Put(directory, both ? kMark : packed.size(), 4);
        Put(directory, kMark, 4);
        Put(directory, e.name.size(), 2);
        Put(directory, extra.size(), 2);
        Put(directory, 0, 2);  // comment
        Put(directory, 0, 2);  // disk
        Put(directory, 0, 2);  // internal attributes
        // External attributes hold a regular file with mode 0755 in the upper 16 bits.
        Put(directory, uint64_t(0100755) << 16, 4);
        Put(directory, offset, 4);
        directory += e.name + extra;
    }
    // A plain end-of-directory record follows the directory, with 2-byte entry counts and a 4-byte
    // size and offset; no zip64 end record is written.
    const uint64_t directoryAt = archive.size();
    archive += directory;
    Put(archive, 0x06054b50, 4);
    Put(archive, 0, 4);
    Put(archive, entries.size(), 2);
    Put(archive, entries.size(), 2);
    Put(archive, directory.size(), 4);
    Put(archive, directoryAt, 4);
    Put(archive, 0, 2);
    WriteFile(path, archive);
    return true;
}

// Compresses the data itself at level 9, then passes the bytes to minizip in raw mode (last
// argument 1) so they go in unchanged. The entry is closed with the declared size and CRC in place
// of the real ones.
bool WriteLyingZip(const std::string& path, const std::string& name, const std::string& data, uint64_t declaredSize,
                   uint32_t declaredCrc)
{
    // Raw deflate of the real data, then headers that tell another story.
    z_stream stream {};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::string raw(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_out = static_cast<uInt>(raw.size());
    const int rc = deflate(&stream, Z_FINISH);
    raw.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return false;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    zip_fileinfo info {};
    const bool ok = zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1) == ZIP_OK
        && zipWriteInFileInZip(zip, raw.data(), static_cast<unsigned>(raw.size())) == ZIP_OK
        && zipCloseFileInZipRaw64(zip, declaredSize, declaredCrc) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

SigningKey::SigningKey() : m_secret(crypto_sign_SECRETKEYBYTES)
{
    // libsodium must be initialised before any key is made; if that fails, the test process
    // aborts.
    if (sodium_init() < 0)
        std::abort();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(pk, m_secret.data());
    char text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
    publicBase64 = sodium_bin2base64(text, sizeof text, pk, sizeof pk, sodium_base64_VARIANT_ORIGINAL);
}

std::string SigningKey::Sign(const std::string& bytes) const
{
    unsigned char sig[crypto_sign_BYTES];
    // A detached signature holds only the signature bytes, not the message, and is returned in the
    // same base64 variant as the public key.
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), m_secret.data());
    char text[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    return sodium_bin2base64(text, sizeof text, sig, sizeof sig, sodium_base64_VARIANT_ORIGINAL);
}

} // namespace updatetest
