/*
 * Holds one fixed list of the command codes with their mnemonics and reply lengths, and looks
 * entries up by code. Both mnemonic() and replyLength() go through find() and put a fallback in
 * place of an unknown code. The table is a compile-time constant, so lookups from several threads
 * need no lock.
 */
#include "engine/CommandTable.h"

#include <array>

#include "engine/Telegram.h"

namespace pl::engine {
namespace {

// The lengths themselves belong to Telegram.h, so a change of the telegram format has to be made
// there and not in the rows.
constexpr int kAck = kAcknowledgeLength;
constexpr int kByte = kOneByteReadLength;

// Entries are matched by code alone, so their order is free, but a second entry with the same code
// would never be found. Mnemonics do repeat, TAS for 40 and 254 and SAS for 36 and 255, so they
// can't serve as a key. The length has to cover what the reader of the reply uses: DIR has 12
// bytes, and DeviceInfoAction::store reads up to index 10.
constexpr std::array kCommands = {
    // Parameter pairs: set code one below read code, except the read-only AZR.
    CommandInfo{1, "KPS", kAck},
    CommandInfo{2, "KPR", kByte},
    CommandInfo{3, "TIS", kAck},
    CommandInfo{4, "TIR", kByte},
    CommandInfo{5, "TDS", kAck},
    CommandInfo{6, "TDR", kByte},
    CommandInfo{7, "DBS", kAck},
    CommandInfo{8, "DBR", kByte},
    CommandInfo{9, "TRS", kAck},
    CommandInfo{10, "TRR", kByte},
    CommandInfo{11, "PSS", kAck},
    CommandInfo{12, "PSR", kByte},
    CommandInfo{13, "OFS", kAck},
    CommandInfo{14, "OFR", kByte},
    CommandInfo{15, "SPS", kAck},
    CommandInfo{16, "SPR", kByte},
    CommandInfo{17, "SRS", kAck},
    CommandInfo{18, "SRR", kByte},
    CommandInfo{19, "FRS", kAck},
    CommandInfo{20, "FRR", kByte},
    CommandInfo{23, "SOS", kAck},
    CommandInfo{24, "SOR", kByte},
    CommandInfo{25, "PMS", kAck},
    CommandInfo{26, "PMR", kByte},
    CommandInfo{48, "SLS", kAck},
    CommandInfo{49, "SLR", kByte},
    CommandInfo{50, "FOS", kAck},
    CommandInfo{51, "FOR", kByte},
    CommandInfo{52, "FGS", kAck},
    CommandInfo{53, "FGR", kByte},
    CommandInfo{54, "ILS", kAck},
    CommandInfo{55, "ILR", kByte},
    CommandInfo{56, "PFS", kAck},
    CommandInfo{57, "PFR", kByte},
    CommandInfo{58, "CYS", kAck},
    CommandInfo{59, "CYR", kByte},
    CommandInfo{60, "LSS", kAck},
    CommandInfo{61, "LSR", kByte},
    CommandInfo{62, "SHS", kAck},
    CommandInfo{63, "SHR", kByte},
    CommandInfo{64, "SDS", kAck},
    CommandInfo{65, "SDR", kByte},
    CommandInfo{66, "RFS", kAck},
    CommandInfo{67, "RFR", kByte},
    CommandInfo{68, "TLS", kAck},
    CommandInfo{69, "TLR", kByte},
    CommandInfo{70, "ALS", kAck},
    CommandInfo{71, "ALR", kByte},
    CommandInfo{72, "ASS", kAck},
    CommandInfo{73, "ASR", kByte},
    CommandInfo{74, "IPS", kAck},
    CommandInfo{75, "IPR", kByte},
    CommandInfo{85, "AZR", kByte},
    CommandInfo{96, "CAS", kAck},
    CommandInfo{97, "CAR", kByte},
    CommandInfo{98, "CBS", kAck},
    CommandInfo{99, "CBR", kByte},
    CommandInfo{100, "CCS", kAck},
    CommandInfo{101, "CCR", kByte},
    CommandInfo{102, "CDS", kAck},
    CommandInfo{103, "CDR", kByte},
    CommandInfo{104, "CES", kAck},
    CommandInfo{105, "CER", kByte},
    CommandInfo{106, "CFS", kAck},
    CommandInfo{107, "CFR", kByte},
    // Acquisition, diagnosis and calibration.
    CommandInfo{29, "SBS", kAck},
    CommandInfo{30, "SBR", kByte},
    CommandInfo{31, "SES", kAck},
    CommandInfo{32, "SER", kByte},
    CommandInfo{33, "ATS", kAck},
    CommandInfo{34, "ATR", kByte},
    CommandInfo{35, "VER", kByte},
    CommandInfo{36, "SAS", kAck},
    CommandInfo{37, "STS", kAck},
    CommandInfo{38, "RTS", kAck},
    CommandInfo{39, "PRS", kAck},
    CommandInfo{40, "TAS", kAck},
    CommandInfo{41, "PAS", kAck},
    CommandInfo{42, "ACS", kAck},
    CommandInfo{43, "ACR", kByte},
    CommandInfo{82, "VTR", kByte},
    CommandInfo{83, "CTS", kAck},
    CommandInfo{84, "CTR", kByte},
    CommandInfo{86, "RSS", kAck},
    CommandInfo{87, "PLS", kAck},
    CommandInfo{88, "PLR", kByte},
    CommandInfo{89, "PHS", kAck},
    CommandInfo{90, "PHR", kByte},
    CommandInfo{91, "OLS", kAck},
    CommandInfo{92, "OLR", kByte},
    CommandInfo{93, "OHS", kAck},
    CommandInfo{94, "OHR", kByte},
    CommandInfo{108, "STR", kByte},
    CommandInfo{110, "LER", kByte},
    CommandInfo{112, "DIR", 12},
    CommandInfo{113, "OCR", 10},
    CommandInfo{115, "ARS", kAck},
    CommandInfo{116, "WAS", kAck},
    CommandInfo{117, "WAR", 12},
    CommandInfo{254, "TAS", 0},
    CommandInfo{255, "SAS", 0},
};

}  // namespace

// Scans from the front and hands back a copy of the entry, or nullopt when no row has the code,
// such as 21.
std::optional<CommandInfo> command_table::find(std::uint8_t code)
{
    for (const CommandInfo& c : kCommands) {
        if (c.code == code) return c;
    }
    return std::nullopt;
}

// The view stays valid after the local copy is gone because it points at a string literal, not
// into the entry.
std::string_view command_table::mnemonic(std::uint8_t code)
{
    const auto c = find(code);
    return c ? c->mnemonic : std::string_view{"???"};
}

// A result of 0 means either an unknown code or a sample stream (254, 255); a caller that must
// tell them apart has to use find().
int command_table::replyLength(std::uint8_t code)
{
    const auto c = find(code);
    return c ? c->replyLength : 0;
}

}  // namespace pl::engine
