/*
 * Turns times typed as text into microsecond counts, and such counts back into UTC text.
 * parseLogTime() offers its text to parseDuration() first and tries the calendar form only when
 * that yields nothing. Text that fits neither form comes back as nullopt. No state is kept between
 * calls.
 */
#include "logfile/LogTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pl::logfile {

// Adds up pairs of number and unit in seconds: "1h30m" gives 3600 + 30 * 60 = 5400, returned as
// 5400000000.
std::optional<std::int64_t> parseDuration(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    double total = 0.0;
    std::size_t i = 0;
    bool any = false;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.')) ++j;
        // A sign, a space or a unit without a number stops here, because only digits and dots are
        // taken into the number.
        if (j == i) return std::nullopt;
        const std::string number(text.substr(i, j - i));
        char* end = nullptr;
        const double value = std::strtod(number.c_str(), &end);
        if (end == nullptr || *end != '\0' || !std::isfinite(value)) return std::nullopt;
        std::size_t k = j;
        while (k < text.size() && text[k] >= 'a' && text[k] <= 'z') ++k;
        const std::string_view unit = text.substr(j, k - j);
        double scale = 0.0;
        if (unit.empty() || unit == "s") {
            scale = 1.0;
        } else if (unit == "ms") {
            scale = 1e-3;
        } else if (unit == "m" || unit == "min") {
            scale = 60.0;
        } else if (unit == "h") {
            scale = 3600.0;
        } else if (unit == "d") {
            scale = 86400.0;
        } else {
            return std::nullopt;
        }
        // A bare number is only allowed alone: "1h30" is a typing error, not 1 h 30 s.
        if (unit.empty() && (any || k != text.size())) return std::nullopt;
        total += value * scale;
        any = true;
        i = k;
    }
    // The upper limit keeps the product below at 1e15, which both a double and the 64-bit result
    // hold exactly.
    if (total < 0.0 || total > 1e9) return std::nullopt;
    return static_cast<std::int64_t>(std::llround(total * 1e6));
}

std::optional<std::int64_t> parseLogTime(std::string_view text, std::int64_t logStart)
{
    if (const auto d = parseDuration(text)) return logStart + *d;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0.0;
    int used = 0;
    const std::string t(text);
    // %n is not counted in the result, so six means that the seconds were read too; `used` then
    // marks where the optional "Z" may stand.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &y, &mo, &d, &h, &mi, &s, &used) != 6)
        return std::nullopt;
    const std::string_view rest = text.substr(static_cast<std::size_t>(used));
    if (!(rest.empty() || rest == "Z")) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s < 0.0 || s >= 61.0)
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    // Catches days that the range check lets through, such as 31 April.
    if (!ymd.ok()) return std::nullopt;
    const auto days = std::chrono::sys_days(ymd).time_since_epoch().count();
    const double seconds = static_cast<double>(days) * 86400.0 + h * 3600.0 + mi * 60.0 + s;
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

std::string formatUtc(std::int64_t us)
{
    // Rounds down for times before 1970 too, so the milliseconds stay within 0 to 999: for -1 this
    // gives second -1 and 999 ms.
    const std::int64_t seconds = us >= 0 ? us / 1000000 : (us - 999999) / 1000000;
    const auto ms = static_cast<int>((us - seconds * 1000000) / 1000);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return text;
}

std::int64_t wallClockUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace pl::logfile
