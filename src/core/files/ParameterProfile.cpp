/*
 * Converts between a sectioned profile file and the show flags and default values held in memory.
 * Each parameter has two keys in its section: its name, holding SHOW or HIDE, and its name after
 * VALUE_, holding the default. The overloads that take a directory open a ProfileFile and pass it
 * to those that do the conversion. conversionOf() picks the text form from the parameter catalog
 * for both readValue() and valueText(), so a change of form must be made in both.
 */
#include "files/ParameterProfile.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <limits>

#include "blocks/ParameterCatalog.h"
#include "files/ProfileFile.h"

namespace pl::files {

namespace {

using blocks::ParameterField;
using blocks::ParameterSet;

enum class Conversion {
    Integer,   // "%d"
    Decimal1,  // decimal, written "%1.1f"
    Decimal2,  // decimal, written "%1.2f"
    Delay,     // seconds 5, 10, ... 40 <-> index
    CoilOn,    // seconds 0.5, 1, 2, 4 <-> index
    CoilOff,   // seconds 2, 4, ... 16 <-> index
};

// Timing is tested before the number type, because timed fields hold a list index while the file
// holds seconds. Any float format other than "%1.2f" falls to one decimal, which
// profileFormatsKnown() makes sound for the fields in the profile.
constexpr Conversion conversionOf(const ParameterField& f)
{
    switch (f.timing) {
        case blocks::Timing::Delay:
            return Conversion::Delay;
        case blocks::Timing::CoilOn:
            return Conversion::CoilOn;
        case blocks::Timing::CoilOff:
            return Conversion::CoilOff;
        case blocks::Timing::None:
            break;
    }
    if (!f.isFloat()) return Conversion::Integer;
    return std::string_view(f.format) == "%1.2f" ? Conversion::Decimal2 : Conversion::Decimal1;
}

// Decimal fields are written with one or two decimals, as their edit box shows them.
constexpr bool profileFormatsKnown()
{
    for (const ParameterField& f : blocks::kParameterCatalog) {
        // Fields without a section are not in the profile, so their format does not matter here.
        if (f.profile.section == nullptr || !f.isFloat()) continue;
        const std::string_view format = f.format;
        if (format != "%1.1f" && format != "%1.2f") return false;
    }
    return true;
}
// These checks stop the build when the catalog and the profile drift apart: the loops below run to
// kParameterCount and use the same numbers to index the show flags.
static_assert(profileFormatsKnown());
static_assert(blocks::catalog::kProfileCount == parameter_profile::kParameterCount);
static_assert(blocks::ShowFlags::Count == parameter_profile::kParameterCount);

using ProfileRows = std::array<const ParameterField*, parameter_profile::kParameterCount>;

// In reading order, which numbers the ShowFlags.
constexpr ProfileRows kParameters = blocks::catalog::ordered<parameter_profile::kParameterCount>(
    [](const ParameterField& f) { return f.profile.flag; });
// The order in which write() puts the keys.
constexpr ProfileRows kWritingOrder = blocks::catalog::ordered<parameter_profile::kParameterCount>(
    [](const ParameterField& f) { return f.profile.written; });

constexpr std::string_view kShow = "SHOW";
constexpr std::string_view kHide = "HIDE";

std::string_view skipBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f')) {
        ++i;
    }
    return s.substr(i);
}

// "VALUE_<name>", the key of a parameter's default value: made once, since every read and
// write of the profile asks for each of them.
std::string_view valueKey(const ParameterField& p)
{
    static const auto keys = [] {
        std::array<std::string, blocks::kParameterCatalog.size()> k;
        for (std::size_t i = 0; i < k.size(); ++i)
            k[i] = std::string("VALUE_") + blocks::kParameterCatalog[i].name;
        return k;
    }();
    // The position comes from the field's address, so p must be the catalog's own element; a copy
    // would give a meaningless index. The view stays valid because the keys are static.
    return keys[static_cast<std::size_t>(&p - blocks::kParameterCatalog.data())];
}

// Only a missing key falls back to the catalog's default. A key whose text holds no number goes
// through the conversion as 0, so "abc" gives 0 in an integer field.
void readValue(const ProfileFile& file, const ParameterField& p, ParameterSet& defaults)
{
    const std::optional<std::string> stored = file.value(p.profile.section, valueKey(p));
    if (!stored) {
        if (p.isFloat()) {
            defaults.*p.floatField = static_cast<float>(p.defaultValue);
        } else {
            defaults.*p.intField = static_cast<std::int32_t>(p.defaultValue);
        }
        return;
    }
    const std::string& text = *stored;
    switch (conversionOf(p)) {
        case Conversion::Integer:
            defaults.*p.intField = parameter_profile::toInteger(text);
            break;
        case Conversion::Decimal1:
        case Conversion::Decimal2:
            defaults.*p.floatField = parameter_profile::toDecimal(text);
            break;
        case Conversion::Delay:
            defaults.*p.intField = blocks::delayTimeIndex(parameter_profile::toInteger(text));
            break;
        case Conversion::CoilOn:
            // Read as a decimal because the shortest time is 0.5 s, which toInteger() would cut to
            // 0.
            defaults.*p.intField = blocks::coilOnTimeIndex(parameter_profile::toDecimal(text));
            break;
        case Conversion::CoilOff:
            defaults.*p.intField = blocks::coilOffTimeIndex(parameter_profile::toInteger(text));
            break;
    }
}

// The reverse of readValue(): timed fields go from index back to seconds, and decimals are rounded
// to the places their format shows, so a value stored with more places comes back rounded.
std::string valueText(const ParameterField& p, const ParameterSet& defaults)
{
    switch (conversionOf(p)) {
        case Conversion::Integer:
            return std::to_string(defaults.*p.intField);
        case Conversion::Decimal1:
            return parameter_profile::formatDecimal(defaults.*p.floatField, 1);
        case Conversion::Decimal2:
            return parameter_profile::formatDecimal(defaults.*p.floatField, 2);
        case Conversion::Delay:
            return std::to_string(blocks::delayTimeSeconds(defaults.*p.intField));
        case Conversion::CoilOn:
            return parameter_profile::formatDecimal(blocks::coilOnTimeSeconds(defaults.*p.intField), 1);
        case Conversion::CoilOff:
            return std::to_string(blocks::coilOffTimeSeconds(defaults.*p.intField));
    }
    return {};
}

}  // namespace

std::optional<std::string> parameter_profile::filePath(const std::string& directory)
{
    return ProfileFile::pathIn(directory, kFileName);
}

ProfileProblem parameter_profile::read(const std::string& directory, blocks::ShowFlags& flags,
                                       ParameterSet& defaults)
{
    const auto path = filePath(directory);
    ProfileFile file(path.value_or(std::string()));
    if (path) file.load();  // a refused path reads as a missing file
    read(file, flags, defaults);
    return file.problem();
}

void parameter_profile::read(const ProfileFile& file, blocks::ShowFlags& flags, ParameterSet& defaults)
{
    for (int i = 0; i < kParameterCount; ++i) {
        const ParameterField& p = *kParameters[static_cast<std::size_t>(i)];
        // The loop index is also the flag number, as kParameters is ordered by it. A missing key
        // counts as shown, while any text other than exactly SHOW hides the parameter.
        flags.Flags[i] = file.get(p.profile.section, p.name, kShow) == kShow ? 1 : 0;
        readValue(file, p, defaults);
    }
    // This field has no part in the file's keys here, so every read resets it and drops the
    // caller's earlier choice.
    defaults.PARAMETER_SETTING = 0;
}

bool parameter_profile::write(const std::string& directory, const blocks::ShowFlags& flags,
                              const ParameterSet& defaults)
{
    const auto path = filePath(directory);
    if (!path) return false;
    ProfileFile file(*path);
    // Loaded before the keys are set, so that the save works from the file's present content.
    file.load();
    const bool ok = write(file, flags, defaults);
    // save() stands first so that it runs even when a value was refused; the result is still false
    // then.
    return file.save() && ok;
}

bool parameter_profile::write(ProfileFile& file, const blocks::ShowFlags& flags, const ParameterSet& defaults)
{
    bool ok = true;
    for (const ParameterField* p : kWritingOrder) {
        // This loop follows the writing order, so the flag number must come from the field and not
        // from the loop position.
        const int flag = p->profile.flag;
        // The call stands before "&& ok" so that one refused value does not keep the later ones
        // from being set.
        ok = file.set(p->profile.section, p->name, flags.Flags[flag] == 1 ? kShow : kHide) && ok;
        ok = file.set(p->profile.section, valueKey(*p), valueText(*p, defaults)) && ok;
    }
    return ok;
}

std::string_view parameter_profile::key(int index)
{
    if (index < 0 || index >= kParameterCount) return {};
    return kParameters[static_cast<std::size_t>(index)]->name;
}

// The reverse of key(): an exact, case-sensitive match on the name, without the VALUE_ prefix, and
// -1 when there is none.
int parameter_profile::flagIndex(std::string_view key)
{
    for (int i = 0; i < kParameterCount; ++i) {
        if (key == kParameters[static_cast<std::size_t>(i)]->name) return i;
    }
    return -1;
}

std::int32_t parameter_profile::toInteger(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Saturates instead of overflowing on absurdly long digit runs.
    std::int64_t value = 0;
    // Stops at the first character that is no digit, so "12.5" gives 12 and text without leading
    // digits gives 0.
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // The cap is 2147483648, one above the largest result, so that a negative number can still
        // reach -2147483648; a positive one is brought down to 2147483647 after the sign is
        // applied. Capping at each digit keeps the multiplication far inside 64 bits.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            value = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

float parameter_profile::toDecimal(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Digits, an optional fraction and an optional exponent; no "inf", "nan" or hex forms.
    std::size_t n = 0;
    // Moves n past a run of digits and returns its length, so the caller can tell an empty run
    // from a real one.
    auto digits = [&] {
        const std::size_t start = n;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
        return n - start;
    };
    std::size_t mantissa = digits();
    if (n < text.size() && text[n] == '.') {
        ++n;
        mantissa += digits();
    }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, a lone "." is 0.
    if (mantissa == 0) return 0.0f;
    if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
        std::size_t e = n + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const std::size_t save = n;
        n = e;
        // An exponent without digits is not part of the number: for "2e+" n returns to the "e" and
        // the text reads as 2.
        if (digits() == 0) n = save;
    }
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + n, value, std::chars_format::general);
    // Beyond the range of a double reads as 0; beyond a float as the largest float.
    if (result.ec != std::errc()) value = 0.0;
    // Limited before the cast, since converting a double outside float's range is undefined. The
    // sign is still off, so one test serves both directions: "-1e39" gives the lowest float.
    if (value > FLT_MAX) value = FLT_MAX;
    const float f = static_cast<float>(value);
    return negative ? -f : f;
}

std::string parameter_profile::formatDecimal(float value, int decimals)
{
    // The largest float has 39 digits before the point, so with a sign and two decimals it fits.
    // to_chars ignores the locale and writes a point everywhere, as toDecimal() expects; 2.5 with
    // two decimals becomes "2.50".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

}  // namespace pl::files
