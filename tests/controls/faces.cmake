# Tests of the controls' faces (vp_faces): the meter's model and painting, the shading layer on a
# fake and on the real worker pool, the label's layout against the real font module, and the
# reviewed reference sheets under reference/.
vp_test(WAVScopeMeterTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WAVScopeMeterTest.cpp LIBS vp_faces)
vp_test(WAVScopePaintTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WAVScopePaintTest.cpp LIBS vp_faces)
vp_test(VectorGradientPaintTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/VectorGradientPaintTest.cpp LIBS vp_faces
        LABELS tsan)
if(TARGET VectorGradientPaintTest)
  add_dependencies(VectorGradientPaintTest RivizIdorOvevo)  # the shared pool it loads
endif()
add_library(vp_faces_sheets STATIC ${CMAKE_CURRENT_LIST_DIR}/FaceSheets.cpp)
target_include_directories(vp_faces_sheets PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_faces_sheets PUBLIC vp_faces vp_test_support)
add_dependencies(vp_faces_sheets RivizIdorOvevo vp_artwork_fonts)  # the module and fonts the sheets use
vp_test(QuickLabelFaceTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuickLabelFaceTest.cpp LIBS vp_faces_sheets)
vp_test(FaceSheetTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/FaceSheetTest.cpp LIBS vp_faces_sheets vp_test_reference_image)
vp_test(QuickBorderedFaceTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuickBorderedFaceTest.cpp LIBS vp_faces)
if(WIN32)
  vp_test(QuickBorderedFaceWin32Test SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuickBorderedFaceWin32Test.cpp LIBS vp_faces
          LABELS gui)
endif()
vp_test(CommonQuickControlsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommonQuickControlsTest.cpp
        LIBS vp_faces_controls vp_faces_sheets)
if(WIN32)
  vp_test(CommonQuickControlsWin32Test SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommonQuickControlsWin32Test.cpp
          LIBS vp_faces_controls LABELS gui)
endif()
# Kept faces in the composition, over the real knob, caption and meter (the knob needs a renderer).
if(TARGET vp_renderer)
  vp_test(QuickFaceCacheTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuickFaceCacheTest.cpp
          LIBS vp_faces_controls vp_knobcontrols vp_faces_sheets vp_renderer vp_test_renderer)
  if(TARGET QuickFaceCacheTest)
    target_include_directories(QuickFaceCacheTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
  endif()
endif()
