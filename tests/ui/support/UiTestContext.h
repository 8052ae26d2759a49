#pragma once
#include <memory>

#include "RecordingMessageService.h"
#include "Workspace.h"
#include "engine/Device.h"
#include "shell/UiContext.h"
#include "text/Texts.h"

namespace pl::ui::test {

// A fresh workspace with a device of its own, the built-in texts (no language library) and
// recorded message boxes: everything a widget under test needs, independent of every other
// test. The test may set the device's words the engine would set; the widget reaches them only
// through the context's session.
struct UiTestContext {
    std::unique_ptr<Workspace> workspace = std::make_unique<Workspace>();
    std::unique_ptr<engine::Device> device = std::make_unique<engine::Device>(workspace->flags.testMode);
    RecordingMessageService messages;
    UiContext context{*workspace, *device, workspace->texts, messages};

    UiTestContext()
    {
        workspace->texts.setMissingReporter([this](const std::string& text, const std::string& caption) {
            messages.inform(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
        });
    }
};

}  // namespace pl::ui::test
