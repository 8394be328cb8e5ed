# vp_vcl_graphics: the framework's root classes, streams, filer, errors and graphics layer
# (TGraphic, TPicture, TCanvas; TBitmap on Windows). Portable, so both trees build it.
# Included from this folder's CMakeLists.txt; src/graphics includes it too when this folder's
# list stops early (the application object is Windows only).
if(TARGET vp_vcl_graphics)
  return()
endif()
set(VP_VCL_GRAPHICS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Classes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Graphics.cpp
)
if(WIN32)
  list(APPEND VP_VCL_GRAPHICS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/GraphicsWin32.cpp)
endif()
add_library(vp_vcl_graphics STATIC ${VP_VCL_GRAPHICS_SOURCES})
target_include_directories(vp_vcl_graphics PUBLIC ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  target_link_libraries(vp_vcl_graphics PUBLIC gdi32 user32)
endif()
