# vp_knobs: the knob behaviour, the pointer relocation and the vector knob's geometry and drawing.
# Portable sources build in both trees; *Win32.cpp only in the Windows tree, *Posix.cpp elsewhere.
add_library(vp_knobs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WheelBehaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointerRelocation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VectorWheelGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VectorWheelPaint.cpp)
if(WIN32)
  target_sources(vp_knobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PointerRelocationWin32.cpp)
  target_link_libraries(vp_knobs PUBLIC user32)
else()
  target_sources(vp_knobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/PointerRelocationPosix.cpp)
endif()
target_include_directories(vp_knobs PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_knobs PUBLIC vp_graphics vp_display)

# vp_knobcontrols: the knob control classes on the control base (selector, wheel, vector wheel).
add_library(vp_knobcontrols STATIC ${CMAKE_CURRENT_LIST_DIR}/CommonQuickControlsWheels.cpp)
if(WIN32)
  target_sources(vp_knobcontrols PRIVATE ${CMAKE_CURRENT_LIST_DIR}/KnobControlsWin32.cpp)
else()
  target_sources(vp_knobcontrols PRIVATE ${CMAKE_CURRENT_LIST_DIR}/KnobControlsPosix.cpp)
endif()
target_include_directories(vp_knobcontrols PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_knobcontrols PUBLIC vp_knobs vp_controls vp_services)
