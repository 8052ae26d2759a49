#pragma once
#include <string>

namespace pl::emulator {

// The line settings a client has put on the slave side. Only the rate matters: a
// pseudo-terminal always keeps 8 data bits without parity, whatever the client asks.
struct LineSettings {
    int baud = 0;  // 0 when the speed is not a standard rate
};

// The master side of a pseudo-terminal, plus one slave descriptor held open by the
// emulator itself: with it the terminal survives clients that open and close the
// slave path again and again, and its settings persist between them.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the terminal; on failure returns false and describes why in error.
    bool open(std::string& error);
    // Closes both sides: the device vanishes, a client's descriptor sees a hang-up.
    void close();
    bool isOpen() const { return master_ >= 0; }

    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    // Reads the client's settings. On Linux the master reports the slave's termios.
    LineSettings lineSettings() const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace pl::emulator
