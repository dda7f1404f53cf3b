// Times Argon2id as the export file uses it: the written costs (64 MiB, 3 passes, 1 lane) and
// what the largest file an import accepts can demand. Prints milliseconds per derivation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "data_transfer/export_file.hpp"

using namespace dovrik::transfer;

namespace {

double median_ms(const KdfCosts& costs, int runs) {
    std::vector<double> times;
    const std::array<std::uint8_t, kSaltSize> salt{};
    for (int i = 0; i < runs; ++i) {
        const auto started = std::chrono::steady_clock::now();
        derive_file_key("a password of the usual length", costs, salt);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    std::printf(
        "key derivation, written costs (65536 KiB, 3 passes, 1 lane): %.0f ms (median of 5)\n",
        median_ms(kWrittenCosts, 5));
    std::printf("key derivation, 1 GiB, 1 pass, 16 lanes: %.0f ms\n",
                median_ms({kMaxCosts.memory_kib, 1, kMaxCosts.lanes}, 1));
    std::printf("key derivation at the import's bound (1 GiB, 20 passes, 16 lanes): %.0f ms\n",
                median_ms(kMaxCosts, 1));
}
