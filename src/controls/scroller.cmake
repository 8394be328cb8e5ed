# vp_scroller: the scroller's value logic (range, track mapping, knob, keys, drags, glides) and its
# built-in painting into bitmaps; portable, both trees.
add_library(vp_scroller STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ScrollerBehaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScrollerPaint.cpp)
target_include_directories(vp_scroller PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_scroller PUBLIC vp_display vp_graphics vp_frames)

# vp_scrollercontrols: TQuickScroller and TNumBar on the bordered control base, with the knob and
# arrows as child push buttons.
add_library(vp_scrollercontrols STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QuickScroller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Numb.cpp)
target_include_directories(vp_scrollercontrols PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_scrollercontrols PUBLIC vp_scroller vp_faces_controls vp_knobs vp_buttons vp_services)
