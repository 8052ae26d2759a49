/*
 * Turns history events into text and back, and gathers the identity stored with them. Two constant
 * tables pair enum values with their stored names, and the lookups scan them in both directions.
 * Both time formatters go through one conversion to UTC, so they agree on the second. No state is
 * kept between calls.
 */
#include "history/HistoryEvent.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "values/DeviceInfoFormat.h"

namespace pl::history {

namespace {

constexpr std::array<std::pair<EventKind, std::string_view>, 5> kKindNames{{
    {EventKind::ParametersRead, "parameters-read"},
    {EventKind::ParametersWrite, "parameters-write"},
    {EventKind::CalibrationRead, "calibration-read"},
    {EventKind::CalibrationWrite, "calibration-write"},
    {EventKind::StepRecording, "step-recording"},
}};

// None pairs with the empty text, so stateFromName("") yields None, while an unknown name yields
// nullopt.
constexpr std::array<std::pair<WriteState, std::string_view>, 5> kStateNames{{
    {WriteState::None, ""},
    {WriteState::Pending, "pending"},
    {WriteState::Written, "written"},
    {WriteState::Failed, "failed"},
    {WriteState::Partly, "partly-written"},
}};

std::tm eventUtc(std::int64_t ms)
{
    // Rounds down rather than towards zero, so times before 1970 land in the right second: -1
    // gives -1000 / 1000 = -1, where plain division would give 0.
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm tm{};
    ::gmtime_r(&seconds, &tm);
    return tm;
}

}  // namespace

ValveKey ValveKey::of(const blocks::DeviceInfo& info)
{
    return {info.SerialNumber, values::DeviceInfoFormat::partNumberText(info)};
}

Origin Origin::ofThisProcess(std::string program, std::string version)
{
    Origin o;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    // The effective user's account name comes first, then USER, then the bare numeric id, so user
    // is filled even without a passwd entry.
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr) {
        o.user = pw.pw_name;
    } else if (const char* user = std::getenv("USER"); user != nullptr) {
        o.user = user;
    } else {
        o.user = std::to_string(::geteuid());
    }
    char host[256] = {};
    // Passing one byte less keeps the last zero in place, so a cut host name still ends.
    if (::gethostname(host, sizeof host - 1) == 0) o.station = host;
    o.program = std::move(program);
    o.version = std::move(version);
    return o;
}

std::string_view kindName(EventKind kind)
{
    for (const auto& [k, name] : kKindNames) {
        if (k == kind) return name;
    }
    return "";
}

std::optional<EventKind> kindFromName(std::string_view name)
{
    for (const auto& [k, n] : kKindNames) {
        if (n == name) return k;
    }
    return std::nullopt;
}

std::string_view stateName(WriteState state)
{
    for (const auto& [s, name] : kStateNames) {
        if (s == state) return name;
    }
    return "";
}

std::optional<WriteState> stateFromName(std::string_view name)
{
    for (const auto& [s, n] : kStateNames) {
        if (n == name) return s;
    }
    return std::nullopt;
}

std::string timeText(std::int64_t ms)
{
    const std::tm tm = eventUtc(ms);
    char text[40] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

std::string isoTime(std::int64_t ms)
{
    const std::tm tm = eventUtc(ms);
    char text[40] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    // Brings the remainder into 0..999 to match the rounded-down second: -1 gives 999, hence
    // 1969-12-31T23:59:59.999Z.
    const long millis = static_cast<long>(((ms % 1000) + 1000) % 1000);
    char frac[8] = {};
    std::snprintf(frac, sizeof frac, ".%03ldZ", millis);
    return std::string(text) + frac;
}

}  // namespace pl::history
