#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace pl::blocks {
struct DeviceInfo;
}
namespace pl::engine {
struct Device;
}

namespace pl::session {

// A failed exchange with the valve, in the words both front ends use: what happened and on
// which port ("no answer to STR on /dev/ttyUSB0"), and for the desktop what to do about it.
struct LinkFailure {
    int code = 0;          // the engine's failure notification (3, 4, 6, 7 or 8)
    std::string port;      // the device as the user named it
    std::string telegram;  // mnemonic of the telegram where the last attempt stopped
    std::string refusal;   // what the valve said when it refused to work with this program
    int firmware = 0;      // the firmware version the refusing valve reports
    // The device is no longer there (an adapter pulled, a line that hung up): that, not the
    // telegram, is why the exchange failed.
    bool deviceGone = false;

    // Reads the telegram from the engine's state and a refusing valve's firmware from `info`.
    // `devicePath` is the path to look at for a vanished device; empty (the simulator) looks
    // at none.
    static LinkFailure of(const engine::Device& device, const blocks::DeviceInfo& info, int code,
                          std::string port, const std::string& devicePath, std::string refusal = {});

    // The sentence, starting in lower case as it follows a command's name; empty for a code
    // that is no failure.
    std::string describe(const std::function<std::string(unsigned)>& text) const;
    // What to check before trying again; empty when there is no advice.
    std::string advice(const std::function<std::string(unsigned)>& text) const;
};

}  // namespace pl::session
