// Loads the test module that lacks ippsMul_32f with the real debugger output, so a run under
// WINEDEBUG=+debugstr shows the line OutputDebugStringA received (see DSP_IPPDebugOutput.sh).
#include <cstdio>

#include "DSP_IPP.h"

int main(int ArgumentCount, char** Arguments) {
  if (ArgumentCount < 2) return 2;
  DspIppTesting::LoadFromPath(Arguments[1]);
  const bool Served = ippsMul_32f != nullptr;
  UnloadDspLibrary();
  return Served ? 0 : 1;
}
