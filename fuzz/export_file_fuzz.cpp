// Hostile export files: the header, the decryption and the payload parser must refuse any input
// with one of their messages, never crash or allocate beyond the input's size. The key
// derivation is bypassed by a fixed key, so the fuzzer spends its time in the parsers; a
// payload sealed under that key reaches the manifest parser through the real decryption.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data_transfer/export_file.hpp"
#include "data_transfer/transfer_error.hpp"

using namespace dovrik::transfer;

namespace {

const FileKey& fixed_key() {
    static const std::array<std::uint8_t, kFileKeySize> bytes{1, 2, 3, 4, 5, 6, 7, 8};
    static const FileKey key{std::span<const std::uint8_t, kFileKeySize>(bytes)};
    return key;
}

void check_payload(std::span<const std::uint8_t> plain) {
    try {
        const Payload payload = read_payload(plain, 24);
        // What was accepted must be what the writer would have written around it.
        if (payload.meta.db_key.size() != 64) __builtin_trap();
        if (payload.database.data() < plain.data() ||
            payload.database.data() + payload.database.size() != plain.data() + plain.size()) {
            __builtin_trap();
        }
    } catch (const TransferError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    if (data[0] & 1) {
        // The input as a payload: sealed under the fixed key, opened again, then parsed.
        Header header;
        header.costs = {8, 1, 1};
        const std::vector<std::uint8_t> file = seal(header, fixed_key(), input);
        const std::vector<std::uint8_t> plain = unseal(file, read_header(file), fixed_key());
        if (!std::equal(plain.begin(), plain.end(), input.begin(), input.end())) __builtin_trap();
        check_payload(plain);
        return 0;
    }
    // The input as a whole file.
    try {
        const Header header = read_header(input);
        if (header.costs.memory_kib > kMaxCosts.memory_kib ||
            header.costs.passes > kMaxCosts.passes || header.costs.lanes == 0 ||
            header.costs.lanes > kMaxCosts.lanes) {
            __builtin_trap();
        }
        check_payload(unseal(input, header, fixed_key()));
    } catch (const TransferError&) {
    }
    return 0;
}
