/*
 * Has the simulator answer with the reply length the port state currently expects.
 */
#include "engine/PortEngineLink.h"

namespace pl::engine {

void PortEngineLink::simulate(std::uint8_t code)
{
    simulator_.answerCode(code, port_.state().ExpectedReplyLength.load());
}

}  // namespace pl::engine
