#pragma once
// The motion configuration files: ".tpx2" (PCI) and ".dwz2" (RTEX), a
// 404-byte header and the image, and ".jnq" (networked), the bare image.
// A file is read whole and checked before a byte of the work data changes:
// another size or a header whose major version is not 2 leaves image and
// header exactly as they were. A write goes to a temporary file renamed
// over the old one.
#include "ByteView.h"

#include <cstddef>
#include <cstdint>
#include <string>

class MotionConfigFile {
public:
    enum class Result {
        Done,
        NoFileKind,    // the platform has no configuration file (MECHATROLINK-III)
        CannotOpen,    // missing, a folder, unreadable
        WrongSize,     // not the size of its kind
        WrongVersion,  // a header whose major version is not 2
        CannotWrite,   // the file could not be written; the old one is kept
    };

    // File of a platform: extension without the dot ("" when none), size,
    // and whether it starts with the header.
    struct Kind {
        const char* extension;
        size_t size;
        bool hasHeader;
    };
    static Kind kindOf(int platform);

    static constexpr uint16_t MajorVersion = 2;
    static constexpr uint16_t WrittenMinorVersion = 3;

    // Reads a file into the platform's work-data block (header and image),
    // upgrading records of an older version. version receives the file's
    // ConfigFileVersion when it has a header.
    static Result Import(int platform, const std::string& path, ByteView block, uint32_t* version = nullptr);
    // Sets the block's header to 2.3 and writes header and image; error
    // receives the system's reason of a failed write.
    static Result Export(int platform, const std::string& path, ByteView block, std::string* error = nullptr);

    // The same on the live block of the platform (WorkDataImage).
    static Result Import(int platform, const std::string& path);
    static Result Export(int platform, const std::string& path, std::string* error = nullptr);
};
