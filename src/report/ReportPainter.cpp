/*
 * Lays out the report page by page from the workspace: the row functions first build plain label,
 * write and read texts, and tablePage then draws them at positions computed from the device size.
 * paint is the way in and fixes the page order: project, parameters, scope setup, scope picture.
 * nextPage must come before each page is drawn, since it starts the sheet and sets the font the
 * drawing helpers measure with. pageOpen_ carries over between those calls whether a first page is
 * already in use.
 */
#include "report/ReportPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <string_view>

#include "Workspace.h"
#include "blocks/ParameterCatalog.h"
#include "report/ScopePicture.h"
#include "text/TextIds.h"
#include "values/ParameterDisplay.h"
#include "values/ValueRules.h"

namespace pl::report {

namespace {

using blocks::ParameterField;
using blocks::ParameterSet;
using blocks::ScopeSetup;
using blocks::ScopeSignalNames;
using blocks::ValueText;

// Printed with two decimals after the program title in the parameter and scope headers; the
// project header shows the file format version instead.
constexpr double kRelease = 1.01;

// The printed parameter pages: each gathers the fields of these tabs, in the catalog's printed
// order, under the tab's title.
constexpr std::array<unsigned, 2> kFirstSheet{text::id::ControlTab, text::id::SetpointTab};
constexpr std::array<unsigned, 2> kSecondSheet{text::id::AnalogTab, text::id::Autosafe};
constexpr std::array<unsigned, 4> kThirdSheet{text::id::DigitalInputTab, text::id::DisplayKeysTab,
                                              text::id::DigitalOutTab, text::id::Error};

// The table is built at compile time, and parameterRows walks all of it for each page, keeping
// only the fields whose tab belongs to that page.
constexpr std::size_t kPrintedCount = static_cast<std::size_t>(blocks::catalog::kPrintedCount);
constexpr auto kPrinted =
    blocks::catalog::ordered<kPrintedCount>([](const ParameterField& f) { return f.printed.order; });

// Page 3 and any number other than 1 or 2 give the third sheet. The spans point at constants with
// static lifetime, so they stay valid after the return.
std::span<const unsigned> sheetTabs(int page)
{
    if (page == 1) return kFirstSheet;
    if (page == 2) return kSecondSheet;
    return kThirdSheet;
}

QString q(const std::string& s)
{
    // fromStdString reads the bytes as UTF-8.
    return QString::fromStdString(s);
}

// Page measures of the device: printable size and the line unit.
struct Measures {
    // Members are initialised in the order they are declared: e is computed from H, and y0 from H
    // and e, so this order must stay.
    int W;
    int H;
    int e;
    int y0;

    // Integer arithmetic throughout: a height of 3970 gives a row height e of 100 and a first
    // table row y0 at 116 + 400 = 516.
    explicit Measures(const QPaintDevice& device)
        : W(device.width()), H(device.height()), e(H * 10 / 397), y0(H / 34 + 4 * e)
    {
    }
    // The three columns start at 1, 30 and 60 percent of the width, so a width of 1000 puts them
    // at 10, 300 and 600.
    int labelX() const { return static_cast<int>(W * 0.01); }
    int writeX() const { return static_cast<int>(W * 0.3); }
    int readX() const { return static_cast<int>(W * 0.6); }
};

// Text with its top-left corner at (x, y).
void textAt(QPainter& painter, int x, int y, const QString& text)
{
    if (text.isEmpty()) return;
    // drawText takes the baseline, so the ascent of the current font is added to make y the top of
    // the text.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

// The page font: sized from the line unit so rows never overlap on any paper.
void setPageFont(QPainter& painter, const Measures& m)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Six tenths of the row height, so e 100 gives 60 pixels. The lower bound of 1 is there
    // because Qt does not accept a pixel size of 0.
    font.setPixelSize(std::max(1, m.e * 6 / 10));
    // Any letter spacing turns ligatures off, so "Off" stays three letters for a text search.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
}

}  // namespace

QString ReportPainter::text(unsigned n) const
{
    return q(ws_.texts.get(n));
}

QString ReportPainter::projectHeader() const
{
    // All values go into one arg call, which fills the marks in a single pass; a project name or
    // path that itself holds "%1" is printed as it is.
    const blocks::ProjectInfo& p = ws_.projectInfo;
    return QStringLiteral("%1 %2 %3 [%4, %5]")
        .arg(QStringLiteral("RGL Edit Version"),
             QString::number(double{ws_.calibrationData.FileFormatVersion}, 'f', 2),
             text(text::id::ProjectInfo), q(p.text(blocks::ProjectInfo::Text::ProjectName)),
             q(p.text(blocks::ProjectInfo::Text::FilePath)));
}

QString ReportPainter::parameterHeader() const
{
    const blocks::ProjectInfo& p = ws_.projectInfo;
    return QStringLiteral("%1 %2 %3 [%4, %5]")
        .arg(text(text::id::ProgramTitle), QString::number(kRelease, 'f', 2), text(text::id::Parameters),
             q(p.text(blocks::ProjectInfo::Text::ProjectName)),
             q(p.text(blocks::ProjectInfo::Text::FilePath)));
}

QString ReportPainter::scopeHeader() const
{
    const blocks::ProjectInfo& p = ws_.projectInfo;
    return QStringLiteral("%1 %2 [%3, %4]")
        .arg(text(text::id::ProgramTitle), QString::number(kRelease, 'f', 2),
             q(p.text(blocks::ProjectInfo::Text::ProjectName)),
             q(p.text(blocks::ProjectInfo::Text::FilePath)));
}

std::vector<ReportPainter::Row> ReportPainter::projectRows() const
{
    using T = blocks::ProjectInfo::Text;
    const blocks::ProjectInfo& p = ws_.projectInfo;
    // Rows are placed by index, and the ones not set here (1, 5, 6 and 8) stay empty and print as
    // gaps between the groups.
    std::vector<Row> rows(14);
    rows[0] = {text(text::id::ProjectHeading), {}, {}};
    rows[2] = {text(text::id::ProjectFileName), q(p.text(T::FileName)), {}};
    rows[3] = {text(text::id::ProjectName), q(p.text(T::ProjectName)), {}};
    rows[4] = {text(text::id::ProjectVersion), QString::number(p.ProjectVersion), {}};
    rows[7] = {text(text::id::CompanyHeading), {}, {}};
    rows[9] = {text(text::id::CompanyName), q(p.text(T::CompanyName)), {}};
    rows[10] = {text(text::id::CompanyAddress), q(p.text(T::CompanyAddress)), {}};
    rows[11] = {text(text::id::CompanyCity), q(p.text(T::CompanyCity)), {}};
    rows[12] = {text(text::id::CompanyPhoneFax), q(p.text(T::CompanyPhoneFax)), {}};
    rows[13] = {text(text::id::CompanyEmail), q(p.text(T::CompanyEmail)), {}};
    return rows;
}

// Builds one parameter page: the column heads, on page 1 the parameter setting, then the fields of
// the page's tabs under section and subgroup headings. The write column comes from the workspace's
// own set, the read column from the device's set.
std::vector<ReportPainter::Row> ReportPainter::parameterRows(int page) const
{
    const ParameterSet& current = ws_.parameterSet;
    const ParameterSet& device = ws_.deviceParameterSet;
    // While this is false, the read column shows the no-value text instead of whatever the device
    // set holds.
    const bool readValid = device.READ_VALID != 0;
    // A factory set on the valve: what would be written does not apply.
    const bool custom = device.PARAMETER_SETTING == 0;
    const values::TextLookup lookup = [this](unsigned n) { return ws_.texts.get(n); };
    const QString unknown = text(text::id::NoValue);

    std::vector<Row> rows;
    rows.push_back({{}, text(text::id::Write), text(text::id::Read)});
    if (page == 1) {
        // The result is used without a test, so the catalog must keep a field of this name.
        const ParameterField& setting = *blocks::findParameterField("PARAMETER_SETTING");
        rows.push_back(
            {text(text::id::ParameterSetting),
             q(values::listText(setting, current.PARAMETER_SETTING, lookup)),
             readValid ? q(values::listText(setting, device.PARAMETER_SETTING, lookup)) : unknown});
    }

    const std::span<const unsigned> tabs = sheetTabs(page);
    // The tab whose heading was printed last, 0 before the first. A heading is added whenever the
    // tab changes, so the fields of one tab must be neighbours in printed order or their heading
    // would repeat.
    unsigned section = 0;
    for (const ParameterField* field : kPrinted) {
        if (std::find(tabs.begin(), tabs.end(), field->shown.page) == tabs.end()) continue;
        if (field->shown.page != section) {
            // A blank line parts a section from what stands above it on the page.
            if (section != 0 || page == 1) rows.push_back({{}, {}, {}, true});
            section = field->shown.page;
            rows.push_back({text(section) + QStringLiteral(" - ") + text(text::id::Parameters), {}, {}});
        }
        if (field->printed.subgroup != 0) rows.push_back({text(field->printed.subgroup), {}, {}});
        // Starts with an empty write column and the no-value text in the read column; the steps
        // below fill in what applies. Read-only fields never get a write value.
        Row row{text(field->shown.caption), {}, unknown};
        if (custom && field->kind != ParameterField::Kind::ReadOnly) {
            row.write = q(values::shownValue(*field, current, lookup));
        }
        if (readValid) {
            row.read = q(values::shownValue(*field, device, lookup));
            // A field can name one device value that prints as words instead of a number, either a
            // fixed text or a numbered one; the fixed text wins if both are set. The float test
            // must come before the comparison, which reads the field through intField.
            const ValueText& special = field->printed.readText;
            const bool hasSpecial = special.number != 0 || special.fixed != nullptr;
            if (hasSpecial && !field->isFloat() && device.*field->intField == field->printed.readValue) {
                row.read = special.fixed != nullptr ? QString::fromUtf8(special.fixed) : text(special.number);
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Builds the scope setup page. Settings with an echo show it in the read column, or the no-value
// text until its valid flag is set; settings without one leave that column empty.
std::vector<ReportPainter::Row> ReportPainter::scopeSetupRows()
{
    ScopeSetup& s = ws_.scopeSetup;
    const ScopeSignalNames& names = ws_.scopeSignalNames;
    const QString unknown = text(text::id::NoValue);
    // Chooses a text by index and falls back to the bare number: mode 1 prints the ramp mode text,
    // while 7 prints "7".
    auto pick = [this](std::int32_t index, std::initializer_list<unsigned> texts) {
        if (index >= 0 && static_cast<std::size_t>(index) < texts.size()) return text(texts.begin()[index]);
        return QString::number(index);
    };
    // A position without a name in the list likewise prints as its number.
    auto signal = [&](ScopeSignalNames::List list, std::int32_t position) {
        const std::optional<int> n = names.textNumber(list, position);
        return n ? text(static_cast<unsigned>(*n)) : QString::number(position);
    };
    auto decimal = [](float v) { return QString::fromStdString(values::format("%1.1f", double{v})); };

    std::vector<Row> rows;
    rows.push_back({{}, text(text::id::Write), text(text::id::Read)});
    rows.push_back({text(text::id::ScopeSetup), {}, {}});
    rows.push_back({text(text::id::AcquisitionMode),
                    pick(s.AcquisitionMode, {text::id::StepMode, text::id::RampMode, text::id::TriggerMode}),
                    {}});
    rows.push_back({text(text::id::AcquisitionTime), QString::number(s.AcquisitionTime),
                    s.AcquisitionTimeEchoValid ? QString::number(s.AcquisitionTimeEcho) : unknown});
    rows.push_back({text(text::id::SetpointBegin), decimal(s.SetpointBegin),
                    s.SetpointBeginEchoValid ? decimal(s.SetpointBeginEcho) : unknown});
    rows.push_back({text(text::id::SetpointEnd), decimal(s.SetpointEnd),
                    s.SetpointEndEchoValid ? decimal(s.SetpointEndEcho) : unknown});
    rows.push_back({text(text::id::RampTime), decimal(s.RampTime), {}});
    rows.push_back({text(text::id::Trigger), {}, {}});
    // 0 is roll mode, 1 to 4 are the analog channels and 5 to 8 the binary ones, so 6 prints the
    // second binary channel. The sums rely on the four text numbers of each kind being
    // consecutive.
    rows.push_back(
        {text(text::id::TriggerChannel),
         pick(s.TriggerChannel,
              {text::id::RollMode, text::id::AnalogChannel1, text::id::AnalogChannel1 + 1,
               text::id::AnalogChannel1 + 2, text::id::AnalogChannel1 + 3, text::id::BinaryChannel1,
               text::id::BinaryChannel1 + 1, text::id::BinaryChannel1 + 2, text::id::BinaryChannel1 + 3}),
         {}});
    rows.push_back(
        {text(text::id::TriggerSlope), pick(s.TriggerSlope, {text::id::Rising, text::id::Falling}), {}});
    rows.push_back({text(text::id::TriggerValue), QString::number(s.TriggerValue), {}});
    // The setup stores an index, not the rate: index 3 prints 40. The bound of 6 in the test below
    // must follow the size of this array.
    constexpr std::array<int, 6> kRates{4, 10, 20, 40, 100, 200};
    rows.push_back({text(text::id::SampleRate),
                    s.SampleRateIndex >= 0 && s.SampleRateIndex < 6
                        ? QString::number(kRates[static_cast<std::size_t>(s.SampleRateIndex)])
                        : QString::number(s.SampleRateIndex),
                    {}});
    const std::array<std::pair<std::int32_t, std::int32_t>, 4> analog{{
        {s.AnalogChannel1Signal, s.AnalogChannel1Echo},
        {s.AnalogChannel2Signal, s.AnalogChannel2Echo},
        {s.AnalogChannel3Signal, s.AnalogChannel3Echo},
        {s.AnalogChannel4Signal, s.AnalogChannel4Echo},
    }};
    // One flag covers the read column of all eight channels.
    const bool echo = s.ChannelEchoValid != 0;
    for (unsigned i = 0; i < 4; ++i) {
        // The cast relies on the first four lists being those of analog channels 1 to 4, in that
        // order.
        const auto list = static_cast<ScopeSignalNames::List>(i);
        rows.push_back({text(text::id::AnalogChannel1 + i), signal(list, analog[i].first),
                        echo ? signal(list, analog[i].second) : unknown});
    }
    // Must come before the array below copies the value. The change stays in the workspace after
    // printing.
    s.BinaryChannel4Signal = 4;
    const std::array<std::int32_t, 4> binary{s.BinaryChannel1Signal, s.BinaryChannel2Signal,
                                             s.BinaryChannel3Signal, s.BinaryChannel4Signal};
    for (unsigned i = 0; i < 4; ++i) {
        const QString name = signal(ScopeSignalNames::List::Binary, binary[i]);
        // No separate echo is read for binary channels: once the flag is set, the read column
        // repeats the written name.
        rows.push_back({text(text::id::BinaryChannel1 + i), name, echo ? name : unknown});
    }
    rows.push_back(
        {text(text::id::MasterSlave), pick(s.MasterSlave, {text::id::Master, text::id::Slave}), {}});
    return rows;
}

void ReportPainter::nextPage(QPainter& painter, QPagedPaintDevice& device)
{
    // A paged device already stands on its first page when painting begins, so a new page is
    // requested only from the second call on; otherwise the report would open with an empty sheet.
    if (pageOpen_) device.newPage();
    pageOpen_ = true;
    setPageFont(painter, Measures(device));
}

// Draws two lines, the title above and the print date and page number one row height below. The
// date and time come from the options, so all pages of a report carry the same ones.
void ReportPainter::pageHeader(QPainter& painter, const QString& header, int page, int count) const
{
    const Measures m(*painter.device());
    const int x = m.W * 10 / 677;
    textAt(painter, x, m.H / 238, header);
    textAt(painter, 3 * m.W / 4, m.e + m.H / 238,
           QStringLiteral("%1 %2 / %3 ").arg(text(text::id::Page)).arg(page).arg(count));
    // Day and month print without leading zeros.
    const QDate day = options_.printed.date();
    textAt(painter, x, m.e + m.H / 238,
           QStringLiteral("%1 %2.%3.%4 %5 %6")
               .arg(text(text::id::PrintDate))
               .arg(day.day())
               .arg(day.month())
               .arg(day.year())
               .arg(text(text::id::PrintTime), options_.printed.time().toString(QStringLiteral("HH:mm "))));
}

void ReportPainter::tablePage(QPainter& painter, const QString& header, int page, int count,
                              const std::vector<Row>& rows) const
{
    const Measures m(*painter.device());
    pageHeader(painter, header, page, count);
    // There is no page break here, so a table has to fit its page. With a height of 3970 the rows
    // start at 516 and take 100 each, which leaves room for 34.
    int y = m.y0;
    for (const Row& row : rows) {
        textAt(painter, m.labelX(), y, row.label);
        textAt(painter, m.writeX(), y, row.write);
        textAt(painter, m.readX(), y, row.read);
        // Advances for empty rows too, which is what makes them visible as blank lines.
        y += m.e;
    }
}

void ReportPainter::scopePicturePage(QPainter& painter) const
{
    const Measures m(*painter.device());
    pageHeader(painter, scopeHeader(), 2, 2);
    // The frame starts below the header lines whatever the resolution.
    const int top = std::max(100, m.H / 238 + 2 * m.e + m.e / 2);
    // Leaves 20 pixels at the sides and the bottom. For a height of 3970, top is 16 + 200 + 50 =
    // 266; for 800 it would be 53, so the minimum of 100 applies.
    const QRect frame(QPoint(20, top), QPoint(m.W - 20, m.H - 20));
    painter.save();
    // Width 0 is a cosmetic pen, one device pixel wide at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.restore();
    painter.save();
    // Keeps the picture from drawing over the page header; the surrounding save and restore
    // confine the clip to this picture.
    painter.setClipRect(frame);
    scope_picture::drawOnPaper(painter, frame, ws_,
                               options_.scopeView ? *options_.scopeView : scope_picture::wholeRecording(ws_));
    painter.restore();
}

bool ReportPainter::paint(QPainter& painter, QPagedPaintDevice& device, PrintSelection selection)
{
    // Tested before anything is drawn. None is refused here as well, and the tests further down
    // rely on only these three values getting through.
    if (selection != PrintSelection::All && selection != PrintSelection::Parameters &&
        selection != PrintSelection::ScopeView) {
        return false;
    }
    // Reset so that the same object can paint again on another device.
    pageOpen_ = false;
    nextPage(painter, device);
    tablePage(painter, projectHeader(), 1, 1, projectRows());
    // All prints 1 + 3 + 2 = 6 pages, Parameters 4 and ScopeView 3; each group is skipped only by
    // the selection that excludes it.
    if (selection != PrintSelection::ScopeView) {
        for (int page = 1; page <= 3; ++page) {
            nextPage(painter, device);
            tablePage(painter, parameterHeader(), page, 3, parameterRows(page));
        }
    }
    if (selection != PrintSelection::Parameters) {
        nextPage(painter, device);
        tablePage(painter, scopeHeader(), 1, 2, scopeSetupRows());
        nextPage(painter, device);
        scopePicturePage(painter);
    }
    return true;
}

}  // namespace pl::report
