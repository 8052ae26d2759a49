/*
 * Builds one text line for each catalog field from what the code under test really does, then
 * compares the lines in order with a literal list. Three sources feed a line: wireOf() probes the
 * codec, writtenProfile() writes a profile to a temporary directory and parses it back, and the
 * displayed-parameter table is searched for the field. The codec is matched by member pointer and
 * the profile by field name, so renaming a profile key breaks the join and shows up as a dash. A
 * dash means that the source has no entry for the field.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "blocks/ParameterField.h"
#include "engine/ParameterCodec.h"
#include "files/ParameterProfile.h"
#include "values/ParameterDisplay.h"

namespace pl::engine {
namespace {

namespace fs = std::filesystem;
using blocks::ParameterField;
using blocks::ParameterSet;

// Where a field travels: its own telegram ("PF 57/56", position in the sequence) or its bits in
// a configuration byte, found by what pack() does with the field changed.
std::string wireOf(const ParameterField& f)
{
    // Telegram rows are searched before the configuration bytes. FORWARD_OFFSET, for example,
    // gives "#4 FO 51/50": row 4, read code 51, set code 50. Putting the index in the text makes a
    // reordered row show up as well as a changed code.
    const auto rows = parameter_codec::rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ParameterRow& r = rows[i];
        // The null checks matter because two null member pointers compare equal: without them a
        // float field would match the first row that has no intField.
        if ((f.intField != nullptr && r.intField == f.intField) ||
            (f.floatField != nullptr && r.floatField == f.floatField)) {
            return "#" + std::to_string(i) + " " + std::string(r.stem) + " " + std::to_string(r.readCode) +
                   "/" + std::to_string(r.setCode);
        }
    }
    // The probe below writes through the int pointer, so a field that has none and matched no row
    // ends here; SLAVE_GAIN is listed with this dash.
    if (f.intField == nullptr) return "-";
    // Indexed by the numeric value of ConfigByte through the cast below, so the order must stay
    // that of the enum.
    const char* names[] = {"CC", "CA", "CB", "CD", "CF", "AL", "CE"};
    for (int b = 0; b < 7; ++b) {
        const auto which = static_cast<ConfigByte>(b);
        ParameterSet zero{};
        ParameterSet one{};
        one.*f.intField = 1;
        // XOR of the two packed bytes leaves the bits that depend on the field, whichever way
        // round they are coded. PARAMETER_SETTING packs as 0x40 for 0 and as 0 for 1, and still
        // yields 40. Since only 0 and 1 are tried, a wider field shows just its lowest bit:
        // COIL_ON_TIME gives AL 40 although it fills bits 6 and 7.
        const int changed = parameter_codec::pack(which, zero) ^ parameter_codec::pack(which, one);
        if (changed != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%s %02X", names[b], changed);
            return text;
        }
    }
    return "-";
}

struct ProfileLine {
    std::string section;
    // Zero-based position among the VALUE_ lines, counted through the whole file and not restarted
    // at a section.
    int line = -1;
    std::string value;
};

// The profile written from the built-in defaults, by key.
std::map<std::string, ProfileLine> writtenProfile()
{
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("pl-catalog-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    blocks::ShowFlags flags;
    for (auto& f : flags.Flags) f = 1;
    // A failed write is recorded but does not stop the test; fields whose keys cannot be read back
    // then appear with a dash for the profile.
    EXPECT_TRUE(files::parameter_profile::write(dir.string(), flags, blocks::builtInDefaults()));
    std::ifstream in(dir / files::parameter_profile::kFileName, std::ios::binary);
    std::map<std::string, ProfileLine> out;
    std::string section;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        // getline() removes only the line feed, and the stream is binary, so a carriage return
        // would otherwise end up in the section name or the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[")) {
            // Drops the first and last character, the brackets, which is why the carriage return
            // has to be gone by now.
            section = line.substr(1, line.size() - 2);
        } else if (line.starts_with("VALUE_")) {
            const auto eq = line.find('=');
            // The prefix VALUE_ is six characters long. In "VALUE_DEAD_BAND=0.1" the equals sign
            // is at 15, so the key is the nine characters from 6 and the value starts at 16. The
            // value stays text, so the number of decimals is checked too.
            out[line.substr(6, eq - 6)] = {section, n++, line.substr(eq + 1)};
        }
    }
    fs::remove_all(dir);
    return out;
}

// One line per field of the record: offset, wire, profile section / flag index / writing
// position / default as written, and the tab that shows it. Pins the derived tables against
// the valve's codes and the profile's keys, so a change to the catalog that moves any of them
// shows here by name.
TEST(ParameterCatalog, EveryFieldKeepsItsLayoutWireProfileAndPage)
{
    const auto profile = writtenProfile();
    std::vector<std::string> actual;
    for (const ParameterField& f : blocks::parameterFields()) {
        std::ostringstream s;
        char offset[8];
        std::snprintf(offset, sizeof offset, "%03zX", f.offset);
        s << f.name << " " << offset << " | " << wireOf(f) << " | ";
        // Joined by name: the key after VALUE_ has to be spelled exactly like the catalog name.
        const auto p = profile.find(f.name);
        if (p == profile.end()) {
            s << "-";
        } else {
            // Flag index and writing position are separate orders: PROPORTIONAL_GAIN has flag 2
            // but is written first, as w0.
            s << p->second.section << " " << files::parameter_profile::flagIndex(f.name) << " w"
              << p->second.line << " =" << p->second.value;
        }
        const values::DisplayedParameter* d = values::findDisplayed(f);
        s << " | ";
        if (d == nullptr) {
            s << "-";
        } else {
            // The index comes from pointer subtraction, which is defined only because
            // findDisplayed() hands back an element of the displayedParameters() array.
            s << d->pageTitle << " #" << (d - values::displayedParameters().data());
        }
        actual.push_back(s.str());
    }
    // Reading one entry: PWM_FREQUENCY lies at offset 0x24, travels as row 7 with read code 57 and
    // set code 56, has flag 7, is the eighth value written (w7) with default 20, and is element 8
    // of the displayed table under title 195. The list follows catalog order, so a field inserted
    // in the middle shifts the entries after it.
    const std::vector<std::string> expected = {
        "PARAMETER_SETTING 004 | CA 40 | - | 191 #0",
        "FORWARD_OFFSET 008 | #4 FO 51/50 | CONTROL_PARAMETER 0 w1 =0 | 195 #1",
        "FORWARD_GAIN 00C | #5 FG 53/52 | CONTROL_PARAMETER 1 w3 =1.00 | 195 #2",
        "PROPORTIONAL_GAIN 010 | #0 KP 2/1 | CONTROL_PARAMETER 2 w0 =1.0 | 195 #3",
        "INTEGRATION_TIME 014 | #1 TI 4/3 | CONTROL_PARAMETER 3 w2 =0.10 | 195 #4",
        "INTEGRATION_LIMIT 018 | #6 IL 55/54 | CONTROL_PARAMETER 4 w5 =0 | 195 #5",
        "DEAD_BAND 01C | #3 DB 8/7 | CONTROL_PARAMETER 5 w6 =0.1 | 195 #6",
        "DERIVATION_TIME 020 | #2 TD 6/5 | CONTROL_PARAMETER 6 w4 =0 | 195 #7",
        "PWM_FREQUENCY 024 | #7 PF 57/56 | CONTROL_PARAMETER 7 w7 =20 | 195 #8",
        "CONTROL_CYCLE_TIME 028 | #8 CY 59/58 | CONTROL_PARAMETER 8 w8 =1 | 195 #9",
        "CONTROLLER_STRUCTURE 02C | CC 01 | CONTROL_PARAMETER 9 w9 =0 | 195 #10",
        "SETPOINT_SIGNAL 030 | #10 SR 18/17 | SETPOINT_PARAMETER 11 w11 =0 | 214 #12",
        "SETPOINT_DIRECTION 034 | CA 10 | SETPOINT_PARAMETER 12 w12 =0 | 214 #13",
        "SHUT_OFF 038 | #12 SO 24/23 | SETPOINT_PARAMETER 13 w13 =0 | 214 #14",
        "SHUT_OFF_LEVEL 03C | #13 SL 49/48 | SETPOINT_PARAMETER 14 w14 =0.0 | 214 #15",
        "SETPOINT_ADJUSTMENT 040 | CA 80 | SETPOINT_PARAMETER 15 w15 =0 | 214 #16",
        "SETPOINT_OFFSET 044 | #14 OF 14/13 | SETPOINT_PARAMETER 16 w16 =-50 | 214 #17",
        "SETPOINT_SPAN 048 | #15 SP 16/15 | SETPOINT_PARAMETER 17 w17 =50 | 214 #18",
        "SETPOINT_SELECTION 04C | CA 08 | SETPOINT_PARAMETER 18 w18 =0 | 214 #19",
        "RAMP_FUNCTION 050 | CB 04 | SETPOINT_PARAMETER 19 w19 =0 | 214 #20",
        "RAMP_RISE_TIME 054 | #17 TR 10/9 | SETPOINT_PARAMETER 20 w20 =0.0 | 214 #21",
        "RAMP_FALL_TIME 058 | #18 RF 67/66 | SETPOINT_PARAMETER 21 w21 =0.0 | 214 #22",
        "ANALOG_OUT_SELECT 05C | CD 01 | ANALOG_IN_OUT_PARAMETER 22 w22 =0 | 242 #23",
        "FEEDBACK_SELECT 060 | CA 02 | ANALOG_IN_OUT_PARAMETER 23 w23 =0 | 242 #24",
        "AUTO_ZERO_FEEDBACK 064 | CC 20 | ANALOG_IN_OUT_PARAMETER 24 w24 =1 | 242 #25",
        "AUTO_ZERO_VALUE 068 | #20 AZ 85/0 | - | -",
        "ANALOG_IN_2_SIGNAL 06C | #21 FR 20/19 | ANALOG_IN_OUT_PARAMETER 25 w25 =0 | 242 #26",
        "ANALOG_IN_2_DIRECTION 070 | CA 04 | ANALOG_IN_OUT_PARAMETER 26 w26 =0 | 242 #27",
        "AUTOSAFE 074 | CA 20 | AUTOSAFE_PARAMETER 27 w27 =0 | 252 #28",
        "OVERTEMPERATURE 078 | CA 01 | AUTOSAFE_PARAMETER 28 w28 =0 | 252 #29",
        "OVERTEMPERATURE_LIMIT 07C | #22 TL 69/68 | AUTOSAFE_PARAMETER 29 w29 =50 | 252 #30",
        "AUTOSAFE_SOURCE 080 | CF 01 | AUTOSAFE_PARAMETER 35 w35 =0 | 252 #31",
        "CURRENT_LIMIT_LEVEL 084 | #24 AS 73/72 | AUTOSAFE_PARAMETER 36 w36 =100 | 252 #32",
        "OPTION_INPUT_PRESSURE_SENSOR 088 | CD 40 | AUTOSAFE_PARAMETER 33 w33 =0 | 252 #33",
        "INPUT_PRESSURE_LIMIT 08C | #25 IP 75/74 | AUTOSAFE_PARAMETER 34 w34 =0 | 252 #34",
        "DELAY_TIME 090 | AL 01 | AUTOSAFE_PARAMETER 30 w30 =5 | 252 #35",
        "COIL_ON_TIME 094 | AL 40 | AUTOSAFE_PARAMETER 31 w31 =0.5 | 252 #36",
        "COIL_OFF_TIME 098 | AL 08 | AUTOSAFE_PARAMETER 32 w32 =2 | 252 #37",
        "SELECT_FUNCTION 09C | CB 20 | DIGITAL_INPUT_PARAMETER 37 w37 =0 | 265 #38",
        "SELECT_POLARITY 0A0 | CB 10 | DIGITAL_INPUT_PARAMETER 38 w38 =0 | 265 #39",
        "DISPLAY_SELECT 0A4 | CF 20 | DISPLAY_KEYS_PARAMETER 39 w39 =0 | 279 #40",
        "KEY_LOCK 0A8 | CF 02 | DISPLAY_KEYS_PARAMETER 40 w40 =0 | 279 #41",
        "KEY_FUNCTION 0AC | CE 40 | DISPLAY_KEYS_PARAMETER 41 w41 =0 | 279 #42",
        "LED_YELLOW 0B0 | CE 04 | DISPLAY_KEYS_PARAMETER 43 w43 =0 | 279 #44",
        "LED_GREEN 0B4 | CE 01 | DISPLAY_KEYS_PARAMETER 42 w42 =0 | 279 #43",
        "LED_RED 0B8 | CE 10 | DISPLAY_KEYS_PARAMETER 44 w44 =0 | 279 #45",
        "PRESSURE_SWITCH_OUTPUT_SOURCE 0BC | CB 01 | PRESSURE_SWITCH_PARAMETER 45 w45 =0 | 336 #46",
        "OUTPUT_DELAY 0C0 | #28 SD 65/64 | PRESSURE_SWITCH_PARAMETER 46 w46 =0.0 | 336 #47",
        "OUTPUT_MODE 0C4 | #29 PM 26/25 | PRESSURE_SWITCH_PARAMETER 47 w47 =0 | 336 #48",
        "WINDOW_SIZE 0C8 | #30 PS 12/11 | PRESSURE_SWITCH_PARAMETER 48 w48 =3.0 | 336 #49",
        "LIMIT_SIZE 0CC | #31 LS 61/60 | PRESSURE_SWITCH_PARAMETER 49 w49 =0.0 | 336 #50",
        "LIMIT_HYSTERESIS 0D0 | #32 SH 63/62 | PRESSURE_SWITCH_PARAMETER 50 w50 =0.0 | 336 #51",
        "ERROR_SELECT 0D4 | CD 08 | ERROR_PARAMETER 51 w51 =0 | 6 #52",
        "SETPOINT_RANGE_DETECTION 0D8 | CC 08 | ERROR_PARAMETER 52 w52 =0 | 6 #53",
        "I_VALUE 0DC | CF 04 | CONTROL_PARAMETER 10 w10 =0 | 195 #11",
        "SLAVE_GAIN 0E4 | - | - | -",
    };
    // A wrong count does not end the test; the loop stops at the shorter list, so the first
    // differing line is still reported by name.
    EXPECT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        EXPECT_EQ(actual[i], expected[i]);
}

}  // namespace
}  // namespace pl::engine
