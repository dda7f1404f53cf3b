// Masking contacts in one 32 KB message, the largest a chat turn carries, for texts made to be
// slow (long runs of digits and separators that are neither phones nor cards, many "@" without
// an address) and for ordinary prose with contacts in it. Prints the median and the slowest of
// ROUNDS runs per text; the goal is 5 ms for each.
//
// Usage: redaction_bench [ROUNDS]   (default 50)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "contact_redaction.hpp"

namespace {

constexpr std::size_t kMessageBytes = 32 * 1024;

std::string repeated(const std::string& piece) {
    std::string text;
    while (text.size() + piece.size() <= kMessageBytes) text += piece;
    return text;
}

std::string counting() {
    std::string text;
    for (int n = 0; text.size() < kMessageBytes - 8; ++n) text += std::to_string(n % 10) + " ";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"digits and spaces \"0 1 2 3 …\"", counting()},
        {"digits and dashes \"1-2-3-…\"", repeated("1-")},
        {"digit pairs in parentheses", repeated("(12) ")},
        {"one run of 32 K digits", repeated("7")},
        {"dates and times", repeated("2024-05-01 10:30 ")},
        {"\"@\" without addresses", repeated("a@")},
        {"local parts without \"@\"", repeated("a.b-c_d+e ")},
        {"prose with contacts",
         repeated("Call me at +7 (999) 123-45-67 or write to anna@example.org, card "
                  "4111 1111 1111 1111; we met on 2024-05-01 at 10:30 and paid 1 500 rub. ")},
    };
    using Ms = std::chrono::duration<double, std::milli>;
    std::printf("%-36s %10s %10s\n", "32 KB message", "median ms", "max ms");
    for (const auto& [name, text] : texts) {
        std::vector<double> times;
        std::size_t sink = 0;
        for (int r = 0; r < rounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            sink += dovrik::server::redact_contacts(text).size();
            times.push_back(Ms(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("%-36s %10.3f %10.3f%s\n", name, times[times.size() / 2], times.back(),
                    sink == 0 ? " (empty)" : "");
    }
    return 0;
}
