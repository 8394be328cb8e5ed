# vp_buttons: the toolkit's push button (state, effects, popup placement and its face). Portable:
# the window side it needs comes from the control base and the popup menus.
add_library(vp_buttons STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MyTransBtn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyTransBtnPaint.cpp)
target_include_directories(vp_buttons PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_buttons PUBLIC vp_knobcontrols vp_menus vp_frames)
