// The encrypted export file, byte by byte, and the payload inside it.
//
//   file    = header (60 bytes) | XChaCha20-Poly1305 ciphertext of the payload | 16-byte tag
//   header  = "DOVRIK" 00 01 | memory KiB u32 | passes u32 | lanes u32 | salt 16 | nonce 24
//   payload = manifest length u32 | manifest (compact JSON) | the exported SQLCipher file
// All integers are little-endian. The whole header is the associated data of the encryption,
// so changing any of its bytes fails the tag check. The file key is Argon2id (version 0x13) of
// the password with the header's salt and costs.
//
// Invariants:
// - A header is accepted only with the magic, at least 61 bytes of file, and costs within
//   kMaxCosts; this is checked before any key derivation, so a crafted file can demand at most
//   1 GiB and 20 passes over 16 lanes.
// - A payload is accepted only with a manifest holding all six fields of their types and a
//   `db_key` of exactly 64 hexadecimal digits (it goes into a key pragma).
// - Nothing here touches the file system or a database: the module is the parser the fuzz
//   targets run, with the key derivation replaced by a fixed key.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dovrik::transfer {

inline constexpr std::array<std::uint8_t, 8> kMagic{'D', 'O', 'V', 'R', 'I', 'K', 0x00, 0x01};
inline constexpr std::size_t kHeaderSize = 60;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kNonceSize = 24;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kFileKeySize = 32;
inline constexpr std::uint64_t kFormat = 1;

struct KdfCosts {
    std::uint32_t memory_kib;
    std::uint32_t passes;
    std::uint32_t lanes;
};
// What an export writes.
inline constexpr KdfCosts kWrittenCosts{65536, 3, 1};
// The most an import accepts.
inline constexpr KdfCosts kMaxCosts{1048576, 20, 16};

struct Header {
    KdfCosts costs = kWrittenCosts;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kNonceSize> nonce{};
};

// The 32-byte key of one file; wiped when it goes.
class FileKey {
  public:
    FileKey() = default;
    explicit FileKey(std::span<const std::uint8_t, kFileKeySize> bytes);
    FileKey(const FileKey&) = default;
    FileKey& operator=(const FileKey&) = default;
    ~FileKey();
    std::span<const std::uint8_t, kFileKeySize> bytes() const noexcept { return bytes_; }
    std::span<std::uint8_t, kFileKeySize> mutable_bytes() noexcept { return bytes_; }

  private:
    std::array<std::uint8_t, kFileKeySize> bytes_{};
};

// The manifest, fields in their written order.
struct Meta {
    std::uint64_t format = kFormat;
    std::string account;
    std::string app_version;
    std::uint64_t schema_version = 0;
    std::string created_at;
    std::string db_key;  // 64 lowercase hex digits
};

// A header with fresh random salt and nonce and the written costs.
Header new_header();
std::array<std::uint8_t, kHeaderSize> encode_header(const Header& header);
// Throws TransferError::not_export for a short file, a wrong magic or costs beyond kMaxCosts.
Header read_header(std::span<const std::uint8_t> file);

// Argon2id over the password's bytes; TransferError::encryption when the library refuses the
// costs (for example no passes).
FileKey derive_file_key(std::string_view password, const KdfCosts& costs,
                        std::span<const std::uint8_t, kSaltSize> salt);

// The complete file: header, ciphertext and tag. TransferError::encryption on failure.
std::vector<std::uint8_t> seal(const Header& header, const FileKey& key,
                               std::span<const std::uint8_t> payload);
// The payload of a file whose header was read by read_header. TransferError::bad_password when
// the tag does not match or the ciphertext is shorter than the tag.
std::vector<std::uint8_t> unseal(std::span<const std::uint8_t> file, const Header& header,
                                 const FileKey& key);

std::string encode_manifest(const Meta& meta);
std::vector<std::uint8_t> build_payload(const Meta& meta, std::span<const std::uint8_t> database);

struct Payload {
    Meta meta;
    std::span<const std::uint8_t> database;  // inside the buffer given to read_payload
};
// TransferError::not_export for a malformed payload or manifest; newer_version for a format
// other than 1 or a schema above `newest_schema`.
Payload read_payload(std::span<const std::uint8_t> payload, std::uint64_t newest_schema);

// Unicode scalar values in valid UTF-8 text (the password rule counts these, not bytes).
std::size_t count_code_points(std::string_view text);

}  // namespace dovrik::transfer
