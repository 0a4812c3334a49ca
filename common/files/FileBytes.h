#pragma once
// Whole-file reads and safe whole-file writes for the program's own files.
// A write goes to a temporary file in the same folder, which is then renamed
// over the old one: a failed write leaves the old file exactly as it was.
#include <cstdint>
#include <string>
#include <vector>

namespace filebytes {

enum class ReadStatus {
    Ok,       // bytes hold the whole file
    Missing,  // no such file, a folder, or not readable: counts as absent
    TooLarge, // larger than the limit; bytes are empty, size tells
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    uint64_t size = 0;          // size of the file on disk
    std::vector<uint8_t> bytes; // its contents when Ok
};

// Reads a regular file of at most maxBytes.
ReadResult readFile(const std::string& path, uint64_t maxBytes);

// Writes data as the whole new content of path, with the given permission
// bits. On failure returns false and sets error to the system's reason; the
// old file is untouched.
bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string* error,
                        unsigned mode = 0644);

// Renames path to path + ".damaged" (replacing an older one), so that no
// later save destroys a file that could not be read. Returns the new name,
// or "" when the rename failed.
std::string setAsideDamaged(const std::string& path);

} // namespace filebytes
