#pragma once
#include <cstdint>

#include "blocks/ParameterSet.h"
#include "shell/DialogBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace pl::ui {

class ColoredButton;
class ParameterSheet;

// Reads the valve's parameter set, edits a working copy of the current set on the eight pages,
// writes it back and switches the valve between its factory and custom sets. It only sets
// request bits and reacts to the engine's notifications; every change reaches the current set
// through a hand-back (Read, Write, Factory, Custom, Close), and modified() tells the owner
// whether one of them changed it.
class ParametersDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 108;
    static constexpr int kButtonIntervalMs = 5000;  // re-applies the enabling of every control
    static constexpr int kCursorIntervalMs = 100;   // shows the wait cursor while a transfer runs

    ParametersDialog(UiContext& ui, QWidget* owner);
    ~ParametersDialog() override;

    blocks::ParameterSet& working() { return working_; }
    ParameterSheet* sheet() const { return sheet_; }
    bool waiting() const { return waiting_; }

    void read();
    void write();
    void copy();
    void chooseFactory();
    void chooseCustom();
    // Close, Escape and the window's close box: everything edited goes back into the current set.
    void reject() override;

    // Enables the buttons for the state of the engine and the working copy, and lets every page
    // apply its enabling rule.
    void updateButtons();

protected:
    void engineNotification(const session::EngineEvent& event) override;

private:
    void choose(std::int32_t setting, std::uint32_t bits);
    void showSetting();
    void handBack(bool comparing);
    void showDifferences();
    void tickCursor();
    bool valveSettled() const;
    bool closeAllowed() const;
    void endWaitCursor();

    blocks::ParameterSet working_;
    blocks::ParameterSet handedBack_;  // the current set as this dialog last left it
    ParameterSheet* sheet_ = nullptr;
    QPushButton* readButton_ = nullptr;
    QPushButton* writeButton_ = nullptr;
    QCheckBox* noBackup_ = nullptr;  // write without storing the valve's values first
    QPushButton* copyButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QGroupBox* settingGroup_ = nullptr;
    ColoredButton* factory_ = nullptr;
    ColoredButton* custom_ = nullptr;
    QLabel* differences_ = nullptr;
    QTimer* buttonTimer_ = nullptr;
    QTimer* cursorTimer_ = nullptr;
    bool waiting_ = false;
    bool shownSettled_ = true;  // the engine was idle at the last tick
};

}  // namespace pl::ui
