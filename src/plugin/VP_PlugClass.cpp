#include "VP_PlugClass.h"

// The offsets the host reads are part of the binary contract (32-bit Windows build).
#if defined(_WIN32) && defined(__i386__)
static_assert(sizeof(void*) == 4 && sizeof(HostWindow) == 4);
static_assert(sizeof(TVelvoPlug) == kPlugBaseSize);
static_assert(sizeof(PlugInfo) == 156);
static_assert(sizeof(TVelvoPlugTable) == 20 * sizeof(void*));
static_assert(offsetof(TPlugHost, AppWindow) == 12);
static_assert(offsetof(PreviewRequest, Width) == 16 && offsetof(PreviewRequest, Height) == 20);
#endif

// Operations unknown to this system: each does nothing and answers 0.
int32_t VP_STDCALL TVelvoPlug::Further8() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further9() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further10() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further11() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further12() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further13() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further14() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further15() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further16() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further17() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further18() { return 0; }
int32_t VP_STDCALL TVelvoPlug::Further19() { return 0; }
