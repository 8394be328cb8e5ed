# vp_faces: the portable faces of the meter, the shading layer, the caption label and the bordered
# controls' border (models, layout and painting into bitmaps); the control classes wrap them. Both
# trees; *Win32.cpp only in the Windows tree.
add_library(vp_faces STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WAVScopeMeter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WAVScopePaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VectorGradientPaint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuickLabelFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuickBorderedFace.cpp
)
target_include_directories(vp_faces PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_faces PUBLIC vp_frames vp_display vp_graphics)
if(WIN32)
  target_sources(vp_faces PRIVATE ${CMAKE_CURRENT_LIST_DIR}/QuickBorderedFaceWin32.cpp)
  target_link_libraries(vp_faces PUBLIC user32 gdi32)
endif()

# vp_faces_controls: the control classes over the faces (TWAVVolumeter, TQuickLabel,
# TVectorGradient, TQuickBorderedControl) on the control base.
add_library(vp_faces_controls STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WAVScope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommonQuickControls.cpp
)
target_include_directories(vp_faces_controls PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_faces_controls PUBLIC vp_faces vp_controls)
if(WIN32)
  target_sources(vp_faces_controls PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CommonQuickControlsWin32.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/WAVScopeDirectWin32.cpp)
else()
  target_sources(vp_faces_controls PRIVATE ${CMAKE_CURRENT_LIST_DIR}/CommonQuickControlsPosix.cpp
                                           ${CMAKE_CURRENT_LIST_DIR}/WAVScopeDirectPosix.cpp)
endif()
