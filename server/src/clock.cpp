/*
 * Converts between the server's TimePoint and Unix seconds, and renders a time as ISO 8601 UTC
 * text with milliseconds; these are stateless free functions.
 */
#include "clock.hpp"

#include <cstdio>
#include <ctime>

namespace dovrik::server {

// duration_cast truncates toward zero, so any part of a second is dropped.
std::int64_t unix_seconds(TimePoint time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

TimePoint from_unix_seconds(std::int64_t seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}

std::string iso_utc(TimePoint time) {
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    std::int64_t seconds = millis / 1000;
    std::int64_t fraction = millis % 1000;
    // The C++ remainder keeps the dividend's sign, so before 1970 the fraction comes out negative.
    // Borrowing one second fixes it: -1500 ms becomes -2 s plus 500 ms, printed as
    // 1969-12-31T23:59:58.500Z.
    if (fraction < 0) {
        fraction += 1000;
        seconds -= 1;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(fraction));
    return text;
}

}  // namespace dovrik::server
