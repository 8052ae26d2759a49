#include "UiContext.h"

#include "text/Texts.h"

namespace pl::ui {

QString UiContext::text(unsigned n) const
{
    return QString::fromStdString(texts_.get(n));
}

QString UiContext::builtIn(unsigned n)
{
    return QString::fromStdString(text::Texts::builtIn(n));
}

}  // namespace pl::ui
