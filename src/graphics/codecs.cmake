# Bitmap file codecs (BMP, PNG, TGA) and their TDIB glue; included twice:
#   from src/graphics/CMakeLists.txt (after vp_graphics is defined): the codec library
#     vp_dibcodec with the PNG dependency (libspng + zlib), linked into vp_graphics;
#   from tests/graphics/CMakeLists.txt: the codec and file tests.
# The libraries themselves are imported targets of cmake/Dependencies.cmake.
get_filename_component(_vp_codecs_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests/graphics$")
  set(_vp_t ${_vp_codecs_root}/tests/graphics)
  vp_test(DIBmpCodecTest
    SOURCES ${_vp_t}/DIBmpCodecTest.cpp ${_vp_t}/DIBmpCodecConformanceTest.cpp
            ${_vp_t}/DIBmpCodecTestSupport.cpp
    LIBS vp_dibcodec vp::spng)
  if(TARGET vp_graphics)
    vp_test(DIBmpFilesTest
      SOURCES ${_vp_t}/DIBmpFilesTest.cpp ${_vp_t}/DIBmpCodecTestSupport.cpp
      LIBS vp_graphics vp_dibcodec vp::spng)
    if(NOT WIN32)  # counts the bytes held through malloc_usable_size
      vp_test(DIBmpFilesMemoryTest
        SOURCES ${_vp_t}/DIBmpFilesMemoryTest.cpp ${_vp_t}/DIBmpCodecTestSupport.cpp
        LIBS vp_graphics vp_dibcodec vp::spng)
    endif()
  endif()
  return()
endif()

add_library(vp_dibcodec STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DIBmpCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DIBmpCodecBmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DIBmpCodecPng.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DIBmpCodecTga.cpp)
target_include_directories(vp_dibcodec PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_dibcodec PRIVATE vp::spng)

# The TDIB glue (DIBmpFiles*.cpp) is part of vp_graphics; the codecs are built once, here, and
# linked into it (fuzzers and codec tests use vp_dibcodec alone).
if(TARGET vp_graphics)
  get_target_property(_vp_graphics_sources vp_graphics SOURCES)
  list(FILTER _vp_graphics_sources EXCLUDE REGEX "DIBmpCodec[^/]*\\.cpp$")
  set_property(TARGET vp_graphics PROPERTY SOURCES ${_vp_graphics_sources})
  target_link_libraries(vp_graphics PUBLIC vp_dibcodec)
endif()

# Load benchmarks of the codecs (native bench tree only).
vp_bench(DIBmpCodecBench SOURCES ${_vp_codecs_root}/bench/graphics/DIBmpCodecBench.cpp
  LIBS vp_dibcodec vp::spng)
