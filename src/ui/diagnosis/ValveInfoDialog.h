#pragma once
#include <vector>

#include "shell/DialogBase.h"

class QLineEdit;
class QPushButton;
class QTimer;

namespace pl::ui {

// Who the valve is: firmware, part and serial number, production date, operating time,
// calibration date, counter and status, and two temperatures, as the last device-info read
// left them. Reads them afresh on request; shows the record as it is, holding no copy.
class ValveInfoDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 110;
    static constexpr int kEnablingMs = 5000;

    explicit ValveInfoDialog(UiContext& ui, QWidget* parent = nullptr);

    // Shows the device-info record, or the placeholder in every field while it is not valid.
    void refresh();
    // "Read Valve Info" only while the engine has nothing to do.
    void applyEnabling();
    // Asks the engine for a fresh read when it is idle.
    void readValveInfo();
    // The shown values as "label: value" lines.
    QString clipboardText() const;

protected:
    void engineNotification(const session::EngineEvent& event) override;
    // The first showing reads the valve when the link is idle and the record holds nothing;
    // a record loaded with a project stays until the user asks for a new one.
    void showEvent(QShowEvent* event) override;

private:
    bool shownOnce_ = false;
    struct Field {
        QString label;  // group and caption, as the clipboard names it
        QLineEdit* edit;
    };
    QLineEdit* addField(const char* name, const QString& label);

    std::vector<Field> fields_;
    QPushButton* read_ = nullptr;
    QTimer* enablingTimer_ = nullptr;
};

}  // namespace pl::ui
