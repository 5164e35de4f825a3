/*
 * Converts between microseconds since 1970 and RFC 3339 text, in UTC whatever the server's time
 * zone. Formatting writes six fraction digits, which parsing reads back to the same microsecond.
 * Parsing sets its result only on success.
 */
#include "server/Clock.h"

#include <cstdio>
#include <ctime>

namespace server {

std::string Rfc3339(std::int64_t us) {
    std::int64_t seconds = us / 1000000;
    std::int64_t fraction = us % 1000000;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 gives second 0 and
    // fraction -1, which becomes second -1 and fraction 999999.
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<long long>(fraction));
    return text;
}

bool ParseRfc3339(const std::string& text, std::int64_t& us) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    // %n stores the characters read and is not counted among the six fields. Requiring 19 refuses
    // shortened fields such as a one-digit month.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second,
                    &used) != 6 ||
        used != 19) {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    std::size_t at = 19;
    std::int64_t fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits after the sixth are dropped, not rounded; shorter fractions are scaled up
            // below, so ".5" becomes 500000.
            if (digits < 6) fraction = fraction * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0) return false;
        for (; digits < 6; ++digits) fraction *= 10;
    }
    std::int64_t offset = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) {
        offset = 0;
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
        int offsetHours = 0, offsetMinutes = 0;
        if (std::sscanf(text.c_str() + at + 1, "%2d:%2d", &offsetHours, &offsetMinutes) != 2) return false;
        offset = (std::int64_t{offsetHours} * 60 + offsetMinutes) * 60;
        if (text[at] == '-') offset = -offset;
    } else {
        return false;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // The offset is how far local time runs ahead of UTC, so it is subtracted: 12:00+02:00 is
    // 10:00Z.
    const std::int64_t seconds = static_cast<std::int64_t>(timegm(&parts)) - offset;
    us = seconds * 1000000 + fraction;
    return true;
}

}  // namespace server
