# Tests of the vector renderer (vp_renderer, the module's "AggCreateInstance").
# Behaviour and degenerate input, and the span stages against AGG's, in both trees; the module export smoke test in both trees;
# the comparison with the complete AGG library only natively, where that library exists.
vp_test(RendererBehaviourTest SOURCES RendererBehaviourTest.cpp LIBS vp_renderer)
if(TARGET RendererBehaviourTest)
  target_include_directories(RendererBehaviourTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
endif()
# The renderer's span stages against the AGG header pieces they repeat (both trees).
vp_test(RendererSpanTest SOURCES RendererSpanTest.cpp LIBS vp_renderer)
if(TARGET RendererSpanTest)
  target_include_directories(RendererSpanTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
  target_include_directories(RendererSpanTest SYSTEM PRIVATE /usr/include/agg2)
endif()

if(TARGET dov_ozuz2)
  vp_test(RendererModuleTest SOURCES RendererModuleTest.cpp LIBS vp_foundation)
  if(TARGET RendererModuleTest)
    add_dependencies(RendererModuleTest dov_ozuz2)
    target_include_directories(RendererModuleTest PRIVATE ${VP_RENDERER_SOURCE_DIR}/../include)
    if(WIN32)
      # Windows finds the module next to the test program by its bare name.
      add_custom_command(TARGET RendererModuleTest POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:dov_ozuz2>
                $<TARGET_FILE_DIR:RendererModuleTest>)
      target_compile_definitions(RendererModuleTest PRIVATE
        RENDERER_MODULE="$<TARGET_FILE_NAME:dov_ozuz2>")
    else()
      target_compile_definitions(RendererModuleTest PRIVATE RENDERER_MODULE="$<TARGET_FILE:dov_ozuz2>")
    endif()
  endif()
endif()

if(NOT WIN32)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(VP_FULL_AGG IMPORTED_TARGET libagg)
    pkg_check_modules(VP_SPNG IMPORTED_TARGET spng)
  endif()
  if(VP_FULL_AGG_FOUND AND VP_SPNG_FOUND)
    vp_test(RendererReferenceTest SOURCES RendererReferenceTest.cpp
      LIBS vp_renderer PkgConfig::VP_FULL_AGG PkgConfig::VP_SPNG)
    if(TARGET RendererReferenceTest)
      target_include_directories(RendererReferenceTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
    endif()
  endif()
endif()
# The sort-free cell rasteriser against AGG's scanline rasteriser (both trees).
vp_test(RendererCellRasterTest SOURCES RendererCellRasterTest.cpp LIBS vp_renderer)
if(TARGET RendererCellRasterTest)
  target_include_directories(RendererCellRasterTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
  target_include_directories(RendererCellRasterTest SYSTEM PRIVATE /usr/include/agg2)
endif()
