# vp_frames: the vector frames (BtnFrames*), drawn through the bitmap's vector renderer. A library
# of its own because it reads the display metrics of src/forms, which itself sits on vp_graphics.
file(GLOB VP_FRAMES_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/BtnFrames*.cpp)
if(NOT WIN32)
  list(FILTER VP_FRAMES_SOURCES EXCLUDE REGEX "Win32\\.cpp$")
endif()
if(VP_FRAMES_SOURCES)
  add_library(vp_frames STATIC ${VP_FRAMES_SOURCES})
  target_include_directories(vp_frames PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vp_frames PUBLIC vp_graphics vp_forms)
endif()
