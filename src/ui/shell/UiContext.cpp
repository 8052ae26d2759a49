/*
 * Builds the valve session over the workspace's records and flags, and converts numbered texts
 * from UTF-8 to QString for the windows.
 */
#include "UiContext.h"

#include "Workspace.h"
#include "session/ValveSession.h"
#include "text/Texts.h"

namespace pl::ui {

UiContext::UiContext(Workspace& workspace, engine::Device& device, text::Texts& texts,
                     MessageService& messages)
    : workspace_(workspace),
      texts_(texts),
      messages_(messages),
      session_(std::make_unique<session::ValveSession>(workspace.records(), device, workspace.flags))
{
}

// Defined here because deleting the session needs its complete type, which the header only
// forward-declares.
UiContext::~UiContext() = default;

QString UiContext::text(unsigned n) const
{
    return QString::fromStdString(texts_.get(n));
}

QString UiContext::builtIn(unsigned n)
{
    return QString::fromStdString(text::Texts::builtIn(n));
}

}  // namespace pl::ui
