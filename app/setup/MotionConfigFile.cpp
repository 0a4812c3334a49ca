/*
 * Moves a platform's configuration between a file and its work-data block. kindOf gives each
 * platform's file kind, its exact size and whether a header comes before the image. Import checks
 * the block, the file's size and the header's major version before it copies the header and then
 * the image into the block and upgrades older records. Export stamps the version into the block's
 * header, joins header and image, and writes them in one call. The two-argument overloads do the
 * same on WorkDataBlock(platform).
 */
#include "MotionConfigFile.h"

#include "FileBytes.h"
#include "MotionConfig.h"
#include "WorkDataImage.h"

#include <cstring>
#include <vector>

namespace {

// Import and Export compare this slice's size with motioncfg::imageSize, so a block too short for
// the image stops them before any copy.
ByteView imageOf(int platform, ByteView block) {
    return block.sub(workdata::configImageOffset(platform), workdata::configImageSize(platform));
}

ByteView headerOf(ByteView block) {
    return block.sub(workdata::ConfigFileHeaderOffset, workdata::ConfigFileHeaderSize);
}

} // namespace

// A size of 0 marks a platform without a file, and callers return NoFileKind for it.
MotionConfigFile::Kind MotionConfigFile::kindOf(int platform) {
    switch (platform) {
    case 0: return {"tpx2", motioncfg::MotionConfigHeader::Size + motioncfg::PciImageSize, true};
    case 1: return {"jnq", motioncfg::NwioImageSize, false};
    case 2: return {"dwz2", motioncfg::MotionConfigHeader::Size + motioncfg::RtexImageSize, true};
    default: return {"", 0, false};
    }
}

MotionConfigFile::Result MotionConfigFile::Import(int platform, const std::string& path, ByteView block,
                                                  uint32_t* version) {
    const Kind kind = kindOf(platform);
    if (kind.size == 0) return Result::NoFileKind;
    const ByteView image = imageOf(platform, block);
    const ByteView header = headerOf(block);
    if (image.size() != motioncfg::imageSize(platform) || (kind.hasHeader && !header.size()))
        return Result::CannotOpen;

    // At most kind.size bytes are read, so a longer file is TooLarge. Only an exact size passes
    // the next check.
    filebytes::ReadResult file = filebytes::readFile(path, kind.size);
    if (file.status == filebytes::ReadStatus::Missing) return Result::CannotOpen;
    if (file.status == filebytes::ReadStatus::TooLarge || file.bytes.size() != kind.size) return Result::WrongSize;

    size_t at = 0;
    uint32_t fileVersion = 0;
    if (kind.hasHeader) {
        // The header is read from the file's bytes, not from the block, so a wrong major version
        // returns before anything in the block changes.
        const motioncfg::MotionConfigHeader fileHeader(ByteView(file.bytes.data(), header.size()));
        if (fileHeader.MajorVersion() != MajorVersion) return Result::WrongVersion;
        fileVersion = fileHeader.version();
        std::memcpy(header.data(), file.bytes.data(), header.size());
        at = header.size();
    }
    std::memcpy(image.data(), file.bytes.data() + at, image.size());
    // Only files with a header are upgraded. A networked file reports version 0.
    if (kind.hasHeader) motioncfg::UpgradeConfig(platform, image, fileVersion);
    if (version) *version = fileVersion;
    return Result::Done;
}

MotionConfigFile::Result MotionConfigFile::Export(int platform, const std::string& path, ByteView block,
                                                  std::string* error) {
    const Kind kind = kindOf(platform);
    if (kind.size == 0) return Result::NoFileKind;
    const ByteView image = imageOf(platform, block);
    const ByteView header = headerOf(block);
    if (image.size() != motioncfg::imageSize(platform) || (kind.hasHeader && !header.size()))
        return Result::CannotWrite;

    std::vector<uint8_t> bytes;
    bytes.reserve(kind.size);
    if (kind.hasHeader) {
        const motioncfg::MotionConfigHeader h(header);
        h.setMajorVersion(MajorVersion);
        h.setMinorVersion(WrittenMinorVersion);
        bytes.insert(bytes.end(), header.data(), header.data() + header.size());
    }
    bytes.insert(bytes.end(), image.data(), image.data() + image.size());
    std::string reason;
    // A failed write copies the reason into error when error is given and returns CannotWrite.
    if (!filebytes::writeFileReplacing(path, bytes.data(), bytes.size(), &reason)) {
        if (error) *error = reason;
        return Result::CannotWrite;
    }
    return Result::Done;
}

MotionConfigFile::Result MotionConfigFile::Import(int platform, const std::string& path) {
    return Import(platform, path, WorkDataBlock(platform));
}

MotionConfigFile::Result MotionConfigFile::Export(int platform, const std::string& path, std::string* error) {
    return Export(platform, path, WorkDataBlock(platform), error);
}
