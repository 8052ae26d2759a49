/*
 * Checks the dialog that shows the valve's identity, operating time and calibration data from the
 * shared deviceInfo record, and that asks the engine to read it. The record's valid flag decides
 * between formatted values and the placeholder " -- ". Without an engine, the tests put a record
 * in place and build or refresh the dialog, or they clear the request word and deliver a
 * notification. With the engine and its simulator, the same read is followed from the menu command
 * to the filled fields and through a saved and reopened project.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <map>

#include "DiagnosisTestSupport.h"
#include "UiTestContext.h"
#include "diagnosis/ValveInfoDialog.h"
#include "engine/EngineListener.h"

namespace pl::ui {
namespace {

using Shown = std::map<std::string, QString>;

// Collects the texts by object name. A field that is absent appears as "<missing>", so comparing
// whole maps also catches a renamed or removed widget.
Shown shownFields(ValveInfoDialog& d)
{
    Shown out;
    for (const char* name :
         {"firmware", "partNumber", "serialNumber", "productionWeek", "productionYear", "operatingDays",
          "operatingHours", "operatingMinutes", "calibrationYear", "calibrationMonth", "calibrationDay",
          "calibrationStatus", "calibrationCounter", "calibrationTemperature", "valveTemperature"}) {
        auto* edit = d.findChild<QLineEdit*>(name);
        out[name] = edit != nullptr ? edit->text() : QStringLiteral("<missing>");
    }
    return out;
}

// A complete, valid record in which only the values with several display cases vary. Dates hold
// their decimal digits as hex digits: week 0x07 shows as 07 and day 0x17 as 17.
blocks::DeviceInfo sample(std::int32_t variant, std::int32_t minutes, std::int32_t year)
{
    blocks::DeviceInfo d;
    d.FirmwareVersion = 7;
    d.PartNumberDigit1 = 4;
    d.PartNumberDigit2 = 1;
    d.PartNumberDigit3 = 2;
    d.PartNumberDigit4 = 3;
    d.PartNumberDigit5 = 4;
    d.PartNumberDigit6 = 5;
    d.PartNumberVariant = variant;
    d.SerialNumber = 12345;
    d.ProductionYear = year;
    d.ProductionWeek = 0x07;
    d.OperatingMinutes = minutes;
    d.CalibrationCounter = 3;
    d.CalibrationYear = 0x24;
    d.CalibrationMonth = 0x05;
    d.CalibrationDay = 0x17;
    d.CalibrationStatus = 1;
    d.CalibrationTemperature = 23;
    d.ValveTemperature = -40;
    // Without this flag the dialog would show the placeholder in place of the values above.
    d.DeviceInfoValid = 1;
    return d;
}

class ValveInfoDialogTest : public ::testing::Test {
protected:
    Workspace& ws() { return *ctx.workspace; }
    engine::Device& dev() { return *ctx.device; }
    QPushButton* read(ValveInfoDialog& d) { return d.findChild<QPushButton*>("readValveInfo"); }

    test::UiTestContext ctx;
    NotificationRouter router{ctx.context, nullptr};
};

TEST_F(ValveInfoDialogTest, ShowsTheRecordInTheDialogsFormats)
{
    const struct {
        std::int32_t variant;
        std::int32_t minutes;
        std::int32_t year;
        const char* part;
        const char* days;
        const char* hours;
        const char* rest;
        const char* yearShown;
    } cases[] = {
        {0xA000, 1500, 0x15, "64 12345A", "01", "01", "00", "15"},
        {0xA12F, 98765, 0x99, "64 12345A---12F", "68", "14", "05", "99"},
        {0x0000, 0, 0x00, "64 123450", "00", "00", "00", "00"},
    };
    // The part number is a fixed 6, digit 1, a space, digits 2 to 6 and the first hex digit of the
    // variant. The other three follow after "---" unless they are zero: 0xA12F gives "64
    // 12345A---12F" and 0xA000 just "64 12345A". 98765 minutes are 68 days of 1440 (97920), and
    // the remaining 845 are 14 hours and 5 minutes.
    for (const auto& c : cases) {
        ws().deviceInfo = sample(c.variant, c.minutes, c.year);
        // Each row needs a new dialog, because it is the construction that shows the record here.
        ValveInfoDialog dialog(ctx.context);
        const Shown s = shownFields(dialog);
        SCOPED_TRACE(c.part);
        EXPECT_EQ(s.at("partNumber"), c.part);
        EXPECT_EQ(s.at("operatingDays"), c.days);
        EXPECT_EQ(s.at("operatingHours"), c.hours);
        EXPECT_EQ(s.at("operatingMinutes"), c.rest);
        EXPECT_EQ(s.at("productionYear"), c.yearShown);
    }
    // deviceInfo still holds the last row, with variant, minutes and year at zero. Zeros in a
    // valid record show as "00", not as the placeholder.
    const Shown s = shownFields(*std::make_unique<ValveInfoDialog>(ctx.context));
    const Shown expected = {
        {"firmware", "07"},          {"partNumber", "64 123450"},      {"serialNumber", "12345"},
        {"productionWeek", "07"},    {"productionYear", "00"},         {"operatingDays", "00"},
        {"operatingHours", "00"},    {"operatingMinutes", "00"},       {"calibrationYear", "24"},
        {"calibrationMonth", "05"},  {"calibrationDay", "17"},         {"calibrationStatus", "1"},
        {"calibrationCounter", "3"}, {"calibrationTemperature", "23"}, {"valveTemperature", "-40"}};
    EXPECT_EQ(s, expected);
}

TEST_F(ValveInfoDialogTest, InvalidRecordShowsThePlaceholderEverywhereAndAFailedReadClearsTheFields)
{
    ws().deviceInfo = sample(0xA000, 1500, 0x15);
    ValveInfoDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::ValveInfo, &dialog);
    // Proves that the fields were filled, so the placeholders below are the result of clearing and
    // not of a dialog that had nothing to show.
    ASSERT_EQ(shownFields(dialog).at("partNumber"), "64 12345A");

    // The engine zero-fills the record when a read starts; the read then fails.
    ws().deviceInfo = blocks::DeviceInfo{};
    test::deliver(router, engine::NotifyNoAnswer);
    // The fields must not keep the old valve's data once a read has failed.
    for (const auto& [name, text] : shownFields(dialog)) EXPECT_EQ(text, " -- ") << name;
    router.setSlot(DialogSlotId::ValveInfo, nullptr);
}

TEST_F(ValveInfoDialogTest, ReadOnlyWhileTheEngineIsIdle)
{
    ValveInfoDialog dialog(ctx.context);
    router.setSlot(DialogSlotId::ValveInfo, &dialog);
    ASSERT_TRUE(read(dialog)->isEnabled());

    // Another request is pending: the press does nothing, the button goes grey.
    dev().control.request(engine::ReqReadParameters);
    read(dialog)->click();
    // An unchanged request word shows that the press was dropped and not queued behind the running
    // request.
    EXPECT_EQ(dev().control.requests(), engine::ReqReadParameters);
    EXPECT_FALSE(read(dialog)->isEnabled());

    // The 5 s tick brings it back once the engine is idle, without any notification.
    dev().control.cancel();
    auto* timer = dialog.findChild<QTimer*>("enablingTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_TRUE(timer->isActive());
    // Emitted by hand, so the test does not wait the five seconds.
    emit timer->timeout({});
    EXPECT_TRUE(read(dialog)->isEnabled());

    read(dialog)->click();
    EXPECT_EQ(dev().control.requests(), engine::ReqReadDeviceInfo);
    // The dialog's own request greys the button as well, which prevents a second press during the
    // read.
    EXPECT_FALSE(read(dialog)->isEnabled());

    // Completion: the fields show the new record and the button is usable again.
    ws().deviceInfo = sample(0xA12F, 1500, 0x15);
    // The request is withdrawn before the notification is delivered, so the dialog finds the
    // engine idle when it updates the button.
    dev().control.withdraw(engine::ReqReadDeviceInfo);
    test::deliver(router, engine::NotifyDeviceInfoRead);
    EXPECT_EQ(shownFields(dialog).at("partNumber"), "64 12345A---12F");
    EXPECT_TRUE(read(dialog)->isEnabled());
    router.setSlot(DialogSlotId::ValveInfo, nullptr);
}

TEST_F(ValveInfoDialogTest, OpeningReadsTheValveOnlyWhenIdleAndNothingIsKnown)
{
    struct Case {
        const char* what;
        bool known;
        std::uint32_t pending;
        std::uint32_t after;
    };
    const Case cases[] = {
        {"nothing known, idle", false, 0, engine::ReqReadDeviceInfo},
        {"a record from the project", true, 0, 0},
        {"the link is busy", false, engine::ReqReadParameters, engine::ReqReadParameters},
    };
    // Building the dialog must not ask, and showing it asks only in the first row. A known record
    // is left alone, and a busy link keeps its one request. Hiding and showing again must not
    // change the request word.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ws().deviceInfo = c.known ? sample(0xA000, 1500, 0x15) : blocks::DeviceInfo{};
        // Removes the request that the previous row left pending. Without this the next row would
        // not start from its own state.
        dev().control.cancel();
        if (c.pending != 0) dev().control.request(c.pending);
        ValveInfoDialog dialog(ctx.context);
        EXPECT_EQ(dev().control.requests(), c.pending) << "not before it is shown";
        dialog.show();
        EXPECT_EQ(dev().control.requests(), c.after);
        dialog.hide();
        dialog.show();
        EXPECT_EQ(dev().control.requests(), c.after) << "once only";
    }
    dev().control.cancel();
}

TEST_F(ValveInfoDialogTest, CopyPutsLabelAndValueLinesOnTheClipboard)
{
    ws().deviceInfo = sample(0xA000, 1500, 0x15);
    ValveInfoDialog dialog(ctx.context);
    // Emptied first, so the text found below must come from this click.
    QGuiApplication::clipboard()->clear();
    dialog.findChild<QPushButton*>("copyToClipboard")->click();
    const QString text = QGuiApplication::clipboard()->text();
    EXPECT_EQ(text, dialog.clipboardText());
    // The text ends with a line break, and skipping empty parts drops the empty piece after it. 16
    // lines are the title and the fifteen fields.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], "Valve Info");
    EXPECT_EQ(lines[1], "Controller Firmware: 07");
    EXPECT_EQ(lines[2], "Part Number: 64 12345A");
    EXPECT_EQ(lines[3], "Serial No.: 12345");
    EXPECT_EQ(lines[4], "Production Date / Week: 07");
    EXPECT_EQ(lines[5], "Production Date / Year: 15");
    EXPECT_EQ(lines[6], "Operation Counter / Days: 01");
    EXPECT_EQ(lines[7], "Operation Counter / Hours: 01");
    EXPECT_EQ(lines[8], "Operation Counter / Min: 00");
    EXPECT_TRUE(lines.contains("Temperature / °C / Valve: -40"));

    // Not read: the placeholder, without its padding.
    ws().deviceInfo = blocks::DeviceInfo{};
    // No notification announces the emptied record, so the dialog is told to look at it again.
    dialog.refresh();
    // The fields show " -- " with blanks around it, and the copied line carries just "--".
    EXPECT_TRUE(dialog.clipboardText().contains("Part Number: --\n"));
}

// The real engine under -TESTSIO behind the main frame: the menu command, the button, the
// simulator's answers and the notification that completes the read.
class ValveInfoWithEngine : public test::FrameFixture {};

TEST_F(ValveInfoWithEngine, MenuOpensTheDialogAndReadFillsIt)
{
    build(true);
    // Copied out of the callback, since the dialog is closed when the checks run. If the callback
    // stops early the map stays empty, and at() throws and fails the test.
    Shown shown;
    const bool opened = test::whileOpen<ValveInfoDialog>(*frame, CmdValveInfo, [&](ValveInfoDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Valve Info");
        EXPECT_EQ(frame->router().dialog(DialogSlotId::ValveInfo), &d);
        // Nothing read yet: the window reads the valve as it opens. The notification that
        // completes the read fills the fields and frees the button.
        ASSERT_TRUE(test::waitFor([&] { return shownFields(d).at("serialNumber") != " -- "; }, 5000));
        EXPECT_TRUE(dev().control.idle());
        EXPECT_TRUE(d.findChild<QPushButton*>("readValveInfo")->isEnabled());
        shown = shownFields(d);
        test::picture(d, "valve-info-testsio");
    });
    ASSERT_TRUE(opened);
    // Closing the dialog must empty its slot, or later notifications would go to a window that is
    // gone.
    EXPECT_EQ(frame->router().dialog(DialogSlotId::ValveInfo), nullptr);
    // The simulator's DIR answer 0, 1, ... 9: digits 0 0 0 1 0 2, variant 0x0304.
    EXPECT_EQ(shown.at("partNumber"), "60 001020---304");
    EXPECT_EQ(shown.at("productionYear"), "08");
    EXPECT_EQ(shown.at("productionWeek"), "09");
    EXPECT_EQ(shown.at("firmware"), "23");
    EXPECT_NE(shown.at("operatingDays"), " -- ");
}

TEST_F(ValveInfoWithEngine, ProjectSavedAfterAReadShowsTheSameInfoWithoutTheValve)
{
    build(true);
    // Requested straight from the engine, so the record is complete before a dialog opens. A
    // dialog that finds a valid record does not start a read of its own.
    dev().control.request(engine::ReqReadDeviceInfo);
    // The record is the engine's until it has left its last step: look at it only then.
    ASSERT_TRUE(test::waitFor(
        [&] { return dev().control.engineIdle() && ws().deviceInfo.DeviceInfoValid != 0; }, 5000));
    Shown before;
    test::whileOpen<ValveInfoDialog>(*frame, CmdValveInfo,
                                     [&](ValveInfoDialog& d) { before = shownFields(d); });
    chooser.nextPath = scratch.path() + "/info.RGL";
    ASSERT_TRUE(frame->command(CmdSaveProjectAs));
    // Wipes the record in memory, so the values seen after opening the project must come from the
    // saved file.
    ws().deviceInfo = blocks::DeviceInfo{};
    chooser.nextPath = scratch.path() + "/info.RGL";
    ASSERT_TRUE(frame->command(CmdOpenProject));
    Shown after;
    // The fields are taken without waiting for a read, so they show what the project brought
    // along.
    test::whileOpen<ValveInfoDialog>(*frame, CmdValveInfo,
                                     [&](ValveInfoDialog& d) { after = shownFields(d); });
    EXPECT_EQ(after, before);
    // Two sets of placeholders would also be equal. This makes sure that real values were
    // compared.
    EXPECT_NE(after.at("partNumber"), " -- ");
}

}  // namespace
}  // namespace pl::ui
