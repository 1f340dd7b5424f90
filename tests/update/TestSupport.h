#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/HttpTestServer.h"
#include "support/TestEnvironment.h"

namespace updatetest {

using testenv::Exists;
using testenv::MakeDirs;
using testenv::MakeSelfSignedCertificate;
using testenv::RunQuietly;
using testenv::TempFolder;
using TempDir = testenv::TempFolder; // the old name, until every test uses TempFolder
using testenv::TestServer;
using testenv::WaitForExit;
using testenv::WriteFile;

std::string ReadFile(const std::string& path);
void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to);
// Every path below a folder (links not followed) with its kind and contents.
std::map<std::string, std::string> Snapshot(const std::string& root);

struct ZipEntry {
    std::string name;
    std::string data;
    uint32_t unixMode = 0;  // 0: made on a system without Unix modes
    bool stored = false;    // no compression
    std::string password = {};  // encrypted with it when not empty
};
// Writes a zip archive with minizip; false when minizip refuses.
bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);
// The entries and, last, a stored entry `<folder>data.txt` whose bytes are altered after
// packing, so that its CRC fails.
bool WriteDamagedZip(const std::string& path, std::vector<ZipEntry> entries, const std::string& folder = {});
// An archive whose single deflated entry declares other sizes and CRC than its data has.
bool WriteLyingZip(const std::string& path, const std::string& name, const std::string& data, uint64_t declaredSize,
                   uint32_t declaredCrc);

// How a zip64 writer records an entry's sizes. The central directory marks the sizes that
// stand in the zip64 extra field with 0xFFFFFFFF.
enum class Zip64Style {
    UncompressedInExtra,   // as zip -fz writes it: the compressed size stays in the directory
    BothInExtra,           // both sizes in the field, the local header's too
    Streamed,              // data descriptor after the data (flag 8), both sizes in the field
    FieldMissing,          // marked, but no zip64 field: the sizes are unknown
    FieldTooShort,         // marked, with a field too short to hold them
    FieldUnderstates,      // the field's uncompressed size is smaller than the data
};
struct Zip64Entry {
    std::string name;
    std::string data;
    bool stored = false;
};
// Writes a zip archive by hand, its entries' sizes recorded in the given style.
bool WriteZip64(const std::string& path, const std::vector<Zip64Entry>& entries, Zip64Style style);

// Ed25519 key pair and detached signatures, in base64.
struct SigningKey {
    SigningKey();
    std::string publicBase64;
    std::string Sign(const std::string& bytes) const;

private:
    std::vector<unsigned char> m_secret;
};

} // namespace updatetest
