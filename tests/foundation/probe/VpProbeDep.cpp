// A dependency of the probe module: loading the probe by path must find it in the probe's folder.
#ifdef _WIN32
#define VP_PROBE_EXPORT extern "C" __declspec(dllexport)
#else
#define VP_PROBE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VP_PROBE_EXPORT int VpProbeDepValue() {
  return 42;
}
