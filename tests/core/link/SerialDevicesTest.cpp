/*
 * Builds a directory of symbolic links to pseudo-terminals and checks how it is merged into a
 * device list. A known device gains its link as stable name, a link to an unlisted node adds a
 * device, and a link to nothing is ignored. Lookups by link, node and alias then run on the merged
 * list.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "PtyPeer.h"
#include "TraceFixture.h"
#include "link/SerialDevices.h"

namespace pl::link {
namespace {

namespace fs = std::filesystem;
using testing::PtyPeer;

TEST(SerialDevices, StableNamesAreFoundAndDanglingOnesLeftOut)
{
    PtyPeer listed, unlisted;
    ASSERT_TRUE(listed.ok() && unlisted.ok());
    testing::TempDir dir;
    const std::string byId = dir.path() + "/by-id";
    fs::create_directory(byId);
    const std::string stable = byId + "/usb-Maker_Adapter_A1B2-if00-port0";
    fs::create_symlink(listed.path(), stable);
    fs::create_symlink(unlisted.path(), byId + "/usb-Other_Adapter_C3-if00-port0");
    fs::create_symlink("/dev/pl-gone", byId + "/usb-Unplugged_Adapter-if00-port0");

    SerialDevice known;
    known.name = listed.path();
    known.description = "Adapter";
    known.usbVendor = 0x0403;
    known.usbProduct = 0x6001;
    known.serialNumber = "A1B2";
    std::vector<SerialDevice> devices{known};
    serial_devices::addStableNames(devices, byId);

    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].stableName, stable);
    EXPECT_EQ(devices[0].slotName(), stable);
    // Vendor and product are printed as four hexadecimal digits with leading zeros, so 0x0403
    // gives 0403.
    EXPECT_EQ(devices[0].usbText(), "USB 0403:6001, serial A1B2");
    // A device only its link tells of is listed too, by its node.
    EXPECT_EQ(devices[1].name, fs::canonical(unlisted.path()).string());
    // The link's name contains "Other_Adapter_C3", but no USB data is derived from it.
    EXPECT_EQ(devices[1].usbText(), "");

    // The stable name, the node and any other link to it find the same device.
    const std::string alias = dir.path() + "/valve";
    fs::create_symlink(listed.path(), alias);
    for (const std::string& path : {stable, listed.path(), alias}) {
        // The result points into the vector itself, so it is valid only until the vector
        // reallocates.
        EXPECT_EQ(serial_devices::find(devices, path), &devices[0]) << path;
    }
    EXPECT_EQ(serial_devices::find(devices, "/dev/pl-gone"), nullptr);
    EXPECT_EQ(serial_devices::find(devices, ""), nullptr);
    EXPECT_TRUE(serial_devices::present(stable));
    EXPECT_FALSE(serial_devices::present(byId + "/usb-Unplugged_Adapter-if00-port0"));
}

TEST(SerialDevices, MissingDirectoryAddsNothing)
{
    std::vector<SerialDevice> devices(1);
    devices[0].name = "/dev/ttyS0";
    serial_devices::addStableNames(devices, "/dev/pl-no-such-directory");
    ASSERT_EQ(devices.size(), 1u);
    // Without a stable name, slotName falls back to the node's name.
    EXPECT_EQ(devices[0].slotName(), "/dev/ttyS0");
}

}  // namespace
}  // namespace pl::link
