# Bitmap file codecs (BMP, PNG, TGA) and their TDIB glue; included twice:
#   from src/graphics/CMakeLists.txt (after vp_graphics is defined): the codec library
#     vp_dibcodec with the PNG dependency (libspng + zlib), linked into vp_graphics;
#   from tests/graphics/CMakeLists.txt: the codec and file tests.
# Windows: libspng and FreeType are static libraries cross-built by tools/fetch-deps into
# VP_DEPS_PREFIX; natively they come from Debian's -dev packages through pkg-config.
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
  endif()
  return()
endif()

if(NOT TARGET vp::spng)
  if(WIN32)
    set(VP_DEPS_PREFIX "${CMAKE_SOURCE_DIR}/build/_deps/win32-prefix" CACHE PATH
        "prefix of the libraries tools/fetch-deps cross-builds (libspng, FreeType)")
    foreach(_lib spng_static freetype)
      if(NOT EXISTS "${VP_DEPS_PREFIX}/lib/lib${_lib}.a")
        message(FATAL_ERROR "${VP_DEPS_PREFIX}/lib/lib${_lib}.a is missing: run tools/fetch-deps")
      endif()
    endforeach()
    find_library(VP_MINGW_ZLIB NAMES libz.a REQUIRED)
    add_library(vp::zlib STATIC IMPORTED GLOBAL)
    set_target_properties(vp::zlib PROPERTIES IMPORTED_LOCATION "${VP_MINGW_ZLIB}")
    add_library(vp::spng STATIC IMPORTED GLOBAL)
    set_target_properties(vp::spng PROPERTIES
      IMPORTED_LOCATION "${VP_DEPS_PREFIX}/lib/libspng_static.a"
      INTERFACE_INCLUDE_DIRECTORIES "${VP_DEPS_PREFIX}/include"
      INTERFACE_COMPILE_DEFINITIONS SPNG_STATIC
      INTERFACE_LINK_LIBRARIES vp::zlib)
    add_library(vp::freetype STATIC IMPORTED GLOBAL)
    set_target_properties(vp::freetype PROPERTIES
      IMPORTED_LOCATION "${VP_DEPS_PREFIX}/lib/libfreetype.a"
      INTERFACE_INCLUDE_DIRECTORIES "${VP_DEPS_PREFIX}/include/freetype2"
      INTERFACE_LINK_LIBRARIES vp::zlib)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VP_SPNG REQUIRED IMPORTED_TARGET GLOBAL spng)
    pkg_check_modules(VP_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
    add_library(vp::spng ALIAS PkgConfig::VP_SPNG)
    add_library(vp::freetype ALIAS PkgConfig::VP_FREETYPE)
  endif()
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
