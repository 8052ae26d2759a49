#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pl::engine {

inline constexpr std::uint8_t kStx = 2;
inline constexpr std::uint8_t kAck = 6;
inline constexpr std::uint8_t kNak = 21;

inline constexpr int kRequestLength = 4;
inline constexpr int kMatrixRowBytes = 10;
inline constexpr int kMatrixRowRequestLength = 3 + kMatrixRowBytes;  // STX, code, ten bytes, check

// Answer lengths of the three answer shapes (a multi-byte read is 2 + n).
inline constexpr int kAcknowledgeLength = 1;
inline constexpr int kOneByteReadLength = 3;

// How a request is built and how its answer is judged. The valve answers a set or start
// command with one byte (6 accepted, anything else refused) and a read with STX, data and
// a check byte equal to the plain byte sum of the data.
namespace telegram {
// Byte sum modulo 256.
std::uint8_t byteSum(std::span<const std::uint8_t> bytes);

// Writes the 4-byte request into out (cleared first) and returns its length.
int build(std::span<std::uint8_t> out, std::uint8_t code, std::uint8_t value);

// Writes the 13-byte request that carries ten data bytes (one matrix row).
int buildRow(std::span<std::uint8_t> out, std::uint8_t code,
             std::span<const std::uint8_t, kMatrixRowBytes> data);

bool isAcknowledged(std::span<const std::uint8_t> reply);

// A data answer of the given total length: STX first, last byte the sum of the rest.
bool isValidData(std::span<const std::uint8_t> reply, int length);

// Judges an answer of the expected length: length 1 is an acknowledge, longer a data answer.
bool isValid(std::span<const std::uint8_t> reply, int expectedLength);
}  // namespace telegram

}  // namespace pl::engine
