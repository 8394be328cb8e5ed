// A module for the loader tests: one export that calls into its own dependency.
#ifdef _WIN32
#define VP_PROBE_EXPORT extern "C" __declspec(dllexport)
#define VP_PROBE_IMPORT extern "C" __declspec(dllimport)
#else
#define VP_PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#define VP_PROBE_IMPORT extern "C"
#endif

VP_PROBE_IMPORT int VpProbeDepValue();

VP_PROBE_EXPORT int VpProbeAnswer() {
  return VpProbeDepValue() + 1;
}
