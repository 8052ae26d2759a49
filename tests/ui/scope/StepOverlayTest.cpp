// The step analysis overlay and the reference recording of the scope view.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "ScopeFixture.h"
#include "UiTestContext.h"
#include "Workspace.h"
#include "engine/EngineListener.h"
#include "files/ProjectFile.h"
#include "files/ProjectFileHooks.h"
#include "frame/Commands.h"
#include "frame/DialogHost.h"
#include "frame/ProjectFileChooser.h"
#include "picture/ScopeScale.h"
#include "scope/ScopeReference.h"
#include "scope/ScopeView.h"
#include "scope/StepOverlay.h"
#include "session/ProjectWorkspace.h"

namespace pl::ui::test {
namespace {

constexpr double kPeriod = 0.004;
constexpr std::size_t kStepAt = 1000;  // 4 s
constexpr double kDeadTime = 0.2;
constexpr double kTau = 0.5;
const QColor kMark(128, 0, 128);

// A first-order response of channel 2 to a 10 -> 90 % setpoint step on channel 1: after the
// dead time it closes `reach` of the gap with time constant kTau.
void fillFirstOrder(blocks::SampleStore& store, std::size_t n, double reach = 1.0)
{
    for (std::size_t i = 0; i < n; ++i) {
        blocks::Sample s;
        const double t = (static_cast<double>(i) - kStepAt) * kPeriod - kDeadTime;
        s.analog[0] = i < kStepAt ? 10.0f : 90.0f;
        s.analog[1] = static_cast<float>(10.0 + (t > 0 ? 80.0 * reach * (1.0 - std::exp(-t / kTau)) : 0.0));
        store.store(i, s);
    }
}

QString textOf(const Workspace& ws, unsigned n)
{
    return QString::fromStdString(ws.texts.get(n));
}

class StepOverlayTest : public ScopeFixture {
protected:
    StepOverlay::TextLookup lookup()
    {
        return [this](unsigned n) { return textOf(*ws, n); };
    }
};

TEST_F(StepOverlayTest, T63MarkSitsAtTheKnownTimeConstant)
{
    fillFirstOrder(ws->sampleStore, blocks::recordLength(ws->scopeSetup));
    StepOverlay overlay;
    overlay.setFiguresShown(true);
    overlay.update(ws->sampleStore, ws->scopeSetup);
    ASSERT_TRUE(overlay.result().ok());
    ASSERT_TRUE(overlay.result().figures.t63.has_value());
    EXPECT_NEAR(*overlay.result().figures.t63, kDeadTime + kTau, kPeriod);

    // Zoomed in so that one sample period spans several pixels: 4.5 .. 5.0 s over 700.
    state.windowStart = 4.5f;
    state.windowEnd = 5.0f;
    options.overlay = [&](QPainter& p, const QTransform& t, const ScopeViewState& s) {
        overlay.paint(p, t, s, lookup());
    };
    const QImage image = render();
    image.save(QDir::temp().filePath("overlay_t63.png"));
    const double samplePixels = 700.0 / 125.0;
    const double expected = 430.0 + (4.0 + kDeadTime + kTau - 4.5) / 0.5 * 700.0;
    // The dashed mark crosses the plot; find it on a few rows so a gap in the dashes does not
    // hide it, away from the legend and the mark names at the top.
    int found = -1;
    for (int y = 380; y < 420 && found < 0; ++y) {
        for (int x = 430; x <= 1130; ++x) {
            if (at(image, x, y) == kMark) {
                found = x;
                break;
            }
        }
    }
    ASSERT_GE(found, 0);
    EXPECT_NEAR(found, expected, samplePixels);
}

TEST_F(StepOverlayTest, LegendShowsFiguresNotReachedAndProblems)
{
    const std::size_t n = blocks::recordLength(ws->scopeSetup);
    StepOverlay overlay;
    overlay.setFiguresShown(true);

    // Stops at 90 % of the step: no T98, never inside a 2 % band.
    fillFirstOrder(ws->sampleStore, n, 0.9);
    overlay.update(ws->sampleStore, ws->scopeSetup);
    QStringList lines = overlay.legendLines(lookup());
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines.contains("T63\t" + QString::asprintf("%.3f s", *overlay.result().figures.t63)));
    EXPECT_TRUE(lines.contains("T98\tnot reached")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("Settling Time\tnot reached"));
    EXPECT_FALSE(lines.contains("Dead Time\tnot reached"));

    // No step at all: the analysis' own sentence, and no marks.
    fill(blocks::Sample{{50.0f, 50.0f, 0.0f, 0.0f}, {}});
    overlay.update(ws->sampleStore, ws->scopeSetup);
    lines = overlay.legendLines(lookup());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].toStdString(), analysis::step_analysis::describe(
                                          overlay.result(), [&](unsigned k) { return ws->texts.get(k); }));
    options.overlay = [&](QPainter& p, const QTransform& t, const ScopeViewState& s) {
        overlay.paint(p, t, s, lookup());
    };
    const QImage image = render();
    for (int x = 430; x <= 1130; ++x) ASSERT_NE(at(image, x, 400), kMark) << x;

    // The reference's name leads the legend, shown with or without figures.
    overlay.setReferenceName("Valve A");
    overlay.setFiguresShown(false);
    EXPECT_EQ(overlay.legendLines(lookup()), QStringList{"Reference: Valve A"});
}

// Answers the file dialog without showing one.
class ScriptedChooser : public ProjectFileChooser {
public:
    QString next;
    int asked = 0;
    QString chooseOpen(QWidget*, const QString&, const QString&, const QString&) override
    {
        ++asked;
        return std::exchange(next, QString());
    }
    QString chooseSave(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
};

class ScopeLayersTest : public ::testing::Test {
protected:
    ScopeLayersTest()
    {
        blocks::resetToDefaults(ws().scopeSetup);
        view = std::make_unique<ScopeView>(ws(), ui.context.session());
        ws().scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        ws().scopeSetup.AcquisitionTime = 20;
        view->resize(1280, 960);
        view->resetView();
        view->setReferenceChooser(&chooser);
        owner.resize(10, 10);
        stepItem = new QAction(&owner);
        stepItem->setData(CmdStepAnalysis);
    }

    Workspace& ws() { return *ui.workspace; }

    QImage picture() const { return view->picture(QSize(1280, 960), true); }

    // Writes a project whose recording holds channel 2 at `level` and returns its path.
    QString writeProject(const QString& name, float level)
    {
        return writeProject(name, [level](blocks::SampleStore& store) {
            for (std::size_t i = 0; i < 5000; ++i) {
                blocks::Sample s;
                s.analog[0] = 10.0f;
                s.analog[1] = level;
                store.store(i, s);
            }
        });
    }

    QString writeProject(const QString& name, const std::function<void(blocks::SampleStore&)>& fillStore)
    {
        Workspace other;
        blocks::resetToDefaults(other.scopeSetup);
        other.scopeSetup.AcquisitionMode = blocks::ScopeSetup::StepMode;
        other.scopeSetup.AcquisitionTime = 20;
        other.projectInfo.setText(blocks::ProjectInfo::Text::ProjectName, name.toStdString());
        fillStore(other.sampleStore);
        files::ProjectData data = session::projectDataOf(other);
        files::ProjectFileHooks hooks;
        const QString path = dir.filePath(name + ".RGL");
        EXPECT_TRUE(files::writeProjectFile(data, path.toStdString(), hooks).ok());
        return path;
    }

    void fillCurrent(float level)
    {
        for (std::size_t i = 0; i < 5000; ++i) {
            blocks::Sample s;
            s.analog[0] = 10.0f;
            s.analog[1] = level;
            ws().sampleStore.store(i, s);
        }
    }

    UiTestContext ui;
    std::unique_ptr<ScopeView> view;
    ScriptedChooser chooser;
    QWidget owner;
    QAction* stepItem = nullptr;
    NotificationRouter router{ui.context, nullptr};
    DialogHost host{ui.context, &owner, router, nullptr};
    QTemporaryDir dir;
};

TEST_F(ScopeLayersTest, OverlayOffDrawsTheUnchangedPicture)
{
    fillFirstOrder(ws().sampleStore, 5000);
    host.scope = view.get();
    // The picture drawn by the painter alone, with no layer of the view.
    ScopeViewState s = view->state();
    s.labelHeight = 30;
    ScopePaintOptions plain;
    plain.labelFont = ScopePaintOptions::screenFont(false);
    const QImage before = scope_painter::render(
        QSize(1280, 960), s, {ws().sampleStore, ws().scopeSetup, view->pictureTexts()}, plain);
    EXPECT_EQ(picture(), before);

    ASSERT_TRUE(toggleStepAnalysis(host));
    EXPECT_TRUE(view->stepAnalysis());
    EXPECT_TRUE(stepItem->isChecked());
    EXPECT_NE(picture(), before);

    ASSERT_TRUE(toggleStepAnalysis(host));
    EXPECT_FALSE(stepItem->isChecked());
    EXPECT_EQ(picture(), before);
}

TEST_F(ScopeLayersTest, FiguresFollowTheEndOfARecordingAndAProjectLoad)
{
    host.scope = view.get();
    fillCurrent(50.0f);
    ASSERT_TRUE(toggleStepAnalysis(host));
    EXPECT_FALSE(view->stepOverlay().result().ok());

    fillFirstOrder(ws().sampleStore, 5000);
    view->engineNotification({engine::NotifyAcquisitionStopped, 0});
    EXPECT_TRUE(view->stepOverlay().result().ok());

    fillCurrent(50.0f);
    view->resetView();  // what a loaded or new project does
    EXPECT_FALSE(view->stepOverlay().result().ok());

    // A new recording clears the old figures until it ends.
    fillFirstOrder(ws().sampleStore, 5000);
    view->engineNotification({engine::NotifyAcquisitionStopped, 0});
    view->prepareAcquisition();
    EXPECT_FALSE(view->stepOverlay().hasResult());
}

TEST_F(ScopeLayersTest, ReferenceIsDrawnBehindTheCurrentTraces)
{
    host.scope = view.get();
    fillCurrent(50.0f);
    const QImage alone = picture();
    const int y50 = scope_scale::unipolarY(view->state(), 50.0f);
    const int y30 = scope_scale::unipolarY(view->state(), 30.0f);
    const QColor green(0, 255, 0);
    const QColor pale = ScopeReference::paleColour(1);
    ASSERT_EQ(QColor(alone.pixel(700, y50)), green);

    // Same level: the current trace covers the reference.
    chooser.next = writeProject("Same", 50.0f);
    ASSERT_TRUE(loadReference(host));
    ASSERT_NE(view->reference(), nullptr);
    EXPECT_EQ(view->reference()->name(), "Same");
    QImage both = picture();
    EXPECT_EQ(QColor(both.pixel(700, y50)), green);

    // Loading again replaces it; a lower level shows pale where the current trace is not.
    chooser.next = writeProject("Lower", 30.0f);
    ASSERT_TRUE(loadReference(host));
    EXPECT_EQ(view->reference()->name(), "Lower");
    both = picture();
    both.save(QDir::temp().filePath("overlay_reference.png"));
    EXPECT_EQ(QColor(both.pixel(700, y30)), pale);
    EXPECT_EQ(QColor(alone.pixel(700, y30)), QColor(255, 255, 255));
    EXPECT_EQ(QColor(both.pixel(700, y50)), green);
    EXPECT_EQ(view->stepOverlay().referenceName(), "Lower");

    // The workspace keeps its own recording and project.
    EXPECT_FLOAT_EQ(ws().sampleStore.analog(1, 100), 50.0f);
    EXPECT_EQ(ws().projectInfo.text(blocks::ProjectInfo::Text::ProjectName), "");
    EXPECT_TRUE(ui.messages.shown.empty());

    // Cancelling the dialog removes the reference.
    ASSERT_TRUE(loadReference(host));
    EXPECT_EQ(chooser.asked, 3);
    EXPECT_EQ(view->reference(), nullptr);
    EXPECT_EQ(picture(), alone);
}

TEST_F(ScopeLayersTest, FiguresAndReferenceShareThePicture)
{
    host.scope = view.get();
    fillFirstOrder(ws().sampleStore, 5000);
    // The reference: the same step, its response delayed by half a second more.
    chooser.next = writeProject("Before repair", [](blocks::SampleStore& store) {
        blocks::SampleStore current;
        fillFirstOrder(current, 5000);
        for (std::size_t i = 0; i < 5000; ++i) {
            blocks::Sample s;
            s.analog[0] = current.analog(0, i);
            s.analog[1] = current.analog(1, i >= 125 ? i - 125 : 0);
            store.store(i, s);
        }
    });
    ASSERT_TRUE(loadReference(host));
    ASSERT_TRUE(toggleStepAnalysis(host));
    const QStringList lines = view->stepOverlay().legendLines(
        [this](unsigned n) { return QString::fromStdString(ws().texts.get(n)); });
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "Reference: Before repair");
    EXPECT_TRUE(lines[3].startsWith("T63\t"));

    const QImage image = picture();
    image.save(QDir::temp().filePath("overlay_both.png"));
    // Just after the current response starts the reference is still flat: pale at 10 %.
    const double x = 430 + (4.0 + kDeadTime + 0.3) / 20.0 * 700;
    const int y10 = scope_scale::unipolarY(view->state(), 10.0f);
    bool pale = false;
    for (int dy = -2; dy <= 2; ++dy)
        pale = pale || QColor(image.pixel(static_cast<int>(x), y10 + dy)) == ScopeReference::paleColour(1);
    EXPECT_TRUE(pale);
}

TEST_F(ScopeLayersTest, TheLegendGoesToACornerTheTracesLeaveFree)
{
    host.scope = view.get();
    // Both traces run along the top, through the legend's usual corner.
    for (std::size_t i = 0; i < 5000; ++i) {
        blocks::Sample s;
        s.analog[0] = 95.0f;
        s.analog[1] = 95.0f;
        ws().sampleStore.store(i, s);
    }
    chooser.next = writeProject("Before repair", 30.0f);
    ASSERT_TRUE(loadReference(host));
    const QImage image = picture();
    const int y95 = scope_scale::unipolarY(view->state(), 95.0f);
    // The traces stay in sight where the legend would have covered them.
    EXPECT_EQ(QColor(image.pixel(1100, y95)), QColor(0, 255, 255));
    // The legend's frame stands at the bottom right instead.
    bool framed = false;
    for (int x = 1110; x <= 1125 && !framed; ++x) {
        for (int y = 560; y <= 595 && !framed; ++y) framed = QColor(image.pixel(x, y)) == QColor(0, 0, 0);
    }
    EXPECT_TRUE(framed);
}

TEST_F(ScopeLayersTest, TheLegendLeavesTheReferenceTracesInSightToo)
{
    host.scope = view.get();
    fillFirstOrder(ws().sampleStore, 5000);
    // Flat at 10 % and 30 %: with the step's own traces along the top, every corner of the
    // plot is crossed by some trace.
    chooser.next = writeProject("Flat", 30.0f);
    ASSERT_TRUE(loadReference(host));
    ASSERT_TRUE(toggleStepAnalysis(host));
    const QImage image = picture();
    struct Trace {
        float level;
        QColor colour;
    };
    const Trace traces[] = {{10.0f, ScopeReference::paleColour(0)},
                            {30.0f, ScopeReference::paleColour(1)},
                            {90.0f, QColor(0, 255, 255)}};
    for (const Trace& t : traces) {
        const int y = scope_scale::unipolarY(view->state(), t.level);
        for (int x = 700; x <= 1110; x += 10) {
            bool seen = false;
            for (int dy = -2; dy <= 2; ++dy) seen = seen || QColor(image.pixel(x, y + dy)) == t.colour;
            EXPECT_TRUE(seen) << t.level << " % at x " << x;
        }
    }
}

TEST_F(ScopeLayersTest, AnUnreadableReferenceChangesNothing)
{
    host.scope = view.get();
    fillCurrent(50.0f);
    chooser.next = writeProject("Kept", 30.0f);
    ASSERT_TRUE(loadReference(host));
    const QImage shown = picture();

    QFile shortFile(dir.filePath("short.RGL"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(20000, '\1'));
    shortFile.close();
    QDir(dir.path()).mkdir("folder.RGL");

    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c : {Case{"missing.RGL", "No such file"}, Case{"folder.RGL", "not a regular file"},
                          Case{"short.RGL", "the file holds 20000 bytes; a project file holds 173624"}}) {
        ui.messages.clear();
        chooser.next = dir.filePath(c.file);
        ASSERT_TRUE(loadReference(host));
        ASSERT_EQ(ui.messages.shown.size(), 1u) << c.file;
        EXPECT_TRUE(ui.messages.shown[0].text.startsWith("The reference recording could not be read from " +
                                                         dir.filePath(c.file)))
            << ui.messages.shown[0].text.toStdString();
        EXPECT_TRUE(ui.messages.shown[0].text.contains(c.reason)) << ui.messages.shown[0].text.toStdString();
        ASSERT_NE(view->reference(), nullptr);
        EXPECT_EQ(view->reference()->name(), "Kept");
        EXPECT_EQ(picture(), shown);
    }
    EXPECT_FLOAT_EQ(ws().sampleStore.analog(1, 100), 50.0f);
}

}  // namespace
}  // namespace pl::ui::test
