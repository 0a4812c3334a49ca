#pragma once
// Whole-file reads and safe whole-file writes for the program's own files.
// A write goes to a temporary file in the same folder, which is then renamed
// over the old one and the folder synced: a failed or cut-off write leaves
// the old file exactly as it was, a finished one survives a power cut.
#include <cstdint>
#include <string>
#include <vector>

namespace filebytes {

enum class ReadStatus {
    Ok,       // bytes hold the whole file
    Missing,  // no such file, not a regular file (folder, FIFO, device), or not readable
    TooLarge, // larger than the limit; bytes are empty, size tells
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    uint64_t size = 0;          // size of the file on disk
    std::vector<uint8_t> bytes; // its contents when Ok
    std::string error;          // the system's reason when Missing
};

// Reads a regular file of at most maxBytes. Never blocks on what is not a
// regular file: the path may come from a file and name anything.
ReadResult readFile(const std::string& path, uint64_t maxBytes);

// Writes data as the whole new content of path, with the given permission
// bits. On failure returns false and sets error to the system's reason; the
// old file is untouched. Temporary files that earlier saves of path left
// behind (cut off before their rename) are removed first.
bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string* error,
                        unsigned mode = 0644);

// Removes the temporary files of cut-off saves in folder: of the file named
// name, or of any file when name is empty. Only regular files of our own
// name pattern, owned by this user and not being written, are removed.
void removeLeftovers(const std::string& folder, const std::string& name = std::string());

// Renames path to path + ".damaged" (replacing an older one), so that no
// later save destroys a file that could not be read, but only for a regular
// file of this user inside folder (or a folder below it), where the program
// keeps its own files. Returns the new name, or "" when the file was left
// as it is.
std::string setAsideDamaged(const std::string& path, const std::string& folder);

// Flushes a folder's entries (a rename in it) to the disk.
bool syncFolder(const std::string& folder);

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

} // namespace filebytes
