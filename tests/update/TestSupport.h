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

// Ed25519 key pair and detached signatures, in base64.
struct SigningKey {
    SigningKey();
    std::string publicBase64;
    std::string Sign(const std::string& bytes) const;

private:
    std::vector<unsigned char> m_secret;
};

} // namespace updatetest
