// The loader's debugger output on Windows.
#include <windows.h>

#include "DSP_IPP.h"

void WriteDspDebugLine(const char* Line) { OutputDebugStringA(Line); }
