# The vector renderer against the complete AGG library (native only: its compiled part exists
# there), drawing the same paths into the same pixels.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(VP_FULL_AGG_BENCH IMPORTED_TARGET libagg)
endif()
if(VP_FULL_AGG_BENCH_FOUND)
  vp_bench(RendererBench SOURCES RendererBench.cpp LIBS vp_renderer PkgConfig::VP_FULL_AGG_BENCH)
  if(TARGET RendererBench)
    target_include_directories(RendererBench PRIVATE ${VP_RENDERER_SOURCE_DIR})
  endif()
endif()
