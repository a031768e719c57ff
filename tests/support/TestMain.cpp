// Shared test entry: logs stay quiet on stderr unless TEST_VERBOSE is set.
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Log::setStderrEnabled(std::getenv("TEST_VERBOSE") != nullptr);
    return RUN_ALL_TESTS();
}
