# Build helpers shared by every folder: libraries, tests, benchmarks and fuzz targets.
#
#   vp_test(NAME SOURCES a.cpp b.cpp LIBS lib... [LABELS gui ...])
#       one GoogleTest executable registered as one CTest test (both trees). Label "tsan" adds it
#       to the ThreadSanitizer tree's suite, "gui" serialises it on the shared X display.
#   vp_bench(NAME SOURCES ... LIBS ...)       Google Benchmark program (native bench tree only).
#   vp_fuzz(NAME SOURCES ... LIBS ...)        libFuzzer target (native clang tree only).

include_guard(GLOBAL)

set(VP_ROOT ${CMAKE_SOURCE_DIR})
# The outside conformance sets (BMP and PNG suites) that the codec tests read.
set(VP_DATA_DIR ${CMAKE_SOURCE_DIR}/data/conformance)
set(VP_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(VP_SHARED_DIST_DIR ${VP_DIST_DIR}/Shared)

function(vp_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT VP_BUILD_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  if(WIN32)
    target_link_libraries(${name} PRIVATE ${T_LIBS} vp_test_support vp_test_main GTest::gmock GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} vp_test_support GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    VP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VP_DATA_DIR="${VP_DATA_DIR}"
    VP_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${T_LABELS})
  if(WIN32)
    list(APPEND labels win32)
  else()
    list(APPEND labels native)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
  if("tsan" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY VP_TSAN_TESTS ${name})
  endif()
  if("gui" IN_LIST T_LABELS)
    # Tests with windows share one X display: run them one at a time.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
    if(WIN32)
      # Once more with Wine's heap checking, so that a write after free shows (tools/heap-check).
      add_test(NAME ${name}Heap COMMAND bash ${CMAKE_SOURCE_DIR}/tools/heap-check $<TARGET_FILE:${name}> ${CMAKE_SOURCE_DIR})
      set_tests_properties(${name}Heap PROPERTIES LABELS "gui;win32;heap" TIMEOUT 600 RESOURCE_LOCK display)
    endif()
  endif()
endfunction()

function(vp_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VP_BUILD_BENCH)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} vp_bench_support benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY VP_BENCHMARKS ${name})
endfunction()

function(vp_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VP_BUILD_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY VP_FUZZERS ${name})
endfunction()
