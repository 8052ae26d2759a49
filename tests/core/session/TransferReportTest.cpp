// What the command-line tool reports after a parameter write and a calibration transfer, built
// in the core from the telegram tables the front ends do not see.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "session/TransferReport.h"

namespace pl::session::transfer_report {
namespace {

struct WriteCase {
    const char* name;
    std::function<void(blocks::ParameterSet& sent, int& sentMode, blocks::ParameterSet& back, int& echoMode)>
        setUp;
    std::vector<WriteMismatch> expected;
};

bool sameMismatch(const WriteMismatch& a, const WriteMismatch& b)
{
    return a.telegram == b.telegram && a.readBack == b.readBack && a.field == b.field && a.sent == b.sent &&
           a.received == b.received;
}

TEST(TransferReport, WriteReadBackNamesEachTelegramThatCameBackDifferently)
{
    const std::vector<WriteCase> cases{
        {"same values", [](auto&, int&, auto&, int&) {}, {}},
        {"a scaled value read back one step higher",
         [](blocks::ParameterSet& sent, int&, blocks::ParameterSet& back, int&) {
             sent.PWM_FREQUENCY = 100;
             back.PWM_FREQUENCY = 110;
         },
         {{"PFS", "PFR", "PWM_FREQUENCY", 10, 11}}},
        // The test function mode travels in the CC byte's top bits: an echo of another mode is
        // a difference in that byte even though every parameter in it matches.
        {"the test function mode not echoed",
         [](auto&, int& sentMode, auto&, int&) { sentMode = 1; },
         {{"CCS", "CCR", "CC configuration byte", 0x40, 0}}},
    };
    for (const WriteCase& c : cases) {
        blocks::ParameterSet sent{};
        blocks::ParameterSet back{};
        int sentMode = 0;
        int echoMode = 0;
        c.setUp(sent, sentMode, back, echoMode);
        const WriteCheck check = compareWrite(sent, sentMode, back, echoMode);
        EXPECT_GT(check.telegrams, 20) << c.name;
        ASSERT_EQ(check.mismatches.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const WriteMismatch& m = check.mismatches[i];
            EXPECT_TRUE(sameMismatch(m, c.expected[i]))
                << c.name << ": " << m.telegram << "/" << m.readBack << " " << m.field << " sent " << m.sent
                << " received " << (m.received ? std::to_string(*m.received) : "none");
        }
    }
}

TEST(TransferReport, AnAnswerTheReadDidNotTakeIsReportedWithoutAValue)
{
    blocks::ParameterSet sent{};
    blocks::ParameterSet back{};
    markUntaken(back);
    // Only SETPOINT_SIGNAL's answer is taken again: the others stay marked.
    back.SETPOINT_SIGNAL = sent.SETPOINT_SIGNAL;
    const WriteCheck check = compareWrite(sent, 0, back, 0);
    ASSERT_FALSE(check.mismatches.empty());
    for (const WriteMismatch& m : check.mismatches) EXPECT_FALSE(m.received.has_value()) << m.telegram;
    const auto named = [&](const char* telegram) {
        return std::any_of(check.mismatches.begin(), check.mismatches.end(),
                           [&](const WriteMismatch& m) { return m.telegram == telegram; });
    };
    EXPECT_TRUE(named("SOS"));   // SHUT_OFF, still marked
    EXPECT_FALSE(named("SRS"));  // taken, and the same as sent
    EXPECT_FALSE(named("PFS"));  // a value every answer fills: never marked
}

TEST(TransferReport, CalibrationRowsAreTheSixFirstMatricesThenEveryRangeOfTheLastTwo)
{
    std::vector<int> expected{0, 10, 20, 30, 40, 50};
    for (int row = 60; row < 80; ++row) expected.push_back(row);
    EXPECT_EQ(calibrationRows(), expected);
}

}  // namespace
}  // namespace pl::session::transfer_report
