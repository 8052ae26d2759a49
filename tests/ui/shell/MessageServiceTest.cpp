/*
 * Drives the message service through live Qt message boxes and checks both what the user sees and
 * what the caller gets back. As showing a box blocks until it is closed, answerBox queues the
 * user's action beforehand and lets the box's own event loop run it. One test copies the box's
 * contents out while it is up, the other walks through a table of clicks and key presses with the
 * answer expected from each.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "shell/MessageService.h"

namespace pl::ui {
namespace {

// Runs `act` on the box once it is up, then returns what the service answered.
MessageAnswer answerBox(MessageService& service, const Message& message,
                        std::function<void(QMessageBox&)> act, QMessageBox* seen = nullptr)
{
    // Queued before show is called, because show returns only once the box is closed; the zero
    // timer fires inside that modal loop. Capturing by reference relies on this, as the parameters
    // must outlive the callback.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (seen != nullptr) {
            // A QMessageBox cannot be copied, so the properties to compare are carried over one by
            // one before act closes the box.
            seen->setWindowTitle(box->windowTitle());
            seen->setText(box->text());
            seen->setIcon(box->icon());
            seen->setStandardButtons(box->standardButtons());
        }
        act(*box);
    });
    return service.show(message);
}

TEST(MessageServiceTest, ShowsTheTextsButtonsAndIconAsked)
{
    MessageService service;
    QMessageBox seen;
    const Message message{nullptr,
                          "Pneumalink Software",
                          "Do you want to save the modified project ? ",
                          MessageButtons::YesNoCancel,
                          MessageIcon::Warning,
                          MessageAnswer::No};
    // The click only serves to close the box; its answer is not checked here.
    answerBox(
        service, message, [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, &seen);
    EXPECT_EQ(seen.windowTitle(), "Pneumalink Software");
    EXPECT_EQ(seen.text(), "Do you want to save the modified project ? ");
    EXPECT_EQ(seen.icon(), QMessageBox::Warning);
    EXPECT_EQ(seen.standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST(MessageServiceTest, AnswersWhatTheUserChose)
{
    struct Case {
        MessageButtons buttons;
        MessageAnswer defaultAnswer;
        std::function<void(QMessageBox&)> act;
        MessageAnswer expected;
    };
    const auto press = [](QMessageBox::StandardButton b) {
        return [b](QMessageBox& box) { box.button(b)->click(); };
    };
    const auto key = [](Qt::Key k) { return [k](QMessageBox& box) { QTest::keyClick(&box, k); }; };
    // In the last row Escape gives Ok, since that box has no other button to close it with.
    const Case cases[] = {
        {MessageButtons::Ok, MessageAnswer::Ok, press(QMessageBox::Ok), MessageAnswer::Ok},
        {MessageButtons::YesNoCancel, MessageAnswer::No, press(QMessageBox::Yes), MessageAnswer::Yes},
        {MessageButtons::YesNoCancel, MessageAnswer::No, press(QMessageBox::Cancel), MessageAnswer::Cancel},
        // Enter takes the default button, which must be the one asked for.
        {MessageButtons::YesNoCancel, MessageAnswer::No, key(Qt::Key_Return), MessageAnswer::No},
        // Escape is never taken as consent.
        {MessageButtons::YesNoCancel, MessageAnswer::No, key(Qt::Key_Escape), MessageAnswer::Cancel},
        {MessageButtons::Ok, MessageAnswer::Ok, key(Qt::Key_Escape), MessageAnswer::Ok},
    };
    MessageService service;
    for (const Case& c : cases) {
        const Message message{nullptr, "c", "t", c.buttons, MessageIcon::None, c.defaultAnswer};
        EXPECT_EQ(answerBox(service, message, c.act), c.expected);
    }
}

}  // namespace
}  // namespace pl::ui
