/*
 * Builds the bytes a controller would return for a command telegram and appends them to the
 * receive ring. Both entry points, one taking the shared TransmitBuffer and one making a four-byte
 * request from a bare code, go through buildAnswer, which looks up the code and checks the request
 * where the kind of answer calls for it. Sample frames advance a counter kept between calls and
 * the acknowledge commands set it back to 0, so earlier commands shape later answers.
 */
#include "link/DeviceSimulator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "link/ReceiveRing.h"

namespace pl::link {

namespace {

constexpr std::uint8_t kStx = 2;
constexpr std::uint8_t kAck = 6;
constexpr std::uint8_t kNak = 21;
constexpr int kCounterLast = 3000;

// The Ack kinds and Data depend on the request's start and check bytes; ReadFixed, Samples and
// Other answer without that test.
enum class Answer { Ack, AckIfStopped, AckLong, ReadFixed, Data, Samples, Other };

struct Entry {
    Answer kind;
    std::vector<std::uint8_t> valid;    // data answer when the request is valid
    std::vector<std::uint8_t> invalid;  // data answer otherwise
};

bool contains(std::initializer_list<int> codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::vector<std::uint8_t> withCheck(std::vector<std::uint8_t> bytes)
{
    // Multi-byte answers end with the byte sum of everything between start and check byte.
    std::uint8_t sum = 0;
    // Starts at 1 because the start byte is not summed, and wraps modulo 256: the data 0, 17, ...
    // 119 of code 113 add up to 476, so 220 is appended.
    for (std::size_t i = 1; i < bytes.size(); ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    bytes.push_back(sum);
    return bytes;
}

Entry entryFor(int code)
{
    if (contains({1,  3,  5,  7,  9,  11, 13, 15, 17, 19,  23,  25,  29,  31,  33, 37,
                  38, 39, 42, 48, 50, 52, 54, 56, 58, 60,  62,  64,  66,  68,  70, 72,
                  74, 83, 86, 87, 89, 91, 93, 96, 98, 100, 102, 104, 106, 115, 36, 40},
                 code))
        return {Answer::Ack, {}, {}};
    if (code == 41) return {Answer::AckIfStopped, {}, {}};
    if (code == 116) return {Answer::AckLong, {}, {}};
    if (contains({2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 24, 26, 49,  51,  53,  55,
                  57, 59, 61, 65, 67, 69, 71, 73, 75, 85, 97, 99, 101, 103, 105, 107},
                 code))
        return {Answer::ReadFixed, {kStx, 64, 64}, {}};
    if (contains({30, 32, 34, 43, 63, 82, 84}, code)) return {Answer::Data, {kStx, 27, 27}, {kStx, kNak, 0}};
    if (code == 35) return {Answer::Data, {kStx, 23, 23}, {kStx, kNak, 0}};
    if (code == 81 || code == 95) return {Answer::Data, {kStx, 131, 131}, {kStx, kNak, 0}};
    if (code == 88 || code == 92) return {Answer::Data, {kStx, 16, 16}, {kStx, kNak, 0}};
    if (code == 90 || code == 94) return {Answer::Data, {kStx, 3, 3}, {kStx, kNak, 0}};
    if (code == 108) return {Answer::Data, {kStx, 0, 0}, {kStx, kNak, 0}};
    if (code == 110) return {Answer::ReadFixed, {kStx, 255, 255}, {}};
    if (code == 112)
        return {Answer::Data, withCheck({kStx, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {kStx, kNak, kNak}};
    if (code == 113)
        return {Answer::Data, withCheck({kStx, 0, 17, 34, 51, 68, 85, 102, 119}), {kStx, kNak, 0}};
    if (code == 117) return {Answer::Data, withCheck({kStx, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {kStx, kNak, 0}};
    if (code == 254 || code == 255) return {Answer::Samples, {}, {}};
    return {Answer::Other, {0, 1, 2, 0}, {}};
}

// Start byte 2 and a check byte equal to the byte sum of bytes 1 .. checkAt-1.
bool validRequest(const std::uint8_t* request, int length, int checkAt)
{
    // The check byte must lie inside the request, so a length equal to checkAt fails. With checkAt
    // 3, the bytes 2, 41, 0, 41 pass because 41 + 0 equals the last byte.
    if (length <= checkAt || request[0] != kStx) return false;
    std::uint8_t sum = 0;
    for (int i = 1; i < checkAt; ++i) sum = static_cast<std::uint8_t>(sum + request[i]);
    return request[checkAt] == sum;
}

}  // namespace

void DeviceSimulator::sampleFrame(int i, std::uint8_t frame[6])
{
    frame[0] = kStx;
    // A sine wave scaled to 0..255: i = 0 gives 50 * 2.55, truncated to 127.
    frame[1] = static_cast<std::uint8_t>(static_cast<int>((50.0 * std::sin(0.01 * i) + 50.0) * 2.55));
    // Truncate toward zero first, then keep the low byte: the value goes negative late in the cycle.
    frame[2] = static_cast<std::uint8_t>(static_cast<int>((201 - i) * 2.55) & 0xFF);
    frame[3] = 192;
    frame[4] = 128;
    frame[5] = 2;
    // Replaces two of the values set above for counters 0 to 98, so the ramp in byte 2 begins at i
    // = 99 with 102 * 2.55, truncated to 260, low byte 4.
    if (i < 99) {
        frame[2] = 0;
        frame[5] = 0;
    }
}

int DeviceSimulator::buildAnswer(const std::uint8_t* request, int length, int replyLength, std::uint8_t* out,
                                 int outSize)
{
    if (length < 2 || outSize <= 0) return 0;
    const int code = request[1];
    const Entry e = entryFor(code);
    std::vector<std::uint8_t> answer;
    switch (e.kind) {
        case Answer::Ack:
            answer = {validRequest(request, length, 3) ? kAck : kNak};
            sampleCounter_ = 0;
            break;
        case Answer::AckIfStopped:
            // The counter is tested before the reset below: while it is not 0 the command gets NAK
            // but still clears it, so a valid repeat gets ACK.
            answer = {validRequest(request, length, 3) && sampleCounter_ == 0 ? kAck : kNak};
            sampleCounter_ = 0;
            break;
        case Answer::AckLong:
            // The check byte stands at index 12 here, so the four-byte request built by answerCode
            // gets NAK.
            answer = {validRequest(request, length, 12) ? kAck : kNak};
            sampleCounter_ = 0;
            break;
        case Answer::ReadFixed:
        case Answer::Other:
            answer = e.valid;
            break;
        case Answer::Data:
            answer = validRequest(request, length, 3) ? e.valid : e.invalid;
            break;
        case Answer::Samples: {
            // Only whole frames are produced: a replyLength of 20 gives 3 frames, 18 bytes, and a
            // negative one gives none.
            const int frames = std::max(replyLength, 0) / 6;
            int written = 0;
            for (int f = 0; f < frames && written + 6 <= outSize; ++f, written += 6) {
                int i = sampleCounter_.load();
                sampleFrame(i, out + written);
                // 3000 itself still yields a frame before the wrap, so a full cycle has 3001
                // frames.
                sampleCounter_ = i >= kCounterLast ? 0 : i + 1;
            }
            return written;
        }
    }
    const int n = std::min(static_cast<int>(answer.size()), outSize);
    std::copy_n(answer.begin(), n, out);
    return n;
}

void DeviceSimulator::append(const std::uint8_t* data, int n)
{
    ReceiveRing(s_).append(data, n);
}

void DeviceSimulator::answer()
{
    // The answer depends on the buffer's bytes alone, as the controller would see them.
    std::vector<std::uint8_t> out(kRingSize);
    const int n = buildAnswer(s_.TransmitBuffer.data(), kBufferSize, s_.ExpectedReplyLength.load(),
                              out.data(), static_cast<int>(out.size()));
    append(out.data(), n);
}

void DeviceSimulator::answerCode(int code, int replyLength)
{
    // With byte 2 zero, the sum of bytes 1 and 2 is the code itself, which makes the last byte a
    // matching check byte.
    const std::uint8_t request[4] = {kStx, static_cast<std::uint8_t>(code), 0,
                                     static_cast<std::uint8_t>(code)};
    std::vector<std::uint8_t> out(kRingSize);
    const int n = buildAnswer(request, 4, replyLength, out.data(), static_cast<int>(out.size()));
    append(out.data(), n);
}

}  // namespace pl::link
