/*
 * Reads and writes ZIP archives with stored or deflated entries; ZIP64 and encryption are refused
 * on reading. open() finds the end record, walks the central directory and keeps its entries.
 * read() opens the file again, follows an entry's offset to its data, unpacks it and checks size
 * and CRC. The directory's sizes, method and CRC are the ones used; the local header only tells
 * where the data starts. zipWrite builds a whole archive in memory.
 */
#include "update/zip.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>

#include "platform/files.h"

namespace vt {

namespace {

const char* kBadZip = "zip: nieprawidłowe archiwum";

// ZIP numbers are little-endian. Building them byte by byte works at any alignment and host order:
// 50 4B 03 04 reads as 0x04034b50.
std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Returns exactly n bytes or fails. clear() is needed because an earlier read that met the end of
// the file would make this one fail too. The buffer is allocated before reading, so callers bound
// n first.
Result<std::string> readAt(std::ifstream& f, std::uint64_t off, std::size_t n) {
    std::string buf(n, '\0');
    f.clear();
    f.seekg(static_cast<std::streamoff>(off));
    f.read(buf.data(), static_cast<std::streamsize>(n));
    if (static_cast<std::size_t>(f.gcount()) != n) return fail(kBadZip);
    return buf;
}

// Writes the low byte first and keeps only the low 16 bits; larger values are cut.
void put16(std::string& o, std::uint32_t v) {
    o += static_cast<char>(v & 0xFF);
    o += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& o, std::uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

}  // namespace

Result<ZipReader> ZipReader::open(const std::string& path) {
    std::ifstream f(fsPath(path), std::ios::binary);
    if (!f) return fail("Nie można otworzyć " + path + ": " + errnoText(errno));
    f.seekg(0, std::ios::end);
    std::uint64_t size = static_cast<std::uint64_t>(f.tellg());
    // The end record's fixed part is 22 bytes, so this is the smallest possible archive, one with
    // no entries.
    if (size < 22) return fail(kBadZip);
    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    std::uint64_t tail = std::min<std::uint64_t>(size, 22 + 65535);
    auto t = readAt(f, size - tail, static_cast<std::size_t>(tail));
    if (!t) return std::unexpected(t.error());
    const auto* b = reinterpret_cast<const unsigned char*>(t->data());
    std::int64_t eocd = -1;
    // Searches backwards, so the signature nearest the end wins. Starting 22 bytes before the end
    // keeps the fixed fields read below inside the buffer.
    for (std::int64_t i = static_cast<std::int64_t>(tail) - 22; i >= 0; --i) {
        if (u32(b + i) == 0x06054b50) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0) return fail(kBadZip);
    const unsigned char* e = b + eocd;
    std::uint16_t count = u16(e + 10);
    std::uint32_t cdSize = u32(e + 12);
    std::uint32_t cdOff = u32(e + 16);
    // In these fields, all bits set means that the real value is in a ZIP64 record.
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOff == 0xFFFFFFFF) return fail("zip: ZIP64 nie jest obsługiwany");
    // The sum is made in 64 bits, since two 32-bit values could wrap. It also bounds the buffer
    // allocated for the directory.
    if (static_cast<std::uint64_t>(cdOff) + cdSize > size) return fail(kBadZip);
    auto cd = readAt(f, cdOff, cdSize);
    if (!cd) return std::unexpected(cd.error());
    ZipReader z;
    z.path_ = path;
    z.fileSize_ = size;
    const auto* c = reinterpret_cast<const unsigned char*>(cd->data());
    std::size_t pos = 0;
    // Each record is 46 fixed bytes plus name, extra field and comment. The first test covers the
    // fixed part and the later one the variable part, before the name is copied. A 13-character
    // name with nothing else moves pos by 59.
    for (unsigned i = 0; i < count; ++i) {
        if (pos + 46 > cd->size() || u32(c + pos) != 0x02014b50) return fail(kBadZip);
        ZipEntry en;
        en.flags = u16(c + pos + 8);
        en.method = u16(c + pos + 10);
        en.crc = u32(c + pos + 16);
        en.compressedSize = u32(c + pos + 20);
        en.size = u32(c + pos + 24);
        std::size_t nameLen = u16(c + pos + 28), extraLen = u16(c + pos + 30), commentLen = u16(c + pos + 32);
        en.localOffset = u32(c + pos + 42);
        if (pos + 46 + nameLen + extraLen + commentLen > cd->size()) return fail(kBadZip);
        en.name.assign(reinterpret_cast<const char*>(c + pos + 46), nameLen);
        pos += 46 + nameLen + extraLen + commentLen;
        z.entries_.push_back(std::move(en));
    }
    return z;
}

Result<std::string> ZipReader::read(const ZipEntry& e, std::uint64_t limit) const {
    if (e.size > limit) return fail("Za duży plik");
    if (e.flags & 1) return fail("zip: zaszyfrowane pliki nie są obsługiwane");
    std::ifstream f(fsPath(path_), std::ios::binary);
    if (!f) return fail("Nie można otworzyć " + path_ + ": " + errnoText(errno));
    auto lh = readAt(f, e.localOffset, 30);
    if (!lh) return std::unexpected(lh.error());
    const auto* l = reinterpret_cast<const unsigned char*>(lh->data());
    if (u32(l) != 0x04034b50) return fail(kBadZip);
    // The lengths are taken from the local header because its extra field may differ from the
    // directory's. With a 13-character name and no extra field, the data starts 43 bytes after the
    // header.
    std::uint64_t dataOff = e.localOffset + 30 + u16(l + 26) + u16(l + 28);
    // A stored entry cannot be larger than its content; a deflated one is
    // never much larger than the limit even for incompressible data.
    std::uint64_t compLimit = limit + limit / 100 + 1024;
    // For a limit of 67108864 the cap is 67108864 + 671088 + 1024 = 67780976 bytes. Both tests
    // come before the data is read into memory.
    if (e.compressedSize > compLimit || dataOff + e.compressedSize > fileSize_) return fail(kBadZip);
    auto comp = readAt(f, dataOff, static_cast<std::size_t>(e.compressedSize));
    if (!comp) return std::unexpected(comp.error());
    std::string out;
    if (e.method == 0) {
        out = std::move(*comp);
    } else if (e.method == 8) {
        z_stream zs{};
        // Negative window bits select raw deflate, because ZIP data carries no zlib header.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return fail("zip: inflate");
        zs.next_in = reinterpret_cast<Bytef*>(comp->data());
        zs.avail_in = static_cast<uInt>(comp->size());
        // The spare byte keeps the buffer non-empty for a zero-length entry and lets data longer
        // than declared show up as a size mismatch.
        out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(e.size, limit)) + 1);
        std::size_t have = 0;
        int rc = Z_OK;
        while (rc == Z_OK) {
            // With a limit of 1000 and a declared size of 600, the buffer goes from 601 to 1001
            // bytes, not 1202. Filling byte 1001 proves that the data is too large, and the loop
            // stops.
            if (have == out.size()) {
                // Real size beyond the declared one: allow growth only up to the limit.
                if (out.size() > limit) break;
                out.resize(std::min<std::uint64_t>(out.size() * 2, limit + 1));
            }
            zs.next_out = reinterpret_cast<Bytef*>(out.data() + have);
            zs.avail_out = static_cast<uInt>(out.size() - have);
            rc = inflate(&zs, Z_NO_FLUSH);
            have = out.size() - zs.avail_out;
            if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
        }
        // Runs before the result is judged, so the returns below do not leak zlib's state.
        inflateEnd(&zs);
        if (have > limit) return fail("Za duży plik");
        // Truncated or damaged data ends the loop without reaching the end of the stream.
        if (rc != Z_STREAM_END) return fail(kBadZip);
        out.resize(have);
    } else {
        return fail("zip: nieobsługiwana metoda kompresji");
    }
    if (out.size() > limit) return fail("Za duży plik");
    // Applies to both methods: a stored entry, too, must be exactly as long as the directory says.
    // The CRC is computed only after that.
    if (out.size() != e.size) return fail(kBadZip);
    if (crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())) != e.crc)
        return fail("zip: błędna suma kontrolna");
    return out;
}

// Appends each file's local header and data to out while collecting the matching directory records
// in central, which can be added only after the last file. Counts and name lengths are 16-bit and
// sizes and offsets 32-bit, so inputs must fit. open() refuses a count of 65535, which leaves
// 65534 files as the most it reads back.
std::string zipWrite(const std::vector<ZipInput>& files) {
    std::string out, central;
    for (const ZipInput& in : files) {
        std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(in.data.data()), static_cast<uInt>(in.data.size()));
        std::string body = in.data;
        std::uint16_t method = 0;
        if (in.deflate) {
            z_stream zs{};
            deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            // deflateBound gives the worst-case size, so a single Z_FINISH call can complete;
            // total_out then trims the buffer.
            std::string buf(deflateBound(&zs, static_cast<uLong>(in.data.size())), '\0');
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data.data()));
            zs.avail_in = static_cast<uInt>(in.data.size());
            zs.next_out = reinterpret_cast<Bytef*>(buf.data());
            zs.avail_out = static_cast<uInt>(buf.size());
            deflate(&zs, Z_FINISH);
            buf.resize(zs.total_out);
            deflateEnd(&zs);
            body = std::move(buf);
            method = 8;
        }
        // Taken before the header is written, because the directory has to point at the header's
        // first byte.
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800);  // names are UTF-8
        put16(out, method);
        put16(out, 0);
        // As a DOS date this is day 1 of month 1, 1980: (1 << 5) | 1 = 0x21. The fixed stamp keeps
        // the current time out of the archive.
        put16(out, 0x21);
        put32(out, crc);
        put32(out, static_cast<std::uint32_t>(body.size()));
        put32(out, static_cast<std::uint32_t>(in.data.size()));
        put16(out, static_cast<std::uint32_t>(in.name.size()));
        put16(out, 0);
        out += in.name;
        out += body;

        // Flags, method, CRC, sizes and name must repeat the local header's values.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(body.size()));
        put32(central, static_cast<std::uint32_t>(in.data.size()));
        put16(central, static_cast<std::uint32_t>(in.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        // Lands at byte 42 of the record, where open() reads localOffset.
        put32(central, offset);
        central += in.name;
    }
    // Must be read before central is appended, as it marks where the directory begins.
    std::uint32_t cdOff = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(files.size()));
    put16(out, static_cast<std::uint32_t>(files.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, cdOff);
    // No archive comment, so the end record is exactly the last 22 bytes and open() finds it at
    // its first step.
    put16(out, 0);
    return out;
}

}  // namespace vt
