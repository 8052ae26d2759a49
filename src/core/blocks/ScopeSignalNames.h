#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pl::blocks {

// The five lists of scope signal names, held as text numbers of the string table; the UI
// turns a number into the text through the language lookup. A ScopeSetup signal field is a
// position in its list; binary positions are also the bit numbers in a sample's binary byte.
class ScopeSignalNames {
public:
    enum class List { AnalogChannel1, AnalogChannel2, AnalogChannel3, AnalogChannel4, Binary };

    // Starts with the master texts.
    ScopeSignalNames();

    // 0 loads the master texts, 1 the slave texts of the eight controller signals; any other
    // value leaves the lists as they are.
    void select(std::int32_t masterSlave);

    std::span<const int> textNumbers(List list) const;

    // The text number at a position, or nothing when the position is outside the list
    // (a project file may hold any value).
    std::optional<int> textNumber(List list, std::int32_t position) const;

    // True when the position names "none" and the channel is not shown.
    bool isNone(List list, std::int32_t position) const;

private:
    std::array<int, 2> analog1_{};
    std::array<int, 4> analog2_{};
    std::array<int, 4> analog3_{};
    std::array<int, 5> analog4_{};
    std::array<int, 8> binary_{};
};

}  // namespace pl::blocks
