# Tests of the controls' faces (vp_faces): the meter's model and painting, the shading layer on a
# fake and on the real worker pool, the label's layout against the real font module, and the
# reviewed reference sheets under reference/.
vp_test(WAVScopeMeterTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WAVScopeMeterTest.cpp LIBS vp_faces)
vp_test(WAVScopePaintTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WAVScopePaintTest.cpp LIBS vp_faces)
vp_test(VectorGradientPaintTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/VectorGradientPaintTest.cpp LIBS vp_faces)
if(TARGET VectorGradientPaintTest)
  add_dependencies(VectorGradientPaintTest RivizIdorOvevo)  # the shared pool it loads
endif()
