/*
 * Builds a ZIP archive in memory, one entry at a time. Each add call deflates the content at once,
 * appends a local header, the name and the compressed bytes to bytes_, and keeps the name, CRC,
 * sizes and offset in entries_. finish then appends a central directory built from entries_ and
 * the end record, and moves the buffer out. Calls are any number of add calls followed by one
 * finish. Every entry gets the same fixed timestamp and file mode, and no ZIP64 fields are
 * written, so sizes and offsets must fit 32 bits and the entry count 16 bits.
 */
#include "data_transfer/zip_writer.hpp"

#include <zlib.h>

#include <limits>

namespace dovrik::transfer {
namespace {

constexpr std::uint16_t kVersionNeeded = 20;             // 2.0: Deflate
constexpr std::uint16_t kVersionMadeBy = (3 << 8) | 20;  // Unix, 2.0
// General-purpose flag bit 11 marks entry names as UTF-8.
constexpr std::uint16_t kUtf8Names = 0x0800;
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kDosTime = 0;                        // 00:00:00
// A DOS date packs years since 1980 from bit 9, the month from bit 5 and the day in the low bits:
// 0, 1, 1 gives 0x0021.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
// The Unix mode goes in the upper half of the external attributes, which readers use because
// kVersionMadeBy names Unix.
constexpr std::uint32_t kRegularFile0644 = 0100644u << 16;
constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> deflate_raw(std::span<const std::uint8_t> content) {
    z_stream stream{};
    // Negative window bits: raw Deflate, without the zlib wrapper ZIP does not want.
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ZipError("Deflate не запускается");
    }
    // deflateBound gives the worst-case output size, so the single Z_FINISH call below has room to
    // end the stream.
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(content.size())));
    stream.next_in = const_cast<Bytef*>(content.data());
    // The cast to uInt fits because add rejects content above kLimit before calling here.
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    // Read before deflateEnd frees the stream state.
    const auto written = stream.total_out;
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) throw ZipError("Deflate не завершился");
    out.resize(written);
    return out;
}

}  // namespace

void ZipWriter::add(std::string_view name, std::string_view content) {
    add(name, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

void ZipWriter::add(std::string_view name, std::span<const std::uint8_t> content) {
    // Every check, and the compression, comes before anything is appended, so an add that throws
    // leaves bytes_ and entries_ unchanged.
    if (content.size() > kLimit || name.size() > 0xFFFF) {
        throw ZipError("запись «" + std::string(name) + "» слишком велика для ZIP");
    }
    // The count fields of the end record are 16 bits wide, so 0xFFFF entries is the most.
    if (entries_.size() >= 0xFFFF) throw ZipError("слишком много записей для ZIP");
    const std::vector<std::uint8_t> compressed = deflate_raw(content);
    // The local header takes 30 bytes; the new end must stay within 32 bits so that later offsets
    // still fit their fields.
    if (bytes_.size() + 30 + name.size() + compressed.size() > kLimit) {
        throw ZipError("архив слишком велик для ZIP");
    }
    Entry entry;
    entry.name = name;
    // crc32(0, nullptr, 0) yields zlib's initial CRC value.
    entry.crc = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), content.data(), static_cast<uInt>(content.size())));
    entry.compressed_size = static_cast<std::uint32_t>(compressed.size());
    entry.size = static_cast<std::uint32_t>(content.size());
    // The start of this local header, kept so the central directory can point back to it.
    entry.offset = static_cast<std::uint32_t>(bytes_.size());

    put32(bytes_, 0x04034b50);
    put16(bytes_, kVersionNeeded);
    put16(bytes_, kUtf8Names);
    put16(bytes_, kDeflate);
    put16(bytes_, kDosTime);
    put16(bytes_, kDosDate);
    put32(bytes_, entry.crc);
    put32(bytes_, entry.compressed_size);
    put32(bytes_, entry.size);
    put16(bytes_, static_cast<std::uint16_t>(name.size()));
    put16(bytes_, 0);
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    bytes_.insert(bytes_.end(), compressed.begin(), compressed.end());
    entries_.push_back(std::move(entry));
}

std::vector<std::uint8_t> ZipWriter::finish() {
    const std::uint64_t directory_offset = bytes_.size();
    for (const Entry& entry : entries_) {
        put32(bytes_, 0x02014b50);
        put16(bytes_, kVersionMadeBy);
        put16(bytes_, kVersionNeeded);
        put16(bytes_, kUtf8Names);
        put16(bytes_, kDeflate);
        put16(bytes_, kDosTime);
        put16(bytes_, kDosDate);
        put32(bytes_, entry.crc);
        put32(bytes_, entry.compressed_size);
        put32(bytes_, entry.size);
        put16(bytes_, static_cast<std::uint16_t>(entry.name.size()));
        put16(bytes_, 0);  // extra field
        put16(bytes_, 0);  // comment
        put16(bytes_, 0);  // disk
        put16(bytes_, 0);  // internal attributes
        put32(bytes_, kRegularFile0644);
        put32(bytes_, entry.offset);
        bytes_.insert(bytes_.end(), entry.name.begin(), entry.name.end());
    }
    const std::uint64_t directory_size = bytes_.size() - directory_offset;
    // Checked once the directory is written, since the end record stores the directory's size and
    // offset in 32-bit fields.
    if (bytes_.size() > kLimit) throw ZipError("архив слишком велик для ZIP");
    put32(bytes_, 0x06054b50);
    put16(bytes_, 0);
    put16(bytes_, 0);
    put16(bytes_, static_cast<std::uint16_t>(entries_.size()));
    put16(bytes_, static_cast<std::uint16_t>(entries_.size()));
    put32(bytes_, static_cast<std::uint32_t>(directory_size));
    put32(bytes_, static_cast<std::uint32_t>(directory_offset));
    // A zero comment length keeps the end record as the last 22 bytes of the archive.
    put16(bytes_, 0);
    // The entry records are cleared as the buffer is handed over by move.
    entries_.clear();
    return std::move(bytes_);
}

}  // namespace dovrik::transfer
