#pragma once

namespace pl::engine {

class ActionContext;

// One action of the engine: a block of numbered steps. The engine calls run() once per pass
// while ActionStep lies in the action's block of kActionTable;
// run() does one small thing for ctx.step() and moves on with ctx.goTo()/ctx.next(), or
// returns without moving to wait. The action object keeps whatever it needs between steps.
class Action {
public:
    virtual ~Action() = default;
    virtual void run(ActionContext& ctx) = 0;
};

}  // namespace pl::engine
