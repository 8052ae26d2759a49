#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pl::engine {

// Command codes the engine sends by name; parameter commands come from parameter_codec.
enum CommandCode : std::uint8_t {
    CmdSBS = 29,
    CmdSBR = 30,
    CmdSES = 31,
    CmdSER = 32,
    CmdATS = 33,
    CmdATR = 34,
    CmdVER = 35,
    CmdSAS = 36,
    CmdSTS = 37,
    CmdRTS = 38,
    CmdPRS = 39,
    CmdTAS = 40,
    CmdPAS = 41,
    CmdACS = 42,
    CmdACR = 43,
    CmdVTR = 82,
    CmdCTS = 83,
    CmdCTR = 84,
    CmdRSS = 86,
    CmdPLS = 87,
    CmdPLR = 88,
    CmdPHS = 89,
    CmdPHR = 90,
    CmdOLS = 91,
    CmdOLR = 92,
    CmdOHS = 93,
    CmdOHR = 94,
    CmdCCS = 100,
    CmdCCR = 101,
    CmdCAS = 96,
    CmdSTR = 108,
    CmdLER = 110,
    CmdDIR = 112,
    CmdOCR = 113,
    CmdARS = 115,
    CmdWAS = 116,
    CmdWAR = 117,
    // Never sent: they name the two sample streams.
    StreamRollTrigger = 254,
    StreamStepRamp = 255,
};

struct CommandInfo {
    std::uint8_t code;
    std::string_view mnemonic;
    // Bytes of the answer; 0 for the sample streams, whose length is set per block.
    int replyLength;
};

// Every command the system sends, with its mnemonic and answer length.
namespace command_table {
std::optional<CommandInfo> find(std::uint8_t code);
// The mnemonic for error texts; "???" for a code outside the table.
std::string_view mnemonic(std::uint8_t code);
// The answer length for the exchange, or 0 when the code is unknown or a stream.
int replyLength(std::uint8_t code);
}  // namespace command_table

}  // namespace pl::engine
