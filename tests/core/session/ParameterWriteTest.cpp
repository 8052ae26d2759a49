// The desktop's and the tool's way to ask for a parameter write.
#include <gtest/gtest.h>

#include <limits>

#include "session/ParameterWrite.h"

namespace pl::session {
namespace {

TEST(ParameterWrite, RequestsOnlyASoundSet)
{
    Workspace ws;
    ws.parameterSet = blocks::builtInDefaults();
    ws.parameterSet.WINDOW_SIZE = std::numeric_limits<float>::infinity();
    const auto refused = requestParameterWrite(ws, engine::ReqReadParameters);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->field, "WINDOW_SIZE");
    EXPECT_TRUE(ws.control.idle());

    ws.parameterSet.WINDOW_SIZE = 3.0f;
    EXPECT_FALSE(requestParameterWrite(ws, engine::ReqReadParameters).has_value());
    EXPECT_EQ(ws.control.requests(), engine::ReqWriteParameters | engine::ReqReadParameters);
}

}  // namespace
}  // namespace pl::session
