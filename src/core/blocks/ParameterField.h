#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ParameterSet.h"

namespace pl::blocks {

// The seven bytes into which the valve packs its enumerations.
enum class ConfigByte : std::uint8_t { CC, CA, CB, CD, CF, AL, CE };
inline constexpr int kConfigByteCount = 7;

// How a parameter with a telegram of its own travels as a single byte.
enum class Encoding : std::uint8_t {
    ScaledFloat,  // float field: read v * readFactor, send trunc(x * sendFactor + 0.05)
    ScaledInt,    // int field, same conversions
    PlainInt,     // int field: read v, send the low byte of x
    OffsetInt,    // int field: read v - offset, send x + offset
    LimitedInt,   // int field: read v only when v <= limit, send x
    OnOffInt,     // int field: read v only when v <= 1, send 1 when x is 1, else 0
    Config,       // one of the seven configuration bytes (a codec row, never a field's)
};

// The seconds a timing index stands for, where the profile and the pages show seconds.
enum class Timing : std::uint8_t {
    None,
    Delay,    // 5 * index + 5
    CoilOn,   // 0.5 * 2^index
    CoilOff,  // 2 * index + 2
};

// The text of one value of a list field: a numbered text, or a fixed text where the pages show
// one that is never translated ("0 - 10 V").
struct ValueText {
    unsigned number;
    const char* fixed;
};

// One parameter of the set, described once: where it lies in the record, its editing rules,
// how it travels, its profile key and default, and where the pages and the printed report show
// it. Every table of the program (codec, profile, display, ranges, report, pages) is derived
// from these rows; ParameterCatalog.h holds them and checks them against the record at compile
// time.
struct ParameterField {
    enum class Kind {
        Integer,   // int32 edited as a number
        Decimal,   // float32 edited as a number
        Enum,      // int32 list position, chosen by radio buttons or a list
        Index,     // int32 timing index (shown and kept in the profile as seconds)
        ReadOnly,  // reported by the valve, never edited or sent
    };

    // A telegram of its own: read and set codes and the conversion between value and byte.
    struct Wire {
        int order = -1;  // place in the read and write sequence; -1: none
        const char* stem = "";
        std::uint8_t readCode = 0;
        std::uint8_t setCode = 0;  // 0: read only, skipped by the write
        Encoding encoding = Encoding::PlainInt;
        double readFactor = 1.0;
        double sendFactor = 1.0;
        int offsetOrLimit = 0;
        bool heldUntilCc = false;  // stored only together with the CC answer
    };

    // A place in a configuration byte; the width follows from the list's last position.
    struct Bits {
        bool packed = false;
        ConfigByte byte = ConfigByte::CC;
        std::uint8_t shift = 0;
        bool inverted = false;                 // set when the field is 0
        bool invertedInCustomFactory = false;  // inverted only in the custom/factory switch
    };

    // The parameter profile: section, ShowFlags index (the reading order) and writing order.
    struct Profile {
        const char* section = nullptr;  // nullptr: not in the profile
        int flag = -1;
        int written = -1;
    };

    // The parameter pages: the tab (by the numbered text of its title), the place in the
    // pages' order, the label and the texts of a list's values.
    struct Shown {
        unsigned page = 0;
        int order = -1;        // -1: not a setting of the pages
        unsigned caption = 0;  // numbered text of the label
        const char* own = "";  // the label while no language library is loaded
        std::span<const ValueText> texts = {};
    };

    // The printed parameter pages: the place, a heading above the row, and one value of the
    // valve's that prints as a text of its own.
    struct Printed {
        int order = -1;  // -1: not printed
        unsigned subgroup = 0;
        std::int32_t readValue = 0;
        ValueText readText = {0, nullptr};
    };

    const char* name = "";
    std::size_t offset = 0;
    Kind kind = Kind::Integer;
    std::int32_t ParameterSet::*intField = nullptr;  // set for int32 fields
    float ParameterSet::*floatField = nullptr;       // set for float32 fields
    const char* unit = "";                           // "" when the value has none
    double min = 0;                                  // editing range (list bounds for Enum and Index)
    double max = 0;
    double step = 0;          // 0 for Enum, Index and ReadOnly
    const char* format = "";  // printf format of the edit box, "" when not shown as a number
    double defaultValue = 0;  // the profile's built-in default (a list position for lists)
    bool snaps = false;       // an edited value lands on the step grid
    Timing timing = Timing::None;
    Wire wire = {};
    Bits bits = {};
    Profile profile = {};
    Shown shown = {};
    Printed printed = {};

    constexpr bool isFloat() const { return floatField != nullptr; }
    constexpr double value(const ParameterSet& p) const
    {
        return isFloat() ? double{p.*floatField} : double(p.*intField);
    }
    // Whether a parameter write sends the value (in a telegram of its own or in a byte).
    constexpr bool sent() const { return wire.setCode != 0 || bits.packed; }
    // Bits a packed list needs.
    constexpr int bitWidth() const
    {
        int w = 0;
        for (auto m = static_cast<unsigned>(max); m != 0; m >>= 1) ++w;
        return w;
    }

    // Builders for the catalog's rows.
    constexpr ParameterField travels(int order, const char* stem, int readCode, int setCode,
                                     Encoding encoding, double readFactor = 1.0, double sendFactor = 1.0,
                                     int offsetOrLimit = 0) const
    {
        ParameterField f = *this;
        f.wire = {order,
                  stem,
                  static_cast<std::uint8_t>(readCode),
                  static_cast<std::uint8_t>(setCode),
                  encoding,
                  readFactor,
                  sendFactor,
                  offsetOrLimit,
                  false};
        return f;
    }
    constexpr ParameterField heldUntilCc() const
    {
        ParameterField f = *this;
        f.wire.heldUntilCc = true;
        return f;
    }
    constexpr ParameterField packed(ConfigByte byte, int shift) const
    {
        ParameterField f = *this;
        f.bits = {true, byte, static_cast<std::uint8_t>(shift), false, false};
        return f;
    }
    constexpr ParameterField inverted() const
    {
        ParameterField f = *this;
        f.bits.inverted = true;
        return f;
    }
    constexpr ParameterField invertedInCustomFactory() const
    {
        ParameterField f = *this;
        f.bits.invertedInCustomFactory = true;
        return f;
    }
    constexpr ParameterField inProfile(const char* section, int flag, int written) const
    {
        ParameterField f = *this;
        f.profile = {section, flag, written};
        return f;
    }
    constexpr ParameterField onPage(unsigned page, int order, unsigned caption, const char* own,
                                    std::span<const ValueText> texts = {}) const
    {
        ParameterField f = *this;
        f.shown = {page, order, caption, own, texts};
        return f;
    }
    constexpr ParameterField printedAt(int order, unsigned subgroup = 0) const
    {
        ParameterField f = *this;
        f.printed.order = order;
        f.printed.subgroup = subgroup;
        return f;
    }
    constexpr ParameterField printsRead(std::int32_t value, ValueText text) const
    {
        ParameterField f = *this;
        f.printed.readValue = value;
        f.printed.readText = text;
        return f;
    }
    constexpr ParameterField snapping() const
    {
        ParameterField f = *this;
        f.snaps = true;
        return f;
    }
};

// All 56 fields, in offset order.
std::span<const ParameterField> parameterFields();

// The field of that name, or nullptr.
const ParameterField* findParameterField(std::string_view name);

}  // namespace pl::blocks
