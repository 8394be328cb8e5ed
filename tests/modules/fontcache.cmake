# Tests of the font-cache module: the engine in-process (native and Windows), the timer and pool
# (also under ThreadSanitizer), and on Windows the real DLL loaded from the shared folder.
vp_test(FontCacheTest
  SOURCES FontCacheEngineTest.cpp
  LIBS vp_fontcache)
vp_test(FontCacheServicesTest
  SOURCES FontCacheServicesTest.cpp
  LIBS vp_fontcache
  LABELS tsan)
if(NOT WIN32)
  vp_test(FontCacheSharedObjectTest SOURCES FontCacheSharedObjectTest.cpp LIBS vp_fontcache_api ${CMAKE_DL_LIBS})
  if(TARGET FontCacheSharedObjectTest)
    add_dependencies(FontCacheSharedObjectTest RivizIdorOvevo)
    target_compile_definitions(FontCacheSharedObjectTest PRIVATE VP_SHARED_DIST_DIR="${VP_SHARED_DIST_DIR}")
  endif()
endif()
if(WIN32)
  vp_test(FontCacheModuleTest
    SOURCES FontCacheModuleTest.cpp
    LIBS vp_fontcache_api
    LABELS gui)
  if(TARGET FontCacheModuleTest)
    add_dependencies(FontCacheModuleTest RivizIdorOvevo)
    target_compile_definitions(FontCacheModuleTest PRIVATE VP_SHARED_DIST_DIR="${VP_SHARED_DIST_DIR}")
  endif()
endif()
# The reference sheet (native tree only: where the sheet's PNG library is built).
if(TARGET vp_fontsheet)
  vp_test(FontCacheSheetTest SOURCES FontCacheSheetTest.cpp LIBS vp_fontsheet)
  if(TARGET FontCacheSheetTest)
    target_compile_definitions(FontCacheSheetTest PRIVATE
      VP_FONTSHEET_REFERENCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/reference"
      VP_ARTWORK_FONTS_DIR="${VP_SHARED_DIST_DIR}/Artwork/Fonts")
    if(TARGET vp_artwork_fonts)
      add_dependencies(FontCacheSheetTest vp_artwork_fonts)
    endif()
  endif()
endif()
