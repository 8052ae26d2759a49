/*
 * Shows the workspace's device-info record in read-only fields and asks the engine to read it
 * again. The constructor makes every field through addField, which gives it an object name and
 * enters it in fields_; refresh finds the fields by those names, while clipboardText walks the
 * list in order of creation. A read is asynchronous: readValveInfo only places the request, and
 * the values appear when engineNotification calls refresh. The read button follows the session's
 * idle state, checked after each notification, after each request and from a timer.
 */
#include "diagnosis/ValveInfoDialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Workspace.h"
#include "diagnosis/ClipboardText.h"
#include "diagnosis/DialogTimer.h"
#include "session/Notifications.h"
#include "session/Requests.h"
#include "session/ValveSession.h"
#include "text/TextIds.h"
#include "values/DeviceInfoFormat.h"

namespace pl::ui {

namespace {

// simplified() trims both ends and turns each run of white space, line breaks included, into one
// blank, so a label laid out over two lines on screen stays on one in the clipboard. A group
// "Production  date" with the caption "Week" gives "Production date / Week".
QString joined(const QString& group, const QString& label)
{
    return group.simplified() + QStringLiteral(" / ") + label.simplified();
}

}  // namespace

ValveInfoDialog::ValveInfoDialog(UiContext& ui, QWidget* parent) : DialogBase(kResourceId, ui, parent)
{
    setObjectName("valveInfoDialog");
    translateTitle(text::id::ValveInfoTitle);

    const auto caption = [this](unsigned n) { return new QLabel(text(n), this); };
    // A group of fields side by side, each under its caption; the clipboard names a field by
    // its group and caption.
    struct Column {
        const char* name;
        unsigned caption;
    };
    // Column n of the grid holds the nth caption in row 0 and its field in row 1. Since addField
    // runs inside the loop, the order of the initializer list is also the order of these lines in
    // the clipboard.
    const auto group = [this, &caption](const char* name, unsigned title,
                                        std::initializer_list<Column> columns) {
        auto* box = new QGroupBox(text(title), this);
        box->setObjectName(name);
        auto* grid = new QGridLayout(box);
        int col = 0;
        for (const Column& c : columns) {
            grid->addWidget(caption(c.caption), 0, col, Qt::AlignHCenter);
            grid->addWidget(addField(c.name, joined(text(title), text(c.caption))), 1, col);
            ++col;
        }
        return box;
    };

    // The single field here has no caption of its own, so its clipboard label is the group title
    // alone, without the " / " of the other groups.
    QGroupBox* firmware = new QGroupBox(text(text::id::ValveInfoFirmware), this);
    firmware->setObjectName("firmwareGroup");
    auto* firmwareGrid = new QGridLayout(firmware);
    firmwareGrid->addWidget(addField("firmware", text(text::id::ValveInfoFirmware)), 0, 0);

    auto* identity = new QGridLayout;
    identity->addWidget(caption(text::id::ValveInfoPartNumber), 0, 0);
    identity->addWidget(addField("partNumber", text(text::id::ValveInfoPartNumber)), 0, 1);
    identity->addWidget(caption(text::id::ValveInfoSerialNumber), 1, 0);
    identity->addWidget(addField("serialNumber", text(text::id::ValveInfoSerialNumber)), 1, 1);

    // The groups are created in the order the clipboard should list them. The layouts further down
    // only place finished widgets, so moving a group on screen leaves the clipboard order
    // unchanged, while moving its creation does not.
    QGroupBox* production =
        group("productionGroup", text::id::ValveInfoProductionDate,
              {{"productionWeek", text::id::ValveInfoWeek}, {"productionYear", text::id::ValveInfoYear}});
    QGroupBox* counter = group("operationGroup", text::id::ValveInfoOperationCounter,
                               {{"operatingDays", text::id::ValveInfoDays},
                                {"operatingHours", text::id::ValveInfoHours},
                                {"operatingMinutes", text::id::ValveInfoMinutes}});
    QGroupBox* calibration = group("calibrationGroup", text::id::ValveInfoCalibrationDate,
                                   {{"calibrationYear", text::id::ValveInfoYear},
                                    {"calibrationMonth", text::id::ValveInfoMonth},
                                    {"calibrationDay", text::id::ValveInfoDay}});

    auto* calibrationState = new QGridLayout;
    calibrationState->addWidget(caption(text::id::ValveInfoCalibrationStatus), 0, 0);
    calibrationState->addWidget(addField("calibrationStatus", text(text::id::ValveInfoCalibrationStatus)), 0,
                                1);
    calibrationState->addWidget(caption(text::id::ValveInfoCalibrationCounter), 1, 0);
    calibrationState->addWidget(addField("calibrationCounter", text(text::id::ValveInfoCalibrationCounter)),
                                1, 1);

    QGroupBox* temperature = group(
        "temperatureGroup", text::id::Temperature,
        {{"calibrationTemperature", text::id::ValveInfoCalibration}, {"valveTemperature", text::id::Valve}});

    read_ = new QPushButton(text(text::id::ValveInfoRead), this);
    read_->setObjectName("readValveInfo");
    connect(read_, &QPushButton::clicked, this, &ValveInfoDialog::readValveInfo);
    auto* copy = new QPushButton(text(text::id::CopyToClipboard), this);
    copy->setObjectName("copyToClipboard");
    // The text is put together at the click, so it holds the values shown at that moment and not
    // those from when the dialog was built.
    connect(copy, &QPushButton::clicked, this, [this] { ClipboardText::copyText(clipboardText()); });
    auto* ok = new QPushButton(text(text::id::OK), this);
    ok->setObjectName("ok");
    // Enter closes the dialog, and the focus starts here because the fields accept it by click
    // only.
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* left = new QVBoxLayout;
    left->addWidget(firmware);
    left->addLayout(identity);
    left->addWidget(production);
    left->addWidget(counter);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(calibration);
    right->addLayout(calibrationState);
    right->addWidget(temperature);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(12);
    columns->addLayout(right);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(read_);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // The session can become busy or idle without a notification reaching this dialog; the timer
    // brings the button up to date in that case.
    enablingTimer_ = startDialogTimer(this, "enablingTimer", kEnablingMs, [this] { applyEnabling(); });

    // Both calls need the finished widgets: refresh looks the fields up by name and applyEnabling
    // dereferences read_.
    refresh();
    applyEnabling();
}

// The name must match the one refresh uses for the value, since a field without a match simply
// stays blank. The label serves the clipboard only; a visible caption is the caller's business.
QLineEdit* ValveInfoDialog::addField(const char* name, const QString& label)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);  // selectable for copying, skipped by Tab
    edit->setAlignment(Qt::AlignCenter);
    // Room for four digits plus 16 pixels of margin: with digits 8 pixels wide that is 4 * 8 + 16
    // = 48. It is only a minimum, so the layout can widen the field for longer values.
    edit->setMinimumWidth(QFontMetrics(edit->font()).horizontalAdvance(QStringLiteral("0000")) + 16);
    // The list borrows the pointer; the dialog owns the edit as its child.
    fields_.push_back(Field{label, edit});
    return edit;
}

void ValveInfoDialog::refresh()
{
    // A reference to the shared record, so each call sees what the latest read or project load
    // left there.
    const blocks::DeviceInfo& info = context().workspace().deviceInfo;
    const values::DeviceInfoFormat f = values::DeviceInfoFormat::of(info);
    // One flag decides for the whole record: either every field shows its value or every field
    // shows the placeholder, never a mixture.
    const bool valid = info.DeviceInfoValid != 0;
    const QString none = text(text::id::NoValue);
    const auto show = [this, valid, &none](const char* name, const std::string& value) {
        if (auto* edit = findChild<QLineEdit*>(name))
            edit->setText(valid ? QString::fromStdString(value) : none);
    };
    show("firmware", f.firmwareVersion);
    show("partNumber", f.partNumber);
    show("serialNumber", f.serialNumber);
    show("productionYear", f.productionYear);
    show("productionWeek", f.productionWeek);
    show("calibrationCounter", f.calibrationCounter);
    show("operatingDays", f.operatingDays);
    show("operatingHours", f.operatingHours);
    show("operatingMinutes", f.operatingMinutes);
    show("calibrationYear", f.calibrationYear);
    show("calibrationMonth", f.calibrationMonth);
    show("calibrationDay", f.calibrationDay);
    show("calibrationStatus", f.calibrationStatus);
    show("calibrationTemperature", f.calibrationTemperature);
    show("valveTemperature", f.valveTemperature);
}

void ValveInfoDialog::applyEnabling()
{
    read_->setEnabled(context().session().idle());
}

void ValveInfoDialog::readValveInfo()
{
    session::ValveSession& control = context().session();
    // Checked here as well as on the button, because showEvent comes this way without a click and
    // the button's state may be out of date between two updates.
    if (control.idle()) control.request(session::ReqReadDeviceInfo);
    applyEnabling();
}

void ValveInfoDialog::showEvent(QShowEvent* event)
{
    DialogBase::showEvent(event);
    // A window gets a show event each time it is shown again, so the flag limits the automatic
    // read to the first. It is set before the attempt: if the session is busy then, reading is
    // left to the button.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (context().workspace().deviceInfo.DeviceInfoValid == 0) readValveInfo();
}

QString ValveInfoDialog::clipboardText() const
{
    ClipboardText out(windowTitle());
    // Takes the text from the fields, not from the record, so an invalid record is copied as
    // placeholders just as it is displayed.
    for (const Field& f : fields_) out.add(f.label, f.edit->text());
    return out.text();
}

void ValveInfoDialog::engineNotification(const session::EngineEvent& event)
{
    const int code = event.code;
    // A failed communication refreshes too, so the fields follow the record's validity flag after
    // a read that did not succeed. Other events leave the texts alone.
    if (session::isCommunicationFailure(code) || code == session::NotifyDeviceInfoRead) refresh();
    // Runs for every event, since any of them may come with a change between busy and idle.
    applyEnabling();
}

}  // namespace pl::ui
