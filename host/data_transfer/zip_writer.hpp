// A ZIP archive built in memory: stored names, Deflate at level 6, every entry dated
// 1980-01-01 00:00:00 and marked as a regular file with mode 0644. No ZIP64: an archive that
// would need it (an entry or the archive over 4 GiB, more than 65535 entries) is refused.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dovrik::transfer {

// The archive writer's own failure; its text follows "ошибка архива: ".
class ZipError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ZipWriter {
  public:
    // Appends one entry; throws ZipError.
    void add(std::string_view name, std::span<const std::uint8_t> content);
    void add(std::string_view name, std::string_view content);
    // The central directory and its end record; the writer is spent afterwards.
    std::vector<std::uint8_t> finish();

  private:
    struct Entry {
        std::string name;
        std::uint32_t crc = 0;
        std::uint32_t compressed_size = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
    };
    std::vector<std::uint8_t> bytes_;
    std::vector<Entry> entries_;
};

}  // namespace dovrik::transfer
