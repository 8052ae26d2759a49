/*
 * Translates between the parameter set and the one-byte values exchanged with the device. Two
 * tables are built at compile time from the parameter catalog: kRows gives the sequence of
 * telegrams, kConfigFields the place of small fields inside the shared configuration bytes.
 * sendByte() turns a row into its byte and applyRead() does the reverse, passing configuration
 * rows on to pack() and unpack(). Rows marked heldUntilCc wait in the caller's ParameterReadHold
 * until CC has been read, so one hold has to serve the whole read.
 */
#include "engine/ParameterCodec.h"

#include <array>
#include <cmath>

#include "blocks/ParameterCatalog.h"

namespace pl::engine {
namespace {

using blocks::ParameterField;
using blocks::ParameterSet;
using PS = ParameterSet;

enum class BitsKind : std::uint8_t {
    Value,         // index or flag; an index above max is sent as 0 and read as 0
    InvertedFlag,  // set when the field is 0; reads back as 0 when set, 1 when clear
    TestMode,      // CC bits 6-7: test function mode, not a parameter field
};

// One bit group in a configuration byte, covering bits shift to shift + width - 1. field is null
// for the test mode bits, so kind has to be checked before field is used.
struct ConfigField {
    ConfigByte byte;
    std::uint8_t shift;
    std::uint8_t width;
    std::uint8_t max;
    std::int32_t PS::*field;
    BitsKind kind;
    bool invertedInCustomFactory;  // CA bits 0 and 5 in the custom/factory switch
};

// The configuration bytes themselves, with their place in the sequence.
struct ConfigRow {
    int order;
    std::string_view stem;
    std::uint8_t readCode;
    std::uint8_t setCode;
    ConfigByte byte;
};
// order is the slot in the common sequence. The catalog's own rows must leave exactly these slots
// open, or makeRows() does not compile.
constexpr std::array<ConfigRow, blocks::kConfigByteCount> kConfigRows{{
    {9, "CC", 101, 100, ConfigByte::CC},
    {11, "CA", 97, 96, ConfigByte::CA},
    {16, "CB", 99, 98, ConfigByte::CB},
    {19, "CD", 103, 102, ConfigByte::CD},
    {23, "CF", 107, 106, ConfigByte::CF},
    {26, "AL", 71, 70, ConfigByte::AL},
    {27, "CE", 105, 104, ConfigByte::CE},
}};

constexpr ConfigField kTestModeBits{ConfigByte::CC, 6, 2, 3, nullptr, BitsKind::TestMode, false};

// Counted separately because the array size in makeConfigFields() has to be a constant; a packed
// field added to the catalog then resizes the table by itself.
constexpr std::size_t packedCount()
{
    std::size_t n = 0;
    for (const ParameterField& f : blocks::kParameterCatalog) n += f.bits.packed ? 1 : 0;
    return n;
}

constexpr std::array<ConfigField, packedCount() + 1> makeConfigFields()
{
    std::array<ConfigField, packedCount() + 1> out{};
    std::size_t n = 0;
    for (const ParameterField& f : blocks::kParameterCatalog) {
        if (!f.bits.packed) continue;
        out[n++] = ConfigField{f.bits.byte,
                               f.bits.shift,
                               static_cast<std::uint8_t>(f.bitWidth()),
                               static_cast<std::uint8_t>(f.max),
                               f.intField,
                               f.bits.inverted ? BitsKind::InvertedFlag : BitsKind::Value,
                               f.bits.invertedInCustomFactory};
    }
    out[n] = kTestModeBits;
    return out;
}

constexpr auto kConfigFields = makeConfigFields();

// The test function mode's bits stay free of parameters.
constexpr bool testModeBitsFree()
{
    // A CC field may end right below bit 6: shift 4 with width 2 gives 6 and passes, shift 5 with
    // width 2 gives 7 and fails.
    for (const ConfigField& f : kConfigFields) {
        if (f.kind != BitsKind::TestMode && f.byte == ConfigByte::CC &&
            f.shift + f.width > kTestModeBits.shift)
            return false;
    }
    return true;
}
static_assert(testModeBitsFree());

// Each row goes straight to the slot its order names, so the catalog may list its fields in any
// order. The throws never run in the program: reaching one during constant evaluation is a compile
// error.
constexpr std::array<ParameterRow, kParameterRowCount> makeRows()
{
    std::array<ParameterRow, kParameterRowCount> out{};
    std::array<bool, kParameterRowCount> taken{};
    auto place = [&](int order, const ParameterRow& row) {
        // An order outside the sequence or taken twice stops the compilation here.
        if (order < 0 || static_cast<std::size_t>(order) >= out.size() ||
            taken[static_cast<std::size_t>(order)])
            throw "parameter sequence out of order";
        taken[static_cast<std::size_t>(order)] = true;
        out[static_cast<std::size_t>(order)] = row;
    };
    for (const ParameterField& f : blocks::kParameterCatalog) {
        // A negative order marks a field without a row of its own.
        if (f.wire.order < 0) continue;
        const ParameterField::Wire& w = f.wire;
        place(w.order,
              ParameterRow{w.stem, w.readCode, w.setCode, w.encoding, f.floatField, f.intField, w.readFactor,
                           w.sendFactor, w.offsetOrLimit, ConfigByte::CC, w.heldUntilCc});
    }
    for (const ConfigRow& c : kConfigRows) {
        place(c.order, ParameterRow{c.stem, c.readCode, c.setCode, Encoding::Config, nullptr, nullptr, 1.0,
                                    1.0, 0, c.byte, false});
    }
    for (bool t : taken) {
        if (!t) throw "parameter sequence has a gap";
    }
    return out;
}

// Both the read and the write run in this order; the write skips rows without a set code.
constexpr auto kRows = makeRows();

// Keeps the low eight bits; the step through unsigned gives negative values a defined result too:
// -1 gives 255, and 300 gives 44.
std::uint8_t lowByte(std::int64_t v)
{
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) & 0xFFu);
}

// Places one value at its bits. With shift 3 and max 3, value 2 gives 16, while 5 or -1 is out of
// range and gives 0. An inverted field sets its lowest bit for value 0 and no bit for other
// values; if both conditions ask for inversion, it is still inverted once.
std::uint8_t fieldBits(const ConfigField& f, std::int32_t value, bool customFactory)
{
    std::int32_t bits = 0;
    const bool inverted = f.kind == BitsKind::InvertedFlag || (customFactory && f.invertedInCustomFactory);
    if (inverted) {
        bits = value == 0 ? 1 : 0;
    } else if (value >= 0 && value <= f.max) {
        bits = value;
    }
    return static_cast<std::uint8_t>(bits << f.shift);
}

std::uint8_t packImpl(ConfigByte which, const ParameterSet& ps, int testFunctionMode, bool customFactory)
{
    std::uint8_t byte = 0;
    for (const ConfigField& f : kConfigFields) {
        if (f.byte != which) continue;
        // The test mode entry has no field pointer, so its value comes from the argument.
        const std::int32_t value = f.kind == BitsKind::TestMode ? testFunctionMode : ps.*(f.field);
        byte = static_cast<std::uint8_t>(byte | fieldBits(f, value, customFactory));
    }
    return byte;
}

}  // namespace

std::span<const ParameterRow> parameter_codec::rows()
{
    return kRows;
}

namespace parameter_codec {
namespace {

// Returns kRows.size() when no row has that read code, so a caller with an unknown row must check
// before indexing.
std::size_t rowIndex(const ParameterRow& row)
{
    // By the read code, so a copy of a row finds its place too.
    std::size_t i = 0;
    while (i < kRows.size() && kRows[i].readCode != row.readCode) ++i;
    return i;
}

// Out-of-range answers for LimitedInt and OnOffInt are dropped, which leaves the field's former
// value in place. Configuration bytes are left to unpack(), as one byte can fill several fields.
void storeRead(const ParameterRow& row, std::uint8_t v, ParameterSet& device)
{
    switch (row.encoding) {
        case Encoding::ScaledFloat:
            device.*(row.floatField) = static_cast<float>(v * row.readFactor);
            break;
        case Encoding::ScaledInt:
            device.*(row.intField) = static_cast<std::int32_t>(std::lround(v * row.readFactor));
            break;
        case Encoding::PlainInt:
            device.*(row.intField) = v;
            break;
        case Encoding::OffsetInt:
            device.*(row.intField) = static_cast<std::int32_t>(v) - row.offsetOrLimit;
            break;
        case Encoding::LimitedInt:
            if (v <= row.offsetOrLimit) device.*(row.intField) = v;
            break;
        case Encoding::OnOffInt:
            if (v <= 1) device.*(row.intField) = v;
            break;
        case Encoding::Config:
            break;
    }
}

}  // namespace
}  // namespace parameter_codec

std::uint8_t parameter_codec::toByte(double x, double factor)
{
    // The 0.05 lifts products that fall just short of a whole number: 2.3f * 10 is about
    // 22.9999995 and still gives 23. It is not rounding: a product of 2.9 gives 2.
    const double t = std::trunc(x * factor + 0.05);
    // Out-of-range floating conversions are undefined; such values never come from the pages.
    if (!std::isfinite(t) || t < -2147483648.0 || t > 2147483647.0) return 0;
    return lowByte(static_cast<std::int64_t>(t));
}

std::uint8_t parameter_codec::toHalfPercentByte(double x)
{
    // Has no margin like the one in toByte(): 12.5 gives 25 and 12.4 gives 24.
    const double t = std::trunc(x * 2.0);
    if (!std::isfinite(t) || t < -2147483648.0 || t > 2147483647.0) return 0;
    return lowByte(static_cast<std::int64_t>(t));
}

std::uint8_t parameter_codec::sendByte(const ParameterRow& row, const ParameterSet& ps, int testFunctionMode)
{
    switch (row.encoding) {
        case Encoding::ScaledFloat:
            return toByte(static_cast<double>(ps.*(row.floatField)), row.sendFactor);
        case Encoding::ScaledInt:
            return toByte(static_cast<double>(ps.*(row.intField)), row.sendFactor);
        case Encoding::PlainInt:
        case Encoding::LimitedInt:
            return lowByte(ps.*(row.intField));
        case Encoding::OffsetInt:
            // Adds what storeRead() subtracts: with offset 50, -10 goes out as 40 and is read back
            // as -10. The sum is made in 64 bits so it can't overflow.
            return lowByte(static_cast<std::int64_t>(ps.*(row.intField)) + row.offsetOrLimit);
        case Encoding::OnOffInt:
            return ps.*(row.intField) == 1 ? 1 : 0;
        case Encoding::Config:
            return pack(row.config, ps, testFunctionMode);
    }
    return 0;
}

// Returns the test function mode echoed in a CC byte, or -1 for any other row.
int parameter_codec::applyRead(const ParameterRow& row, std::uint8_t v, ParameterSet& device,
                               ParameterReadHold& hold)
{
    // A held answer changes nothing in the set yet. It is written when CC arrives, so held rows
    // must come before CC in the sequence.
    if (row.heldUntilCc) {
        if (const std::size_t i = rowIndex(row); i < hold.answers.size()) hold.answers[i] = v;
        return -1;
    }
    storeRead(row, v, device);
    if (row.encoding != Encoding::Config) return -1;
    if (row.config == ConfigByte::CC) {
        for (const ParameterRow& held : kRows) {
            if (held.heldUntilCc) storeRead(held, hold.answers[rowIndex(held)], device);
        }
    }
    return unpack(row.config, v, device);
}

std::uint8_t parameter_codec::pack(ConfigByte which, const ParameterSet& ps, int testFunctionMode)
{
    return packImpl(which, ps, testFunctionMode, false);
}

std::uint8_t parameter_codec::packCustomFactoryCa(const ParameterSet& ps)
{
    // The test mode argument has no effect here, as those bits belong to CC.
    return packImpl(ConfigByte::CA, ps, 0, true);
}

int parameter_codec::unpack(ConfigByte which, std::uint8_t byte, ParameterSet& ps)
{
    // -1 stands for no echo, since 0 is a possible mode value.
    int echo = -1;
    for (const ConfigField& f : kConfigFields) {
        if (f.byte != which) continue;
        // Shifts the group down and masks it: 0xB4 with shift 6 and width 2 gives 2.
        const int bits = (byte >> f.shift) & ((1 << f.width) - 1);
        switch (f.kind) {
            case BitsKind::TestMode:
                echo = bits;
                break;
            case BitsKind::InvertedFlag:
                ps.*(f.field) = bits ? 0 : 1;
                break;
            case BitsKind::Value:
                ps.*(f.field) = bits <= f.max ? bits : 0;
                break;
        }
    }
    return echo;
}

}  // namespace pl::engine
