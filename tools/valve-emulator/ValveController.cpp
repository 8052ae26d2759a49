/*
 * Answers telegrams from settings held in memory. handle refuses a bad check byte first, then
 * serves parameters through the table and the active bank, and leaves the remaining codes to a
 * switch. Starting a recording copies the current settings into the signal model; from then on
 * nextSample delivers the frames until the sample count runs out, code 41 arrives or reset is
 * called. The reply's stream field tells the caller when a recording starts or is stopped by a
 * telegram.
 */
#include "ValveController.h"

#include <algorithm>

namespace pl::emulator {
namespace {

// The read code doubles as the index into both banks, so it must be unique in the table.
struct ParameterDefault {
    std::uint8_t readCode;
    std::uint8_t factory;
    std::uint8_t custom;
};

// Every parameter's read code with its value in the two sets. The set code is one
// below the read code, except for the auto-zero value, which only the valve measures.
constexpr std::uint8_t kAutoZeroRead = 85;
// The size has to match the entries: a larger one would leave zeroed rows at the end, and code 0
// would then pass as a parameter read.
constexpr std::array<ParameterDefault, 33> kParameters{{
    {2, 20, 35},                      // gain 2.0 / 3.5
    {4, 10, 8},                       // integration time 0.5 s / 0.4 s
    {6, 0, 2},                        // derivation time
    {8, 5, 3},                        // dead band 0.5 / 0.3
    {51, 0, 0},                       // forward offset
    {53, 100, 80},                    // forward gain 1.00 / 0.80
    {55, 100, 100},                   // integration limit
    {57, 200, 200},                   // 2000 Hz
    {59, 10, 10},                     // control cycle time
    {101, 0x01, 0x01}, {18, 0, 0},    // setpoint signal
    {97, 0x00, 0x40},                 // bit 6 marks the custom set
    {24, 1, 1},                       // shut-off
    {49, 10, 20},                     // shut-off level 1.0 / 2.0
    {14, 50, 50},                     // setpoint offset 0
    {16, 100, 100},                   // setpoint span
    {99, 0x00, 0x00},  {10, 10, 20},  // ramp rise 1.0 s / 2.0 s
    {67, 10, 15},                     // ramp fall 1.0 s / 1.5 s
    {103, 0x00, 0x00}, {kAutoZeroRead, 130, 130},
    {20, 0, 0},                            // analog input 2 signal
    {69, 80, 80},                          // over-temperature limit
    {107, 0x00, 0x00}, {73, 50, 50},       // 500 mA
    {75, 100, 100},                        // input pressure limit
    {71, 0x12, 0x12},  {105, 0x15, 0x15},  // each LED on
    {65, 0, 0},                            // output delay
    {26, 0, 0},                            // output mode
    {12, 20, 20},                          // window 2.0
    {61, 10, 10},                          // limit size 5.0
    {63, 5, 5},                            // limit hysteresis 0.5
}};

// These parameters are also examined bit by bit below: bit 6 of 97 sets custom_, the top two bits
// of 101 choose the test function, and bit 1 of 107 appears in the status byte.
constexpr std::uint8_t kCaRead = 97;
constexpr std::uint8_t kCcRead = 101;
constexpr std::uint8_t kCfRead = 107;

bool isParameterRead(std::uint8_t code)
{
    return std::any_of(kParameters.begin(), kParameters.end(),
                       [code](const ParameterDefault& p) { return p.readCode == code; });
}

bool isParameterSet(std::uint8_t code)
{
    // Code 84 is excluded because it is a read of its own in handle. Code 255 is harmless: the
    // cast turns 256 into 0, which is no read code.
    return code + 1 != kAutoZeroRead && isParameterRead(static_cast<std::uint8_t>(code + 1));
}

std::vector<std::uint8_t> ack(bool accepted)
{
    return {accepted ? ValveController::kAck : ValveController::kNak};
}

std::vector<std::uint8_t> oneByte(std::uint8_t v)
{
    // With one data byte the sum is that byte, so it serves as its own check byte.
    return {2, v, v};
}

// Row codes select matrices 0..3 (0..30), the two range matrices (40..230) and
// matrices 4 and 5 (240, 250).
bool isRowCode(std::uint8_t code)
{
    return code % 10 == 0 && code <= 250;
}

std::array<std::uint8_t, 10> defaultRow(std::uint8_t rowCode)
{
    std::array<std::uint8_t, 10> row{};
    // Gives each row a recognisable pattern: row 40 starts at 100 + 4 * 7 = 128 and climbs by 13
    // to 245. Larger results wrap, so row 250 starts at 275 - 256 = 19.
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint8_t>(100 + rowCode / 10 * 7 + i * 13);
    return row;
}

}  // namespace

ValveController::ValveController(int firmware, std::uint64_t seed, Clock::time_point start)
    : firmware_(firmware), start_(start), model_(seed)
{
    for (const ParameterDefault& p : kParameters) {
        factoryBank_[p.readCode] = p.factory;
        customBank_[p.readCode] = p.custom;
    }
    // The counter is wider than a byte on purpose: 250 + 10 would wrap to 4 and the loop would go
    // on to fill codes that select no row.
    for (unsigned code = 0; code <= 250; code += 10)
        rows_[static_cast<std::uint8_t>(code)] = defaultRow(static_cast<std::uint8_t>(code));
}

// handle consults this to pick the form of a refusal. A read added to its switch belongs here too,
// or a damaged request for it is refused with a single byte instead of a data answer.
bool ValveController::isRead(std::uint8_t code)
{
    switch (code) {
        case 30:
        case 32:
        case 34:
        case 35:
        case 43:
        case 82:
        case 84:
        case 88:
        case 90:
        case 92:
        case 94:
        case 108:
        case 110:
        case 112:
        case 113:
        case 117:
            return true;
        default:
            return isParameterRead(code);
    }
}

std::vector<std::uint8_t> ValveController::dataAnswer(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out{2};
    unsigned sum = 0;
    for (std::uint8_t b : data) {
        out.push_back(b);
        sum += b;
    }
    // The start byte is not summed and only the low eight bits are kept, the same rule
    // RequestFramer applies to requests.
    out.push_back(static_cast<std::uint8_t>(sum));
    return out;
}

Tuning ValveController::tuning()
{
    const Bank& b = active();
    Tuning t;
    // The bytes hold scaled integers: a gain of 20 means 2.0, an integration time of 10 means 0.5
    // s.
    t.kp = b[2] * 0.1;
    t.tiS = b[4] * 0.05;
    t.td = b[6];
    t.integrationLimit = b[55];
    t.windowPct = b[12] * 0.1;
    // With shut-off disabled the level is 0, and since no setpoint falls below 0 the model never
    // sets the shut-off bit.
    t.shutOffPct = b[24] == 1 ? b[49] * 0.1 : 0.0;
    t.forwardGain = b[53] * 0.01;
    return t;
}

// Everything is copied, so settings changed during a recording take effect at the next start. A
// call while one is running replaces it from time zero. A sample count of -1 means no end.
void ValveController::startStream(RecordingKind kind, int periodMs, long samples)
{
    Recording rec;
    rec.kind = kind;
    rec.periodS = periodMs / 1000.0;
    // Setpoints travel in half percent: 180 means 90 %.
    rec.beginPct = setpointBegin_ * 0.5;
    rec.endPct = setpointEnd_ * 0.5;
    rec.acquisitionS = acquisitionTime_;
    rec.rampS = rampOrTestTime_ * 0.1;
    // The top two bits give 0 to 3, for example 0x80 >> 6 = 2, the step function.
    rec.testMode = active()[kCcRead] >> 6;
    // One byte serves as both ramp time and test time, in tenths of a second; the recording kind
    // decides which one matters.
    rec.testTimeS = rampOrTestTime_ * 0.1;
    rec.serialActive = serialActive_;
    rec.serialPct = serialSetpoint_ * 0.5;
    rec.channels = channels_;
    model_.start(rec, tuning());
    streaming_ = true;
    periodMs_ = periodMs;
    samplesLeft_ = samples;
}

std::array<std::uint8_t, 6> ValveController::nextSample()
{
    const std::array<std::uint8_t, 6> frame = model_.next();
    // The sample that brings the count to zero is still returned. An endless recording holds -1,
    // which this test never counts down.
    if (samplesLeft_ > 0 && --samplesLeft_ == 0) streaming_ = false;
    return frame;
}

std::uint8_t ValveController::statusByte()
{
    std::uint8_t s = 0;
    if (valveTemperature_ > active()[69]) s |= 1U << 5;
    // This is the result of the last sample computed; it does not change between recordings.
    if (model_.digitalOutput()) s |= 1U << 4;
    s |= 1U << 3;  // jumper fitted
    if (active()[kCfRead] & 0x02) s |= 1U << 2;
    return s;
}

std::uint8_t ValveController::ledByte()
{
    const unsigned green = 1;
    const unsigned yellow = (serialActive_ || (active()[kCcRead] >> 6) != 0) ? 1 : 0;
    const unsigned red = (statusByte() & (1U << 5)) ? 1 : 0;
    // Each LED has a two-bit field. Green alone gives 1, green with yellow 5, and over-temperature
    // adds 16.
    return static_cast<std::uint8_t>(green | yellow << 2 | red << 4);
}

// Ends the recording and the serial setpoint and selects row 0. Parameters, row contents,
// recording settings and the start time for the minute counter are kept.
void ValveController::reset()
{
    streaming_ = false;
    samplesLeft_ = -1;
    serialActive_ = false;
    serialSetpoint_ = 0;
    selectedRow_ = 0;
}

Reply ValveController::handle(const Request& request, Clock::time_point now)
{
    const std::uint8_t code = request.code;
    const std::uint8_t v = request.value;
    Reply reply;
    // Tested before anything else, so a damaged write changes no setting.
    if (!request.checkOk) {
        // A read is refused with a data answer whose check byte cannot match.
        reply.bytes = isRead(code) ? std::vector<std::uint8_t>{2, kNak, 0} : ack(false);
        return reply;
    }
    if (isParameterRead(code)) {
        reply.bytes = oneByte(active()[code]);
        return reply;
    }
    if (isParameterSet(code)) {
        const auto readCode = static_cast<std::uint8_t>(code + 1);
        // The flag changes before active() is called, so a bank choice that depends on it already
        // sees the new value when the byte is stored.
        if (readCode == kCaRead) custom_ = (v & 0x40) != 0;
        active()[readCode] = v;
        reply.bytes = ack(true);
        return reply;
    }
    switch (code) {
        case 29:
            setpointBegin_ = v;
            reply.bytes = ack(true);
            break;
        case 30:
            reply.bytes = oneByte(setpointBegin_);
            break;
        case 31:
            setpointEnd_ = v;
            reply.bytes = ack(true);
            break;
        case 32:
            reply.bytes = oneByte(setpointEnd_);
            break;
        case 33:
            acquisitionTime_ = v;
            reply.bytes = ack(true);
            break;
        case 34:
            reply.bytes = oneByte(acquisitionTime_);
            break;
        case 35:
            reply.bytes = oneByte(static_cast<std::uint8_t>(firmware_));
            break;
        case 36:  // step, or ramp with bit 0; bit 7 (slave) changes nothing seen here
            // One sample every 4 ms makes 250 per second, so 8 s gives 2000 samples. An
            // acquisition time of 0 records until stopped.
            startStream((v & 1) ? RecordingKind::Ramp : RecordingKind::Step, 4,
                        acquisitionTime_ > 0 ? acquisitionTime_ * 250L : -1);
            reply.bytes = ack(true);
            reply.stream = StreamChange::Started;
            break;
        case 37:
            serialSetpoint_ = v;
            serialActive_ = true;
            reply.bytes = ack(true);
            break;
        case 38:
            serialActive_ = false;
            reply.bytes = ack(true);
            break;
        case 39:
            // Shorter periods than 4 ms would outrun the line itself.
            if (v >= 4 && v <= 200) rollPeriodMs_ = v;
            // A refused value leaves the earlier period in force.
            reply.bytes = ack(v >= 4 && v <= 200);
            break;
        case 40:
            startStream(RecordingKind::Roll, rollPeriodMs_, -1);
            reply.bytes = ack(true);
            reply.stream = StreamChange::Started;
            break;
        case 41:
            // Stopping is acknowledged even when nothing runs, but the caller is told of a stop
            // only if there was a recording.
            if (streaming_) reply.stream = StreamChange::Stopped;
            streaming_ = false;
            reply.bytes = ack(true);
            break;
        case 42:
            channels_ = v;
            reply.bytes = ack(true);
            break;
        case 43:
            reply.bytes = oneByte(channels_);
            break;
        case 82:
            // The offset of 50 lets temperatures below zero fit an unsigned byte: 30 degrees is
            // sent as 80.
            reply.bytes = oneByte(static_cast<std::uint8_t>(valveTemperature_ + 50));
            break;
        case 83:
            outsideTemperature_ = v;
            reply.bytes = ack(true);
            break;
        case 84:
            reply.bytes = oneByte(outsideTemperature_);
            break;
        case 86:
            rampOrTestTime_ = v;
            reply.bytes = ack(true);
            break;
        case 87:
            spanLow_ = v;
            reply.bytes = ack(true);
            break;
        case 88:
            reply.bytes = oneByte(spanLow_);
            break;
        case 89:
            // Only the upper four of the twelve bits belong here, so 0x1F reads back as 0x0F.
            spanHigh_ = v & 0x0F;
            reply.bytes = ack(true);
            break;  // 12-bit converter
        case 90:
            reply.bytes = oneByte(spanHigh_);
            break;
        case 91:
            offsetLow_ = v;
            reply.bytes = ack(true);
            break;
        case 92:
            reply.bytes = oneByte(offsetLow_);
            break;
        case 93:
            offsetHigh_ = v & 0x0F;
            reply.bytes = ack(true);
            break;
        case 94:
            reply.bytes = oneByte(offsetHigh_);
            break;
        case 108:
            reply.bytes = oneByte(statusByte());
            break;
        case 110:
            reply.bytes = oneByte(ledByte());
            break;
        case 112: {
            const unsigned serial = 104729;
            // The number goes out high byte first: 104729 becomes 01 99 19.
            reply.bytes = dataAnswer({0x24, 0x60, 0x13, 0x00, 0x02, static_cast<std::uint8_t>(serial >> 16),
                                      static_cast<std::uint8_t>(serial >> 8),
                                      static_cast<std::uint8_t>(serial), 0x24, 0x31});
            break;
        }
        case 113: {
            // Counts on from a fixed base in whole minutes since start_, sent as three bytes, high
            // byte first: 98765 is 01 81 CD.
            const auto minutes =
                98765 + std::chrono::duration_cast<std::chrono::minutes>(now - start_).count();
            reply.bytes =
                dataAnswer({static_cast<std::uint8_t>(minutes >> 16), static_cast<std::uint8_t>(minutes >> 8),
                            static_cast<std::uint8_t>(minutes), 2, 0x24, 0x05, 0x17, 1});
            break;
        }
        case 115:
            // An invalid row is refused and the previous selection stays, so the row codes 116 and
            // 117 use remain valid.
            if (isRowCode(v)) selectedRow_ = v;
            reply.bytes = ack(isRowCode(v));
            break;
        case 116:
            // The telegram carries no row number, so code 115 has to select the row first. Reading
            // ten bytes from byte 2 relies on the framer having collected all 13.
            std::copy_n(request.rowData(), 10, rows_[selectedRow_].begin());
            reply.bytes = ack(true);
            break;
        case 117: {
            const auto& row = rows_[selectedRow_];
            reply.bytes = dataAnswer(std::vector<std::uint8_t>(row.begin(), row.end()));
            break;
        }
        default:
            reply.bytes = ack(false);
            break;
    }
    return reply;
}

}  // namespace pl::emulator
