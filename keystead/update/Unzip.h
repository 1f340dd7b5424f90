#pragma once
#include <cstdint>
#include <string>

// Bounds of one unpacking; archives come from the network. The name bounds keep the memory
// for checking an archive small (about 100 bytes per entry plus the names).
namespace keystead::update {

struct UnzipLimits {
    uint64_t maxTotalBytes = 2ull * 1024 * 1024 * 1024;  // inflated bytes of all entries together
    uint64_t maxEntries = 100000;
    size_t maxDepth = 64;                                 // components of one name
    uint64_t maxNameBytes = 8ull * 1024 * 1024;           // all entry names together
};

enum class UnzipResult {
    Done,
    CannotOpen,    // not a readable zip archive
    RefusedEntry,  // an entry name or kind that is not a plain file or folder inside the target,
                   // a name deeper than the limit or one whose full path would be too long
    TooLarge,      // more entries, name bytes or inflated bytes than the limits allow
    Corrupt,       // bad CRC, wrong size, damaged data, unsupported method or encryption
    WriteFailed,   // the target could not be written
};

// Unpacks every entry of a zip archive into the folder (created when missing), creating
// the sub-folders of entry names; '\' counts as a separator like '/'. Entry sizes may stand in
// the zip64 extra field (zip -fz, streaming zippers); stored and deflated entries are read.
//
// The whole central directory is checked before anything is written: an archive with an
// empty name, an embedded NUL, an absolute name, a drive prefix, a ".." component, a
// symbolic link or other special entry, or two entries of the same name is refused as a
// whole. Files are created without following links and never replace a file that is
// already there, so nothing is written outside the folder or over what it held. When an
// entry fails while unpacking, the files and folders made so far are removed again and the
// folder is left as it was.
UnzipResult Unzip(const std::wstring& archive, const std::wstring& folder, const UnzipLimits& limits = {});

} // namespace keystead::update
