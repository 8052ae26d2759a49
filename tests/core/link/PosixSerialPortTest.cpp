/*
 * Runs the termios serial port against a pseudo-terminal instead of a real adapter. Each test
 * opens a PtyPeer's slave path through PosixSerialPortFactory and plays the far end on the master.
 * The settings are read back through the master, bytes are passed both ways, failed opens are
 * compared by stage and errno, and a closed master stands in for a lost device. The PtyPeer is
 * declared ahead of the port, so the port is destroyed first.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <vector>

#include "PtyPeer.h"
#include "TraceFixture.h"
#include "link/PosixSerialPortFactory.h"

namespace pl::link {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PtyPeer;

TEST(PosixSerialPort, OpensRaw8N1WithoutFlowControlAtTheRate)
{
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPortFactory factory;
    OpenFailure failure;
    auto port = factory.open(pty.path(), 57600, failure);
    ASSERT_TRUE(port) << failure.errorText;
    EXPECT_EQ(failure.stage, OpenStage::None);

    termios t{};
    ASSERT_EQ(::tcgetattr(pty.master(), &t), 0);  // master and slave share the settings
    EXPECT_EQ(::cfgetospeed(&t), B57600);
    EXPECT_EQ(::cfgetispeed(&t), B57600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    // VMIN and VTIME both 0, with ICANON off, make a terminal read return at once with what has
    // arrived, or 0 bytes. The next test depends on that.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(PosixSerialPort, ReadsNeverWaitAndBytesPassBothWays)
{
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPortFactory factory;
    OpenFailure failure;
    auto port = factory.open(pty.path(), 19200, failure);
    ASSERT_TRUE(port);

    std::uint8_t buf[64];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->read(buf, sizeof buf), 0);
    EXPECT_EQ(port->bytesWaiting(), 0);
    EXPECT_EQ(port->waitReadable(0), SerialPort::Wait::Timeout);
    // A blocking read would wait for a byte that never comes (or a terminal read timeout of
    // a second or more); a busy machine takes well under that to return.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    // Bytes that a cooked terminal would alter (CR, XON/XOFF, DEL, ^C) arrive unchanged.
    const Bytes sent = {2, 0x0D, 0x11, 0x13, 0x7F, 0x03, 0x0A, 0xFF};
    pty.send(sent);
    EXPECT_EQ(port->waitReadable(1000), SerialPort::Wait::Readable);
    // The first wait ends as soon as one byte is there, so this gives the rest of the eight up to
    // 100 more waits of 10 ms and stops early once they are in.
    for (int i = 0; i < 100 && port->bytesWaiting() < static_cast<long>(sent.size()); ++i)
        port->waitReadable(10);
    EXPECT_EQ(port->bytesWaiting(), static_cast<long>(sent.size()));
    EXPECT_EQ(port->read(buf, sizeof buf), static_cast<long>(sent.size()));
    EXPECT_EQ(Bytes(buf, buf + sent.size()), sent);

    // With output processing on, 0x0A could go out as CR LF, and the first five bytes received
    // would be 2, 1, 0x0D, 0x0A, 0x0B.
    const Bytes out = {2, 1, 0x0A, 0x0B, 0x13};
    EXPECT_EQ(port->write(out.data(), out.size()), static_cast<long>(out.size()));
    EXPECT_EQ(pty.receive(out.size()), out);

    pty.send({1, 2, 3});
    // Wait until bytes have arrived before flushing; on a queue that is still empty the flush
    // would prove nothing.
    port->waitReadable(1000);
    port->flushInput();
    EXPECT_EQ(port->bytesWaiting(), 0);
}

TEST(PosixSerialPort, OpenFailuresNameTheirStage)
{
    PtyPeer pty, spare;
    ASSERT_TRUE(pty.ok() && spare.ok());
    testing::TempDir dir;
    const std::string plainFile = dir.path() + "/not-a-tty";
    std::ofstream(plainFile) << "x";

    PosixSerialPortFactory factory;
    OpenFailure held;
    // Must stay open through the whole table: the "port held by another" case fails only because
    // this port still has the device.
    auto first = factory.open(pty.path(), 19200, held);
    ASSERT_TRUE(first);

    struct Case {
        const char* name;
        std::string device;
        int rate;
        OpenStage stage;
        int error;
    };
    // The two rate cases use the spare terminal because the first one is held and would fail at
    // the Open stage before its rate mattered. 4800 is a rate termios knows, yet the factory
    // refuses it with EINVAL just like 0.
    const std::vector<Case> cases = {
        {"missing device", "/dev/does-not-exist-pl", 19200, OpenStage::Open, ENOENT},
        {"port held by another", pty.path(), 19200, OpenStage::Open, EWOULDBLOCK},
        {"not a terminal", plainFile, 19200, OpenStage::Settings, ENOTTY},
        {"rate 0", spare.path(), 0, OpenStage::Settings, EINVAL},
        {"rate 4800", spare.path(), 4800, OpenStage::Settings, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFailure failure;
        EXPECT_FALSE(factory.open(c.device, c.rate, failure));
        EXPECT_EQ(failure.stage, c.stage);
        EXPECT_EQ(failure.errorCode, c.error);
        EXPECT_FALSE(failure.errorText.empty());
    }
    first.reset();  // released: the next open works
    OpenFailure failure;
    EXPECT_TRUE(factory.open(pty.path(), 9600, failure));
}

TEST(PosixSerialPort, VanishedDeviceFailsEveryCallWithoutWaiting)
{
    PtyPeer pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPortFactory factory;
    OpenFailure failure;
    auto port = factory.open(pty.path(), 57600, failure);
    ASSERT_TRUE(port);
    pty.closeMaster();  // the other end is gone, as with an unplugged adapter

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->waitReadable(1000), SerialPort::Wait::Failed);
    std::uint8_t buf[8] = {2, 1, 0, 1};
    // A lost device has to give -1 here, not the 0 that means "nothing there yet" on a live port;
    // otherwise a caller would go on polling.
    EXPECT_EQ(port->read(buf, sizeof buf), -1);
    EXPECT_EQ(port->write(buf, 4), -1);
    EXPECT_EQ(port->waitReadable(1000), SerialPort::Wait::Failed);
    // Failed at once: not one of the two waits was waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace pl::link
