#pragma once
#include <optional>
#include <string>
#include <vector>

#include "blocks/ParameterSet.h"

namespace pl::session {

// What a front end can tell of a transfer without knowing the telegrams: how a parameter
// write read back, and which calibration rows a matrix transfer moves.
namespace transfer_report {

// One telegram of a parameter write whose read-back differs from what was sent.
struct WriteMismatch {
    std::string telegram;  // the set telegram's mnemonic
    std::string readBack;  // the mnemonic of the telegram that read it back
    std::string field;     // the record field it carries
    int sent = 0;
    std::optional<int> received;  // empty: the valve answered a value out of range, not taken
};

struct WriteCheck {
    int telegrams = 0;  // telegrams the write sends
    std::vector<WriteMismatch> mismatches;
};

// Marks the fields of `device` that a read leaves alone when the valve's answer is outside
// their values, so that compareWrite tells such an answer from a taken one. Call right before
// the write with its read-back is requested.
void markUntaken(blocks::ParameterSet& device);

// The set as sent (with the test function mode sent) against the set read back afterwards
// (with the mode echoed), telegram by telegram.
WriteCheck compareWrite(const blocks::ParameterSet& sent, int sentMode, const blocks::ParameterSet& readBack,
                        int echoMode);

// The rows of MatrixTarget / MatrixEcho a calibration transfer moves, in its order.
std::vector<int> calibrationRows();

}  // namespace transfer_report

}  // namespace pl::session
