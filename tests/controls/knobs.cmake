# Tests of the knob units (vp_knobs): behaviour and relocation through scripted hosts and pointers;
# the vector knob drawn with the renderer library linked in directly, compared with reviewed images.
vp_test(WheelBehaviourTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WheelBehaviourTest.cpp LIBS vp_knobs)
vp_test(PointerRelocationTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/PointerRelocationTest.cpp LIBS vp_knobs)
vp_test(VectorWheelGeometryTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/VectorWheelGeometryTest.cpp LIBS vp_knobs)
