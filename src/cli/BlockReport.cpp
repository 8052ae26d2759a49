/*
 * Fills a Report with the fields of five device and project records, one function per record.
 * Every function walks its record in a fixed order and hands each field over under its own name,
 * either as a plain number or as the raw number together with a readable text. Small helpers build
 * those texts for hexadecimal values, two-state flags, lamps and matrix rows. The functions only
 * read the records and keep nothing between calls, so the order of the calls decides just the
 * order of the output.
 */
#include "BlockReport.h"

#include "session/TransferReport.h"
#include "values/DeviceInfoFormat.h"
#include "values/ValueRules.h"

namespace pl::cli {

namespace {

using Text = blocks::ProjectInfo::Text;

// Passes the number twice, raw and as text, so the formatting never costs the exact value. The
// format has to take exactly one 32-bit integer: 255 with "0x%04X" becomes "0x00FF".
void addFormatted(Report& report, const char* key, std::int32_t value, const char* format)
{
    report.add(key, value, values::format(format, value));
}

// Two-state status fields: 0 unknown, else the meaning of 1 and 2.
void addState(Report& report, const char* key, std::int32_t value, const char* one, const char* two)
{
    // Whatever is neither 1 nor 2 reads as unknown, including negative and larger values. The
    // number stays in the text, so an unexpected code can still be told apart: with "no" and
    // "yes", 2 gives "2 (yes)" and 7 gives "7 (unknown)".
    const char* meaning = value == 1 ? one : value == 2 ? two : "unknown";
    report.add(key, value, std::to_string(value) + " (" + meaning + ")");
}

void addLed(Report& report, const char* key, std::int32_t value)
{
    static constexpr const char* kStates[] = {"dark", "lit", "dark", "blinking"};
    // The range is tested before the value is used as an index, since the table has just four
    // entries. Both 0 and 2 read as dark, and the number in front tells them apart; 5 gives "5
    // (unknown)".
    const char* meaning = value >= 0 && value <= 3 ? kStates[value] : "unknown";
    report.add(key, value, std::to_string(value) + " (" + meaning + ")");
}

// A row is stored with RowWords words, but only the first RowValues of them are printed. Words 10,
// 20 and 30 give "10 20 30", with no blank at either end.
std::string rowText(const std::int32_t (&row)[blocks::CalibrationData::RowWords])
{
    std::string text;
    for (std::size_t i = 0; i < blocks::CalibrationData::RowValues; ++i) {
        if (i != 0) text += ' ';
        text += std::to_string(row[i]);
    }
    return text;
}

}  // namespace

void block_report::projectInfo(Report& report, const blocks::ProjectInfo& info)
{
    report.addText("ProjectName", info.text(Text::ProjectName));
    report.addText("FileName", info.text(Text::FileName));
    report.addText("FilePath", info.text(Text::FilePath));
    report.addInt("ProjectVersion", info.ProjectVersion);
    report.addText("CompanyName", info.text(Text::CompanyName));
    report.addText("CompanyAddress", info.text(Text::CompanyAddress));
    report.addText("CompanyCity", info.text(Text::CompanyCity));
    report.addText("CompanyPhoneFax", info.text(Text::CompanyPhoneFax));
    report.addText("CompanyEmail", info.text(Text::CompanyEmail));
}

void block_report::operatingValues(Report& report, const blocks::OperatingValues& values)
{
    // The setpoint's text has one decimal, so 12.34 is shown as 12.3.
    report.addFloat("SerialSetpoint", values.SerialSetpoint, "%1.1f");
    report.addInt("SerialSetpointActive", values.SerialSetpointActive);
}

void block_report::calibrationData(Report& report, const blocks::CalibrationData& c)
{
    using blocks::CalibrationData;
    report.addInt("CalibrationMode", c.CalibrationMode);
    report.addInt("SelectedMatrix", c.SelectedMatrix);
    report.addInt("SelectedTemperatureRange", c.SelectedTemperatureRange);
    report.addInt("OutsideTemperatureEcho", c.OutsideTemperatureEcho);
    report.addInt("OutsideTemperatureTarget", c.OutsideTemperatureTarget);
    report.addInt("ValveTemperatureEcho", c.ValveTemperatureEcho);
    report.addInt("TemperatureEchoValid", c.TemperatureEchoValid);
    report.addInt("OffsetDacEcho", c.OffsetDacEcho);
    report.addInt("OffsetDacEchoValid", c.OffsetDacEchoValid);
    report.addInt("OffsetDacTarget", c.OffsetDacTarget);
    report.addInt("SpanDacEcho", c.SpanDacEcho);
    report.addInt("SpanDacEchoValid", c.SpanDacEchoValid);
    report.addInt("SpanDacTarget", c.SpanDacTarget);
    report.addInt("CalibrationStateValid", c.CalibrationStateValid);
    report.addInt("CalibrationState", c.CalibrationState);
    report.addInt("DisplayFactor", c.DisplayFactor);
    report.addInt("DisplayFactorValid", c.DisplayFactorValid);
    report.addInt("DecimalPoint", c.DecimalPoint);
    report.addInt("DecimalPointEcho", c.DecimalPointEcho);
    report.addInt("DecimalPointEchoValid", c.DecimalPointEchoValid);
    report.addFloat("FileFormatVersion", c.FileFormatVersion, "%1.2f");
    // This value comes from a method of the record, not from a field, and is turned into 1 or 0 to
    // match the other flags.
    report.addInt("MatrixWriteEnable", c.matrixWriteEnable() ? 1 : 0);

    // JSON carries all 80 rows; text shows the rows a transfer moves (matrices 0..5 range 0,
    // matrices 6 and 7 every range), target and echo side by side.
    Report::Json targets = Report::Json::array();
    Report::Json echoes = Report::Json::array();
    Report::Json valid = Report::Json::array();
    // The three arrays grow in step, so the same index means the same row in the targets, the
    // echoes and the validity flags. Rows whose echo is not valid are kept too, because leaving
    // them out would shift all later indexes.
    for (std::size_t row = 0; row < CalibrationData::Rows; ++row) {
        Report::Json t = Report::Json::array();
        Report::Json e = Report::Json::array();
        for (std::size_t i = 0; i < CalibrationData::RowValues; ++i) {
            t.push_back(c.MatrixTarget[row][i]);
            e.push_back(c.MatrixEcho[row][i]);
        }
        targets.push_back(std::move(t));
        echoes.push_back(std::move(e));
        valid.push_back(c.echoRowValid(row) ? 1 : 0);
    }
    std::vector<std::string> lines;
    // The row numbers come from the transfer's own list, so the text follows the transfer if that
    // list changes. They index the matrices directly and therefore have to lie between 0 and Rows
    // - 1.
    for (const int transferred : session::transfer_report::calibrationRows()) {
        const auto row = static_cast<std::size_t>(transferred);
        const std::string index = "[" + std::to_string(transferred) + "]";
        lines.push_back("MatrixTarget" + index + "=" + rowText(c.MatrixTarget[row]));
        // An echo that is not valid is still printed, with a mark behind it, so that its numbers
        // are not taken for values read from the valve.
        lines.push_back("MatrixEcho" + index + "=" + rowText(c.MatrixEcho[row]) +
                        (c.echoRowValid(row) ? "" : " (not valid)"));
    }
    // The lines already hold target and echo in pairs, so they go with this entry alone. The two
    // entries below pass an empty list, otherwise the echo would appear twice in the text.
    report.addJson("MatrixTarget", std::move(targets), std::move(lines));
    report.addJson("MatrixEcho", std::move(echoes), {});
    report.addJson("MatrixEchoValid", std::move(valid), {});
}

void block_report::deviceInfo(Report& report, const blocks::DeviceInfo& d)
{
    // The readable forms are made once from the whole record. Fields that have one pass it along
    // with the raw number; the others are reported as plain integers.
    const values::DeviceInfoFormat shown = values::DeviceInfoFormat::of(d);
    report.add("FirmwareVersion", d.FirmwareVersion, shown.firmwareVersion);
    report.addInt("PartNumberDigit1", d.PartNumberDigit1);
    report.addInt("PartNumberDigit2", d.PartNumberDigit2);
    report.addInt("PartNumberDigit3", d.PartNumberDigit3);
    report.addInt("PartNumberDigit4", d.PartNumberDigit4);
    report.addInt("PartNumberDigit5", d.PartNumberDigit5);
    report.addInt("PartNumberDigit6", d.PartNumberDigit6);
    addFormatted(report, "PartNumberVariant", d.PartNumberVariant, "0x%04X");
    report.addText("PartNumber", shown.partNumber);
    report.addInt("SerialNumber", d.SerialNumber);
    report.add("ProductionYear", d.ProductionYear, shown.productionYear);
    report.add("ProductionWeek", d.ProductionWeek, shown.productionWeek);
    report.addInt("OperatingMinutes", d.OperatingMinutes);
    // The running time in days, hours and minutes goes out as a note, because its raw number is
    // already reported as OperatingMinutes.
    report.note("OperatingTime=" + shown.operatingDays + " days " + shown.operatingHours + ":" +
                shown.operatingMinutes);
    report.addInt("CalibrationCounter", d.CalibrationCounter);
    report.add("CalibrationYear", d.CalibrationYear, shown.calibrationYear);
    report.add("CalibrationMonth", d.CalibrationMonth, shown.calibrationMonth);
    report.add("CalibrationDay", d.CalibrationDay, shown.calibrationDay);
    report.addInt("CalibrationStatus", d.CalibrationStatus);
    report.addInt("CalibrationTemperature", d.CalibrationTemperature);
    report.addInt("ValveTemperature", d.ValveTemperature);
    report.addInt("DeviceInfoValid", d.DeviceInfoValid);
}

void block_report::statusInfo(Report& report, const blocks::StatusInfo& s)
{
    // Each field is loaded once, and its number and its meaning come from that one copy, so they
    // agree. Different fields are loaded one after the other, so the report is not a snapshot of a
    // single moment. The words belong to the codes 1 and 2 in that order: for DigitalOut 1 is
    // high, for Jumper 1 is on.
    addState(report, "Overvoltage", s.Overvoltage.load(), "no", "yes");
    addState(report, "Undervoltage", s.Undervoltage.load(), "no", "yes");
    addState(report, "Overtemperature", s.Overtemperature.load(), "no", "yes");
    addState(report, "DigitalOut", s.DigitalOut.load(), "high", "low");
    addState(report, "Jumper", s.Jumper.load(), "on", "off");
    addState(report, "KeyLock", s.KeyLock.load(), "disabled", "enabled");
    addState(report, "ManualSetpoint", s.ManualSetpoint.load(), "disabled", "enabled");
    addState(report, "Reserve", s.Reserve.load(), "disabled", "enabled");
    addLed(report, "RedLed", s.RedLed.load());
    addLed(report, "GreenLed", s.GreenLed.load());
    addLed(report, "YellowLed", s.YellowLed.load());
    report.addInt("StatusValid", s.StatusValid.load());
}

}  // namespace pl::cli
