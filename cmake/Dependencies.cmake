# The outside libraries, as imported targets for both trees:
#   vp::zlib, vp::spng (libspng), vp::freetype.
# Windows: static libraries cross-built by tools/fetch-deps into VP_DEPS_PREFIX (zlib from
# Debian's libz-mingw-w64-dev); natively Debian's -dev packages through pkg-config.
include_guard(GLOBAL)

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
  pkg_check_modules(VP_ZLIB REQUIRED IMPORTED_TARGET GLOBAL zlib)
  pkg_check_modules(VP_SPNG REQUIRED IMPORTED_TARGET GLOBAL spng)
  pkg_check_modules(VP_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
  add_library(vp::zlib ALIAS PkgConfig::VP_ZLIB)
  add_library(vp::spng ALIAS PkgConfig::VP_SPNG)
  add_library(vp::freetype ALIAS PkgConfig::VP_FREETYPE)
endif()
