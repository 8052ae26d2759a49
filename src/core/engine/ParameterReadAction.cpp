/*
 * Walks the shared row table with one exchange per row, each row owning three step numbers, and
 * hands each answer to applyRead together with the hold. READ_VALID drops at the first step and
 * rises only at the end step, so a read that stops early leaves the set marked invalid.
 */
#include "engine/ParameterReadAction.h"

#include "engine/ActionContext.h"

namespace pl::engine {

void ParameterReadAction::run(ActionContext& ctx)
{
    const auto rows = parameter_codec::rows();
    const int step = ctx.step();
    const int endStep = kFirstExchange + 3 * static_cast<int>(rows.size());
    static_assert(kLastStep == kFirstExchange + 3 * 33);

    if (step == kFirstStep) {
        deviceSet_.READ_VALID = 0;
        hold_ = ParameterReadHold{};
        ctx.info("Read Parameter");
        ctx.goTo(kFirstExchange);
        return;
    }
    if (step == endStep) {
        ctx.engine().AnswerErrorCount.store(0);
        deviceSet_.READ_VALID = 1;
        ctx.finish(ReqReadParameters, NotifyParametersRead);
        return;
    }

    // A row's three steps lead back to its first: 20, 21 and 22 give index 1 and n 20.
    const int index = (step - kFirstExchange) / 3;
    const int n = kFirstExchange + 3 * index;
    const ParameterRow& row = rows[static_cast<std::size_t>(index)];
    if (ctx.exchange(n, row.readCode, 0) != ExchangeResult::Answered) return;

    const int echo = parameter_codec::applyRead(row, ctx.reply()[1], deviceSet_, hold_);
    if (echo >= 0) {
        ctx.engine().TestFunctionModeEcho.store(echo);
        ctx.engine().TestFunctionEchoValid.store(1);
    }
    ctx.goTo(n + 3);
}

}  // namespace pl::engine
