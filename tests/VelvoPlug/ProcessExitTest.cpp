// A host that returns from main with the plug-in still loaded must end at once, whatever state
// the library is in (and so must one that freed it first). Each state runs in its own child process (ExitHost); a child still running
// after 10 s is a hang, and a child that did not report its state proves nothing.
#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"

namespace {

constexpr unsigned kLimitMs = 10000;

// The states a host can leave the library in when it ends. An editor shown joins this list when
// the editor can be shown.
const char* const kStates[] = {
    "loaded",             // loaded, no instance ever created
    "created-destroyed",  // one instance created and destroyed again
    "freed",              // the same, then FreeLibrary: the units finalise at unload
    "instance-alive",     // one instance still alive
    "rendering",          // a second thread is rendering while main returns
    "rendered",           // a second thread rendered and ended; the instance is alive
};

class ProcessExit : public ::testing::TestWithParam<const char*> {};

TEST_P(ProcessExit, EndsPromptly) {
  const std::string state = GetParam();
  const vptest::ChildResult result = vptest::RunChild(VP_EXIT_HOST_PATH, {VP_PLUGIN_PATH, state}, kLimitMs);
  EXPECT_FALSE(result.TimedOut) << "the host process did not end within 10 s";
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  EXPECT_NE(result.Out.find(state + " reached"), std::string::npos) << result.Out << result.Err;
}

INSTANTIATE_TEST_SUITE_P(States, ProcessExit, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
