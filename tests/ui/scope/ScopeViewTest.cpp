// The view as a user meets it: mouse, readout field, keyboard, engine notifications, exports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>

#include "FrameFixture.h"
#include "UiTestContext.h"
#include "Workspace.h"
#include "engine/EngineListener.h"
#include "frame/Commands.h"
#include "frame/DialogHost.h"
#include "picture/ScopeScale.h"
#include "scope/ScopeExportChooser.h"
#include "scope/ScopeView.h"

namespace pl::ui::test {
namespace {

// Answers the export dialog without showing one.
class ScriptedExportChooser : public ScopeExportChooser {
public:
    // Target for the next call of choose(); empty stands for a cancelled dialog.
    std::optional<Target> next;
    QString caption;
    QString filter;
    std::optional<Target> choose(QWidget*, const QString& c, const QString& f, const QString&) override
    {
        caption = c;
        filter = f;
        auto answer = next;
        // A target serves one export. Without a new one the following export is cancelled instead
        // of writing to the same path again.
        next.reset();
        return answer;
    }
};

// A view of 1280 x 960 pixels, so device and logical units agree.
class ScopeViewTest : public ::testing::Test {
protected:
    ScopeViewTest()
    {
        blocks::resetToDefaults(ws().scopeSetup);
        view = std::make_unique<ScopeView>(ws(), ui.context.session());  // sets 8 s, as a new view does
        ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        // Has to follow the construction of the view, which would overwrite it with 8. At 4 ms per
        // sample 20 s make 5000 samples, the count the tests below fill in.
        ws().scopeSetup.AcquisitionTime = 20;
        view->resize(1280, 960);
        // Takes the new mode and time into the view state: the window becomes 0 to 20 s and the
        // readout cursor stands at its middle, 10 s.
        view->resetView();
        view->show();
    }

    Workspace& ws() { return *ui.workspace; }
    engine::Device& dev() { return *ui.device; }

    // Sends a whole left-button gesture in widget coordinates. The move to the midpoint makes the
    // view follow a rectangle that grows, rather than jump from press to release.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view.get(), (from + to) / 2);
        QTest::mouseMove(view.get(), to);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to);
    }

    UiTestContext ui;
    std::unique_ptr<ScopeView> view;
};

TEST_F(ScopeViewTest, DraggingARectangleZooms)
{
    // The plot runs from x = 430 to 1130, 700 pixels, so 20 s give 35 pixels per second: 430 is 0
    // s and 500 is 70 / 35 = 2 s.
    drag({430, 300}, {500, 310});
    EXPECT_FLOAT_EQ(view->state().windowStart, 0.0f);
    EXPECT_FLOAT_EQ(view->state().windowEnd, 2.0f);
    EXPECT_EQ(view->state().rangeMin, -11);

    // Beyond the plot the rectangle stops at its edge; a click changes nothing.
    drag({780, 200}, {1270, 900});
    // In the 0 to 2 s window x = 780 is the middle of the plot, 1 s; 1270 lies right of 1130 and
    // is held at 2 s.
    EXPECT_FLOAT_EQ(view->state().windowStart, 1.0f);
    EXPECT_FLOAT_EQ(view->state().windowEnd, 2.0f);
    // Copied by value, so the comparison after the click is against the earlier state and not
    // against the live one.
    const ScopeViewState zoomed = view->state();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, {700, 300});
    EXPECT_EQ(view->state().windowStart, zoomed.windowStart);
    EXPECT_EQ(view->state().windowEnd, zoomed.windowEnd);

    // The Zoom Back button returns to the whole recording.
    view->zoomBackButton()->click();
    // Two zooms are in force here, and one click undoes both rather than going back a single
    // level.
    EXPECT_EQ(view->state().windowStart, 0.0f);
    EXPECT_EQ(view->state().windowEnd, 20.0f);
}

TEST_F(ScopeViewTest, ReadoutCursorIsDraggedAndReadsTheSamples)
{
    for (std::size_t i = 0; i < 5000; ++i) {
        blocks::Sample s;
        // The value rises by 5 % per second, so it gives away the sample that was read: index 2500
        // is 10 s and holds 50. The binary signal switches at that same index.
        s.analog[0] = static_cast<float>(i) / 50.0f;
        s.binary[2] = i >= 2500 ? 1 : 0;
        ws().sampleStore.store(i, s);
    }
    // The samples went straight into the store with no notification to the view, so the readout
    // has to be fetched by hand.
    view->readReadoutValues();
    QApplication::processEvents();  // painted: the marker is known
    ASSERT_FLOAT_EQ(view->state().readoutTime, 10.0f);
    EXPECT_FLOAT_EQ(view->state().readoutAnalog[0], 50.0f);
    EXPECT_EQ(view->state().readoutBinary[2], 1);

    // The cursor at 10 s is drawn at 430 + 10 * 35 = 780. A press on its marker takes hold of the
    // cursor; elsewhere in the plot a press starts a zoom rectangle.
    const QPoint marker(780, 900);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, marker);
    QTest::mouseMove(view.get(), {605, 700});
    // (605 - 430) / 35 = 5 s, which is sample 1250 with 1250 / 50 = 25 %, still ahead of the
    // binary switch.
    EXPECT_FLOAT_EQ(view->state().readoutTime, 5.0f);
    EXPECT_FLOAT_EQ(view->state().readoutAnalog[0], 25.0f);
    EXPECT_EQ(view->state().readoutBinary[2], 0);
    EXPECT_EQ(view->readoutField()->text(), "5.000");
    QTest::mouseMove(view.get(), {1250, 700});  // beyond the plot: the window's end
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {1250, 700});
    EXPECT_FLOAT_EQ(view->state().readoutTime, 20.0f);
    EXPECT_EQ(view->state().windowEnd, 20.0f);  // no zoom came of it
}

// Collects what the view repaints: what lies outside was left as the screen showed it.
class PaintedRegion : public QObject {
public:
    // Union of the regions of the paint events seen since the last reset, so several partial
    // repaints together can cover a box.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on, so the view still paints itself while being
        // watched.
        return false;
    }
};

TEST_F(ScopeViewTest, ReadoutPanelValuesAreRepaintedWheneverTheyChange)
{
    // The panel's value boxes: channel 1 at the top, binary 4 at the bottom.
    const QRect firstValue(80, 85, 120, 30);
    const QRect lastBinary(80, 830, 120, 30);
    // Handles the first paint of the new view before the spy is installed; it would cover both
    // boxes by itself.
    QApplication::processEvents();
    PaintedRegion spy;
    view->installEventFilter(&spy);

    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // The cases build on one another: the second releases the button that the first has pressed,
    // so they cannot be reordered.
    const Case cases[] = {
        {"cursor dragged",
         [&] {
             QTest::mousePress(view.get(), Qt::LeftButton, {}, {780, 900});
             QTest::mouseMove(view.get(), {605, 700});
         }},
        {"cursor released",
         [&] {
             QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {605, 700});
             QApplication::processEvents();
         }},
        {"samples arrived during a recording",
         [&] {
             dev().control.request(engine::ReqStep);
             view->prepareAcquisition();
             QApplication::processEvents();
             // Drops what the preparation painted. Nothing processes events after the
             // notification, so its own repaint has to cover the boxes.
             spy.painted = QRegion();
             view->engineNotification({engine::NotifySamples, 1250});
             dev().control.cancel();
         }},
    };
    for (const Case& c : cases) {
        spy.painted = QRegion();
        c.act();
        // Subtracting the painted area from the box must leave nothing; a box that was painted in
        // part would still show a piece of the old value.
        EXPECT_TRUE((QRegion(firstValue) - spy.painted).isEmpty()) << c.what;
        EXPECT_TRUE((QRegion(lastBinary) - spy.painted).isEmpty()) << c.what;
    }
}

TEST_F(ScopeViewTest, DuringAnAcquisitionTheMouseChangesNothing)
{
    // An open request is enough to make the view treat the engine as busy; no worker runs in this
    // test.
    dev().control.request(engine::ReqStep);
    QApplication::processEvents();
    // The same gestures zoom to 0 to 2 s and move the cursor to 5 s when the engine is idle, so
    // the unchanged 20 s and 10 s below show that they were ignored.
    drag({430, 300}, {500, 310});
    QTest::mousePress(view.get(), Qt::LeftButton, {}, {780, 900});
    QTest::mouseMove(view.get(), {605, 700});
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, {605, 700});
    EXPECT_EQ(view->state().windowEnd, 20.0f);
    EXPECT_FLOAT_EQ(view->state().readoutTime, 10.0f);
    EXPECT_TRUE(view->readoutField()->isReadOnly());
    dev().control.cancel();
    // repaint() paints at once, without waiting for the event loop, and after it the field has to
    // accept input again.
    view->repaint();
    EXPECT_FALSE(view->readoutField()->isReadOnly());
}

TEST_F(ScopeViewTest, TypedReadoutTimeIsTakenOnEnterOrWhenLeavingTheField)
{
    struct Case {
        const char* typed;
        float readout;
    };
    view->zoomTo({500, 300, 570, 310});  // 2..4 s
    ASSERT_FLOAT_EQ(view->state().windowStart, 2.0f);
    QLineEdit* field = view->readoutField();
    // A typed time goes up to the next sample: 3.0013 / 0.004 = 750.3, so sample 751 at 3.004 s.
    // Text that is no number ends at the window's start, 2 s, and 99 at its end, 4 s.
    for (const Case& c : {Case{"3.0013", 3.004f}, Case{"abc", 2.0f}, Case{"99", 4.0f}}) {
        field->setFocus();
        field->setText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(view->handleCommand(CmdEnter));
        EXPECT_FLOAT_EQ(view->state().readoutTime, c.readout) << c.typed;
    }
    field->setFocus();
    field->setText("3.5");
    QFocusEvent leave(QEvent::FocusOut);  // leaving the field takes it too
    QApplication::sendEvent(field, &leave);
    // 3.5 s is exactly sample 875, so it is taken without rounding.
    EXPECT_FLOAT_EQ(view->state().readoutTime, 3.5f);
}

TEST_F(ScopeViewTest, SampleNotificationsRepaintAndReleaseTheEngine)
{
    dev().control.request(engine::ReqStep);
    view->prepareAcquisition();
    // Set here in place of the engine; the view has to clear it once it has dealt with the
    // notification.
    dev().engine.DisplayPending.store(1);
    dev().engine.AcquisitionRunning.store(1);
    blocks::Sample s;
    s.analog[0] = 50.0f;
    // The samples must be in the store before the notification, which carries a count and not the
    // data.
    for (std::size_t i = 0; i < 1250; ++i) ws().sampleStore.store(i, s);
    view->engineNotification({engine::NotifySamples, 1250});  // a quarter of 20 s
    // 1250 of 5000 samples over a plot 700 pixels wide: 700 / 4 = 175.
    EXPECT_EQ(view->state().progressX, 175);
    EXPECT_EQ(dev().engine.DisplayPending.load(), 0);
    const QImage shown = view->grab().toImage();
    // x = 500 is 2 s, inside the 5 s that have arrived. The bar begins at their end, 430 + 175 =
    // 605, so x = 608 falls on it.
    EXPECT_EQ(QColor(shown.pixel(500, 326)), QColor(0, 255, 255));  // the new strip is drawn
    EXPECT_EQ(QColor(shown.pixel(608, 400)), QColor(255, 255, 0));  // and the progress bar

    // The engine is made idle before the stop is announced, so the view finds no acquisition
    // running when it repaints.
    dev().control.cancel();
    dev().engine.AcquisitionRunning.store(0);
    view->engineNotification({engine::NotifyAcquisitionStopped});
    QApplication::processEvents();
    EXPECT_EQ(view->state().progressX, 0);
    EXPECT_EQ(QColor(view->grab().toImage().pixel(608, 400)), QColor(255, 255, 255));
}

TEST_F(ScopeViewTest, ARecordingCutOffByTheLinkDrawsOnlyWhatArrived)
{
    dev().control.request(engine::ReqStep);
    view->prepareAcquisition();
    blocks::Sample s;
    s.analog[0] = 50.0f;
    for (std::size_t i = 0; i < 1250; ++i) ws().sampleStore.store(i, s);
    view->engineNotification({engine::NotifySamples, 1250});  // a quarter of 20 s, then the link fails
    dev().control.cancel();
    view->linkFailed();
    // The count from the last notification is kept, and it limits what is drawn from here on.
    EXPECT_EQ(view->state().receivedSamples, 1250);

    const QImage shown = view->grab().toImage();
    // The rows come from the scale functions and not from fixed pixels, so they follow the current
    // range of the view.
    const int zeroRow = scope_scale::analogY(view->state(), 0, 0.0f);
    const int halfRow = scope_scale::analogY(view->state(), 0, 50.0f);
    const QColor cyan(0, 255, 255);
    EXPECT_EQ(QColor(shown.pixel(500, halfRow)), cyan) << "what arrived is drawn";
    // Starts at 620, to the right of the last sample at x = 605. Samples that did not arrive read
    // as 0, so without the limit a line would run along the 0 % row.
    for (int x = 620; x < 1120; x += 25) {
        EXPECT_NE(QColor(shown.pixel(x, zeroRow)), cyan) << "nothing at 0 % where nothing arrived, x " << x;
        EXPECT_NE(QColor(shown.pixel(x, halfRow)), cyan) << x;
    }
    const ScopePictureData data{ws().sampleStore, ws().scopeSetup, view->pictureTexts()};
    // Builds the texts without painting, so the notice can be compared as a string rather than as
    // pixels.
    const auto fields = scope_painter::textFields(view->state(), data, ScopePaintOptions{});
    EXPECT_TRUE(std::any_of(fields.begin(), fields.end(), [](const scope_painter::TextField& f) {
        return f.text == "Recording incomplete: 1250 of 5000 samples arrived";
    }));

    // The next recording starts whole again; a failure while none runs changes nothing.
    view->prepareAcquisition();
    // -1 stands for a recording that was not cut off, which is different from 0 samples received.
    EXPECT_EQ(view->state().receivedSamples, -1);
    view->engineNotification({engine::NotifyAcquisitionStopped, 0});
    view->linkFailed();
    EXPECT_EQ(view->state().receivedSamples, -1);
}

TEST_F(ScopeViewTest, ExportsThePictureAndTheData)
{
    ScriptedExportChooser chooser;
    view->setExportChooser(&chooser);
    for (std::size_t i = 0; i < 5000; ++i) {
        blocks::Sample s;
        // Index 250 at 4 ms is 1 s, the position that the picture check looks for later.
        s.analog[1] = i < 250 ? 0.0f : 80.0f;  // a step at 1 s
        ws().sampleStore.store(i, s);
    }
    view->zoomTo({430, 300, 500, 310});  // 0..2 s
    NotificationRouter router(ui.context, nullptr);
    DialogHost host{ui.context, view.get(), router, view.get()};
    QTemporaryDir dir;

    // Cancel writes nothing.
    EXPECT_TRUE(exportScopeData(host));
    // The filter is recorded even though the dialog was cancelled, and a cancelled export still
    // counts as a handled command.
    EXPECT_EQ(chooser.filter, "CSV data (*.csv)");

    struct Case {
        bool whole;
        int rows;
        const char* last;
    };
    // The window holds both of its ends, samples 0 to 500, hence 501 rows up to 2.000. The whole
    // recording ends with sample 4999, and 4999 * 0.004 = 19.996.
    for (const Case& c : {Case{false, 501, "2.000,0.000,80.000"}, Case{true, 5000, "19.996,0.000,80.000"}}) {
        const QString path = dir.filePath(c.whole ? "whole.csv" : "window.csv");
        chooser.next = ScopeExportChooser::Target{path, c.whole};
        EXPECT_TRUE(exportScopeData(host));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(
            lines[0],
            "time [s],Setpoint [%],Internal Sensor [%],Digital Output [0/1],Shut Off [0/1],Autosafe [0/1],"
            "Digital Input [0/1]");
        // One line more than the samples, for the header.
        EXPECT_EQ(lines.size(), c.rows + 1);
        EXPECT_TRUE(lines.back().startsWith(QString::fromLatin1(c.last))) << lines.back().toStdString();
    }

    for (bool whole : {false, true}) {
        const QString path = dir.filePath(whole ? "whole.png" : "window.png");
        chooser.next = ScopeExportChooser::Target{path, whole};
        EXPECT_TRUE(exportScopePicture(host));
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(1280, 960));
        // The step of channel 2 at 1 s: the middle of 0..2 s, a twentieth of the whole.
        int edge = 0;
        while (edge < 1280 && QColor(image.pixel(edge, 300)) != QColor(0, 255, 0)) ++edge;
        // The scan finds the first green pixel of row 300. In the whole recording 1 s lies at 430
        // + 700 / 20 = 465, in the 2 s window at 430 + 700 / 2 = 780.
        EXPECT_NEAR(edge, whole ? 465 : 780, 1) << whole;
    }
    EXPECT_FLOAT_EQ(view->state().windowEnd, 2.0f);  // the view itself stays zoomed

    // A file that cannot be written is reported, and nothing is left behind.
    chooser.next = ScopeExportChooser::Target{dir.filePath("missing/x.csv"), true};
    EXPECT_TRUE(exportScopeData(host));
    // Exactly one message also shows that the cancelled and the successful exports before it
    // reported nothing.
    ASSERT_EQ(ui.messages.shown.size(), 1u);
    EXPECT_TRUE(ui.messages.shown[0].text.startsWith("Cannot write " + dir.filePath("missing/x.csv")));
    EXPECT_EQ(ui.messages.shown[0].icon, MessageIcon::Warning);
}

// Needs the real main window, because the Tab keys below are sent to the frame and not to the
// view.
class ScopeKeysTest : public FrameFixture {};

TEST_F(ScopeKeysTest, TabTwiceReturnsTheFocusAndEnterTakesTheTypedTime)
{
    build();
    frame->show();
    frame->activateWindow();
    // Focus checks mean nothing while the window is inactive, so the test stops here if activation
    // fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ScopeView* view = frame->scopeView();
    ASSERT_EQ(QApplication::focusWidget(), view->readoutField());
    QTest::keyClick(frame.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->zoomBackButton());
    EXPECT_EQ(view->focusIndex(), ScopeView::kFocusZoomBack);
    QTest::keyClick(frame.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->readoutField());
    // There are two stops, so going backwards from the readout field wraps round to the button.
    // The second Shift+Tab brings the focus back for the typing below.
    QTest::keyClick(frame.get(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view->zoomBackButton());
    QTest::keyClick(frame.get(), Qt::Key_Tab, Qt::ShiftModifier);

    ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
    view->resetView();
    // Selects the old time so that the typed characters replace it instead of being inserted into
    // it.
    view->readoutField()->selectAll();
    QTest::keyClicks(view->readoutField(), "1.0013");
    QTest::keyClick(view->readoutField(), Qt::Key_Return);
    // 1.0013 / 0.004 = 250.3 goes up to sample 251 at 1.004 s, and the field is rewritten to the
    // time that was taken.
    EXPECT_FLOAT_EQ(view->state().readoutTime, 1.004f);
    EXPECT_EQ(view->readoutField()->text(), "1.004");
}

}  // namespace
}  // namespace pl::ui::test
