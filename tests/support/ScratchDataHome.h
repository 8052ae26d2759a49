#pragma once
// Points XDG_DATA_HOME of a test program, and so of every program it starts, at a folder of
// its own for the length of the run: the programs keep the valve history there by default,
// and a test must never write into the user's real one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace pl::test {

class ScratchDataHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pl-data-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            // No scratch folder: stop rather than let the programs reach the real one.
            GTEST_FAIL() << "no scratch data folder";
        }
        folder_ = pattern;
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    static const std::string& folder() { return folder_; }

private:
    static inline std::string folder_;
};

}  // namespace pl::test
