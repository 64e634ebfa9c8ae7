#pragma once
// A small ZIP reader for update packages (stored and deflated entries, no
// ZIP64, no encryption) and a writer for the publishing tool and the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "model/error.h"

namespace vt {

struct ZipEntry {
    std::string name;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;  // declared uncompressed size
    std::uint64_t localOffset = 0;
};

class ZipReader {
public:
    static Result<ZipReader> open(const std::string& path);
    const std::vector<ZipEntry>& entries() const { return entries_; }
    // Reads one entry whole; declared and real sizes are both held to limit,
    // and the CRC must match.
    Result<std::string> read(const ZipEntry& e, std::uint64_t limit) const;

private:
    std::string path_;
    std::uint64_t fileSize_ = 0;
    std::vector<ZipEntry> entries_;
};

struct ZipInput {
    std::string name;
    std::string data;
    bool deflate = true;
};
// The bytes of a ZIP archive holding the given entries in order.
std::string zipWrite(const std::vector<ZipInput>& files);

}  // namespace vt
