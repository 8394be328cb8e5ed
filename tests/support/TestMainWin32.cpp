// The Windows test programs' entry. Once the tests have run and their results are written, the
// process ends at once with the verdict: a test program exits with the library's units still
// initialised and the font-cache module's worker threads alive, and that exit path is not what these
// programs test (the exit tests in tests/VelvoPlug do, in a real host's shape, with the library
// loaded as a DLL). Ending here keeps a slow or stuck teardown from turning a passed run into a
// timeout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const int Result = RUN_ALL_TESTS();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(Result));
  return Result;
}
