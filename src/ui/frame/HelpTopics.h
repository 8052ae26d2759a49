#pragma once
#include <QString>
#include <span>

class QWidget;

namespace pl::ui {

// Where the manual speaks of each window: the window's (or Parameters page's) object name and
// its topic, "page.html#anchor".
struct HelpTopic {
    const char* objectName;
    const char* topic;
};

namespace help_topics {

std::span<const HelpTopic> all();

// The topic of the window `widget` stands in: the nearest widget up its parents with a topic of
// its own; where one of them shows tabs, the topic of the tab in front when it has one (the
// Parameters pages). The main window's topic when nothing nearer has one.
QString forWidget(const QWidget* widget);

inline constexpr const char* kMainWindow = "window.html#main-window";

}  // namespace help_topics

}  // namespace pl::ui
