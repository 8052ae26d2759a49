#pragma once
#include "shell/DialogBase.h"

class QRadioButton;

namespace pl::ui {

// Which pages to print: all, the parameters or the scope view (with the project page each).
class SelectPrintDialog : public DialogBase {
    Q_OBJECT
public:
    static constexpr int kResourceId = 106;

    // selection: 0 or 1 checks "All", 2 "Parameters", 3 "Scope View".
    SelectPrintDialog(UiContext& ui, int selection, QWidget* owner);

    // After OK: 1 All, 3 Scope View, 2 Parameters, 0 when none is checked.
    int selection() const { return selection_; }

    void accept() override;

private:
    QRadioButton* all_;
    QRadioButton* parameters_;
    QRadioButton* scope_;
    int selection_;
};

}  // namespace pl::ui
