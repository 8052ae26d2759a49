/*
 * Sends the writable rows in table order, three step numbers per row, and computes the value anew
 * on each run. The step number alone selects the row, so the list built by the constructor must
 * stay unchanged.
 */
#include "engine/ParameterWriteAction.h"

#include "engine/ActionContext.h"

namespace pl::engine {

ParameterWriteAction::ParameterWriteAction(const blocks::ParameterSet& current) : current_(current)
{
    // Only pointers are kept, so the table behind rows() has to outlive this action.
    for (const ParameterRow& row : parameter_codec::rows()) {
        if (row.setCode != 0) writable_.push_back(&row);
    }
}

void ParameterWriteAction::run(ActionContext& ctx)
{
    const int step = ctx.step();
    // With 32 writable rows this is 128 + 96 = 224.
    const int endStep = kFirstStep + 3 * static_cast<int>(writable_.size());
    if (step == kFirstStep) {
        if (ctx.linkBusy()) return;
        ctx.info(" Write Parameter ");
    }
    if (step >= endStep) {
        ctx.finish(ReqWriteParameters, NotifyParametersWritten);
        return;
    }

    const int index = (step - kFirstStep) / 3;
    const int n = kFirstStep + 3 * index;
    const ParameterRow& row = *writable_[static_cast<std::size_t>(index)];
    // The value is taken when the telegram is built; the pages are locked while this runs.
    const std::uint8_t value = parameter_codec::sendByte(row, current_, ctx.engine().TestFunctionMode.load());
    if (ctx.exchange(n, row.setCode, value) == ExchangeResult::Answered) ctx.goTo(n + 3);
}

}  // namespace pl::engine
