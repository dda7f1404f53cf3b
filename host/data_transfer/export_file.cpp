/*
 * Defines the encrypted export's file: a fixed header holding a magic, Argon2id costs, a salt and
 * a nonce, followed by the XChaCha20-Poly1305 sealed payload. The payload is a 4-byte
 * little-endian manifest length, the manifest JSON, then the raw database bytes. Exporting runs
 * new_header, derive_file_key, build_payload and seal. Importing runs read_header, derive_file_key
 * with the header's values, unseal and read_payload. The whole encoded header is the cipher's
 * associated data, so changing any cost, the salt or the nonce fails authentication just like a
 * wrong password.
 */
#include "data_transfer/export_file.hpp"

#include <argon2.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "data_transfer/transfer_error.hpp"
#include "dovrik/bounded_json.hpp"

namespace dovrik::transfer {
namespace {

using json = nlohmann::json;

// Little-endian: 0x01020304 is stored as 04 03 02 01, and get_u32 reads it back the same way.
void put_u32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* in) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

// sodium_init must succeed before random bytes or the cipher are used; calling it again is
// harmless.
void require_sodium() {
    if (sodium_init() < 0) throw TransferError::encryption();
}

// Accepts either case. An empty string passes, so read_payload also checks the length.
bool is_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

const json& field(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) throw TransferError::not_export();
    return *it;
}

// A missing field and a wrong type both report not_export.
std::string string_field(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_string()) throw TransferError::not_export();
    return value.get<std::string>();
}

std::uint64_t unsigned_field(const json& object, const char* name) {
    const json& value = field(object, name);
    // is_number_unsigned rejects negative and fractional numbers as well as non-numbers.
    if (!value.is_number_unsigned()) throw TransferError::not_export();
    return value.get<std::uint64_t>();
}

}  // namespace

FileKey::FileKey(std::span<const std::uint8_t, kFileKeySize> bytes) {
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

// The key bytes are zeroed when the key goes out of scope, including on the error paths of its
// users.
FileKey::~FileKey() {
    sodium_memzero(bytes_.data(), bytes_.size());
}

Header new_header() {
    require_sodium();
    Header header;
    // Fresh random salt and nonce; the costs keep the Header's defaults.
    randombytes_buf(header.salt.data(), header.salt.size());
    randombytes_buf(header.nonce.data(), header.nonce.size());
    return header;
}

std::array<std::uint8_t, kHeaderSize> encode_header(const Header& header) {
    std::array<std::uint8_t, kHeaderSize> bytes{};
    // Layout: magic at the start, the three costs as 32-bit little-endian values at offsets 8, 12
    // and 16, the salt at 20 and the nonce at 36.
    std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
    put_u32(&bytes[8], header.costs.memory_kib);
    put_u32(&bytes[12], header.costs.passes);
    put_u32(&bytes[16], header.costs.lanes);
    std::copy(header.salt.begin(), header.salt.end(), bytes.begin() + 20);
    std::copy(header.nonce.begin(), header.nonce.end(), bytes.begin() + 36);
    return bytes;
}

Header read_header(std::span<const std::uint8_t> file) {
    // The file must be strictly longer than the header; a shorter file or a wrong magic is not an
    // export.
    if (file.size() <= kHeaderSize || !std::equal(kMagic.begin(), kMagic.end(), file.begin())) {
        throw TransferError::not_export();
    }
    Header header;
    header.costs = {get_u32(&file[8]), get_u32(&file[12]), get_u32(&file[16])};
    // Costs are capped by kMaxCosts so that key derivation's memory and time stay bounded whatever
    // the header says; lanes must also be at least 1.
    if (header.costs.memory_kib > kMaxCosts.memory_kib || header.costs.passes > kMaxCosts.passes ||
        header.costs.lanes < 1 || header.costs.lanes > kMaxCosts.lanes) {
        throw TransferError::not_export();
    }
    std::copy_n(file.begin() + 20, kSaltSize, header.salt.begin());
    std::copy_n(file.begin() + 36, kNonceSize, header.nonce.begin());
    return header;
}

FileKey derive_file_key(std::string_view password, const KdfCosts& costs,
                        std::span<const std::uint8_t, kSaltSize> salt) {
    FileKey key;
    // Argon2id version 1.3 with no secret and no associated data, writing kFileKeySize bytes
    // straight into the key.
    const int rc =
        argon2_hash(costs.passes, costs.memory_kib, costs.lanes, password.data(), password.size(),
                    salt.data(), salt.size(), key.mutable_bytes().data(), kFileKeySize, nullptr, 0,
                    Argon2_id, ARGON2_VERSION_13);
    // Any Argon2 error, including costs it refuses, is reported as an encryption failure.
    if (rc != ARGON2_OK) throw TransferError::encryption();
    return key;
}

std::vector<std::uint8_t> seal(const Header& header, const FileKey& key,
                               std::span<const std::uint8_t> payload) {
    require_sodium();
    const auto header_bytes = encode_header(header);
    // The output is the header, then the ciphertext (as long as the payload), then the tag.
    std::vector<std::uint8_t> file(kHeaderSize + payload.size() + kTagSize);
    std::copy(header_bytes.begin(), header_bytes.end(), file.begin());
    unsigned long long written = 0;
    // The written length must equal the payload plus the tag exactly; anything else is treated as
    // a failure.
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(
            file.data() + kHeaderSize, &written, payload.data(), payload.size(),
            header_bytes.data(), header_bytes.size(), nullptr, header.nonce.data(),
            key.bytes().data()) != 0 ||
        written != payload.size() + kTagSize) {
        throw TransferError::encryption();
    }
    return file;
}

std::vector<std::uint8_t> unseal(std::span<const std::uint8_t> file, const Header& header,
                                 const FileKey& key) {
    require_sodium();
    // A file too short to hold a tag cannot be opened by any password, and it is reported the same
    // way as a wrong one.
    if (file.size() < kHeaderSize + kTagSize) throw TransferError::bad_password();
    const auto ciphertext = file.subspan(kHeaderSize);
    std::vector<std::uint8_t> payload(ciphertext.size() - kTagSize);
    unsigned long long read = 0;
    // The tag is compared in constant time inside libsodium.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            payload.data(), &read, nullptr, ciphertext.data(), ciphertext.size(), file.data(),
            kHeaderSize, header.nonce.data(), key.bytes().data()) != 0) {
        // The buffer is zeroed before throwing; a wrong password and an altered file both give
        // bad_password.
        sodium_memzero(payload.data(), payload.size());
        throw TransferError::bad_password();
    }
    // read is the plaintext length: the ciphertext minus the tag.
    payload.resize(read);
    return payload;
}

std::string encode_manifest(const Meta& meta) {
    // nlohmann's ordered_json keeps the fields in the order they are set.
    nlohmann::ordered_json manifest;
    manifest["format"] = meta.format;
    manifest["account"] = meta.account;
    manifest["app_version"] = meta.app_version;
    manifest["schema_version"] = meta.schema_version;
    manifest["created_at"] = meta.created_at;
    manifest["db_key"] = meta.db_key;
    return manifest.dump();
}

std::vector<std::uint8_t> build_payload(const Meta& meta, std::span<const std::uint8_t> database) {
    const std::string manifest = encode_manifest(meta);
    // The length prefix is 32 bits, so a larger manifest cannot be framed.
    if (manifest.size() > UINT32_MAX) throw TransferError::encryption();
    std::vector<std::uint8_t> payload(4 + manifest.size() + database.size());
    put_u32(payload.data(), static_cast<std::uint32_t>(manifest.size()));
    std::memcpy(payload.data() + 4, manifest.data(), manifest.size());
    // memcpy is skipped for an empty database, whose data() may be null.
    if (!database.empty()) {
        std::memcpy(payload.data() + 4 + manifest.size(), database.data(), database.size());
    }
    return payload;
}

Payload read_payload(std::span<const std::uint8_t> payload, std::uint64_t newest_schema) {
    if (payload.size() < 4) throw TransferError::not_export();
    const std::uint64_t length = get_u32(payload.data());
    // Checked against the remaining size so the manifest never reads past the payload; the size
    // check above keeps the subtraction from wrapping.
    if (length > payload.size() - 4) throw TransferError::not_export();
    const std::string_view text(reinterpret_cast<const char*>(payload.data() + 4), length);
    const json manifest = parse_bounded_json_or_discarded(text);
    if (manifest.is_discarded() || !manifest.is_object()) throw TransferError::not_export();

    Payload result;
    result.meta.format = unsigned_field(manifest, "format");
    result.meta.account = string_field(manifest, "account");
    result.meta.app_version = string_field(manifest, "app_version");
    result.meta.schema_version = unsigned_field(manifest, "schema_version");
    result.meta.created_at = string_field(manifest, "created_at");
    result.meta.db_key = string_field(manifest, "db_key");
    // db_key must be exactly twice kFileKeySize hex characters.
    if (result.meta.db_key.size() != 2 * kFileKeySize || !is_hex(result.meta.db_key)) {
        throw TransferError::not_export();
    }
    // An unknown format, or a schema beyond newest_schema, is reported as newer_version rather
    // than as a damaged file.
    if (result.meta.format != kFormat || result.meta.schema_version > newest_schema) {
        throw TransferError::newer_version();
    }
    // database is a view into `payload` and is valid only while the caller keeps that buffer
    // alive.
    result.database = payload.subspan(4 + length);
    return result;
}

std::size_t count_code_points(std::string_view text) {
    // Counts the bytes that are not UTF-8 continuation bytes: é (C3 A9) counts once, and abc
    // counts three.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace dovrik::transfer
