#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <ostream>

#include "UiTestContext.h"
#include "Workspace.h"
#include "parameters/ColoredButton.h"
#include "parameters/ColoredEdit.h"
#include "parameters/ParameterPage.h"
#include "parameters/ParameterSheet.h"
#include "parameters/ParametersDialog.h"
#include "widgets/SpinButton.h"

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace pl::ui::test {

// The pages in tab order.
enum Page { Control, Setpoint, Analog, Autosafe, DigitalInput, DisplayKeys, PressureSwitch, Error };

// A Parameters dialog on the built-in defaults with every field editable, shown and active so
// that focus changes run the edit rules as they do for a user.
class ParametersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto& flag : ws().showFlags.Flags) flag = 1;
        ws().parameterSet = blocks::builtInDefaults();
    }
    void TearDown() override { dialog.reset(); }

    Workspace& ws() { return *ui.workspace; }
    engine::Device& dev() { return *ui.device; }

    // Opens the dialog; every tab shown once unless only the first is wanted.
    ParametersDialog& open(bool allPages = true)
    {
        dialog = std::make_unique<ParametersDialog>(ui.context, nullptr);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        if (allPages) {
            for (int i = ParameterSheet::kPageCount - 1; i >= 0; --i) dialog->sheet()->setCurrentIndex(i);
        }
        return *dialog;
    }

    ParameterPage& page(Page p) { return *dialog->sheet()->page(p); }
    blocks::ParameterSet& working() { return dialog->working(); }
    QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }

    // Types into a field's box as a user does (replacing what it shows) and leaves it.
    void type(Page p, const char* field, const QString& text)
    {
        dialog->sheet()->setCurrentIndex(p);
        QLineEdit* edit = page(p).edit(field);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QTest::keyClicks(edit, text);
        }
        leave(edit);
    }

    // Moves the focus away from a control, so that it runs its focus-loss step.
    void leave(QWidget* control)
    {
        ASSERT_EQ(QApplication::focusWidget(), control) << "the control never had the focus";
        button("read")->setFocus(Qt::TabFocusReason);
        ASSERT_NE(QApplication::focusWidget(), control);
    }

    void clickSpin(Page p, const char* field, bool up)
    {
        dialog->sheet()->setCurrentIndex(p);
        SpinButton* spin = page(p).spin(field);
        QTest::mouseClick(up ? spin->upButton() : spin->downButton(), Qt::LeftButton);
    }

    void clickButton(Page p, const char* field, int index)
    {
        dialog->sheet()->setCurrentIndex(p);
        QTest::mouseClick(page(p).button(field, index), Qt::LeftButton);
    }

    // A valve that reported the built-in defaults, with changes made by the caller.
    blocks::ParameterSet& valveRead()
    {
        ws().deviceParameterSet = blocks::builtInDefaults();
        ws().deviceParameterSet.READ_VALID = 1;
        return ws().deviceParameterSet;
    }

    UiTestContext ui;
    std::unique_ptr<ParametersDialog> dialog;
};

}  // namespace pl::ui::test
