# The editor knob through the knob painter against the renderer-only knob at the same scale.
if(TARGET vp_renderer AND NOT WIN32)
  vp_bench(KnobBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/KnobBench.cpp LIBS vp_knobs vp_renderer)
  if(TARGET KnobBench)
    target_include_directories(KnobBench PRIVATE ${VP_RENDERER_SOURCE_DIR})
  endif()
endif()
