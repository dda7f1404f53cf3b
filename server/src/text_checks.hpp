// Shape checks for the short texts that requests and data files carry.
#pragma once

#include <string_view>

namespace dovrik::server {

bool is_digits(std::string_view text);
// "YYYY-MM-DD" naming a real day of the Gregorian calendar.
bool is_calendar_date(std::string_view text);
// "HH:MM" from 00:00 to 23:59.
bool is_clock_time(std::string_view text);
// An IANA zone name such as "UTC" or "America/Argentina/Buenos_Aires".
bool is_zone_name(std::string_view text);
// A decimal greater than zero with at most 12 digits on each side of the point.
bool is_positive_decimal(std::string_view text);
// Two upper-case letters.
bool is_country_code(std::string_view text);

}  // namespace dovrik::server
