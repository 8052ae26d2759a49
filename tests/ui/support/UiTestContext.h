#pragma once
#include <memory>

#include "RecordingMessageService.h"
#include "Workspace.h"
#include "shell/UiContext.h"
#include "text/Texts.h"

namespace pl::ui::test {

// A fresh workspace, the built-in texts (no language library) and recorded message boxes:
// everything a widget under test needs, independent of every other test.
struct UiTestContext {
    std::unique_ptr<Workspace> workspace = std::make_unique<Workspace>();
    RecordingMessageService messages;
    UiContext context{*workspace, workspace->texts, messages};

    UiTestContext()
    {
        workspace->texts.setMissingReporter([this](const std::string& text, const std::string& caption) {
            messages.inform(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
        });
    }
};

}  // namespace pl::ui::test
