# vp_faces: the portable faces of the meter, the shading layer and the caption label (models,
# layout and painting into bitmaps); the control classes wrap them. Both trees.
add_library(vp_faces STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WAVScopeMeter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WAVScopePaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VectorGradientPaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuickLabelFace.cpp
)
target_include_directories(vp_faces PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_faces PUBLIC vp_display vp_graphics)
