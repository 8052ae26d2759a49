/*
 * Finds the manual topic for a widget by comparing object names with a fixed table. The search
 * climbs from the widget through its parents, and at each window looks at the front tab before the
 * window's own name. A window or page therefore gets its topic through its setObjectName text,
 * which must equal the table entry exactly.
 */
#include "frame/HelpTopics.h"

#include <QTabWidget>
#include <QWidget>
#include <array>

namespace pl::ui {

namespace {

// The size must match the number of entries: one too many fails to compile, while one too few
// leaves an entry of null pointers in what all() returns.
constexpr std::array<HelpTopic, 27> kHelpTopics{{
    {"mainFrame", help_topics::kMainWindow},
    {"projectInfoDialog", "window.html#project-info"},
    {"aboutDialog", "window.html#about"},
    {"helpWindow", "window.html#help"},
    {"manualWindow", "window.html#help"},
    {"serialPortDialog", "start.html#serial-port-dialog"},
    {"parametersDialog", "parameters.html#parameters-dialog"},
    {"page120", "parameters.html#page-control"},
    {"page121", "parameters.html#page-setpoint"},
    {"page118", "parameters.html#page-analog"},
    {"page117", "parameters.html#page-autosafe"},
    {"page116", "parameters.html#page-digital-input"},
    {"page115", "parameters.html#page-display-keys"},
    {"page113", "parameters.html#page-digital-out"},
    {"page107", "parameters.html#page-error"},
    {"scopeSetupDialog", "scope.html#scope-setup"},
    {"valveInfoDialog", "diagnosis.html#valve-info"},
    {"statusInfoDialog", "diagnosis.html#status-info"},
    {"serialSetpointDialog", "diagnosis.html#serial-setpoint"},
    {"testFunctionDialog", "diagnosis.html#test-function"},
    {"debugDialog", "diagnosis.html#debug"},
    {"valveHistoryDialog", "diagnosis.html#valve-history"},
    {"calibrationDialog", "calibration.html#calibration-dialog"},
    {"calibrationMatrixDialog", "calibration.html#calibration-matrix"},
    {"calibrationSettingsDialog", "calibration.html#calibration-settings"},
    {"selectPrintDialog", "print.html#select-print"},
    {"longTermView", "longterm.html#long-term-view"},
}};

const char* ownHelpTopic(const QWidget* widget)
{
    const QString name = widget->objectName();
    // Unnamed widgets are common on the way up, and skipping the table for them changes nothing in
    // the result.
    if (name.isEmpty()) return nullptr;
    for (const HelpTopic& t : kHelpTopics) {
        if (name == QLatin1String(t.objectName)) return t.topic;
    }
    return nullptr;
}

}  // namespace

std::span<const HelpTopic> help_topics::all()
{
    // The span points into the static table and stays valid for the whole run.
    return kHelpTopics;
}

QString help_topics::forWidget(const QWidget* widget)
{
    // The climb does not stop at a window: an unlisted dialog takes the topic of the window that
    // owns it. With the focus on a button of parametersDialog and page121 in front, the result is
    // "parameters.html#page-setpoint", not the dialog's own topic.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // A window with tabs speaks of the tab in front, wherever the focus is in it.
        if (w->isWindow()) {
            for (const QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
                const QWidget* front = tabs->currentWidget();
                // findChildren also returns tabs inside dialogs owned by this window; comparing
                // window() leaves those out. A tab widget without pages has no front page.
                if (tabs->window() != w || front == nullptr) continue;
                // The page may sit inside a frame of the tab (a scroll area).
                if (const char* topic = ownHelpTopic(front)) return QString::fromLatin1(topic);
                for (const QWidget* inner : front->findChildren<QWidget*>()) {
                    if (const char* topic = ownHelpTopic(inner)) return QString::fromLatin1(topic);
                }
            }
        }
        if (const char* topic = ownHelpTopic(w)) return QString::fromLatin1(topic);
    }
    return QString::fromLatin1(help_topics::kMainWindow);
}

}  // namespace pl::ui
