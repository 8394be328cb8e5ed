# Tests of the knob units (vp_knobs): behaviour and relocation through scripted hosts and pointers;
# the vector knob drawn with the renderer library linked in directly, compared with reviewed images.
vp_test(WheelBehaviourTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/WheelBehaviourTest.cpp LIBS vp_knobs)
vp_test(PointerRelocationTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/PointerRelocationTest.cpp LIBS vp_knobs)
vp_test(VectorWheelGeometryTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/VectorWheelGeometryTest.cpp LIBS vp_knobs)
if(TARGET vp_renderer)
  add_library(vp_knobsheet STATIC ${CMAKE_CURRENT_LIST_DIR}/KnobSheet.cpp)
  target_include_directories(vp_knobsheet PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(vp_knobsheet PUBLIC vp_knobs)
  vp_test(VectorWheelPaintTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/VectorWheelPaintTest.cpp
          LIBS vp_knobsheet vp_renderer vp_test_renderer vp_test_reference_image)
  if(TARGET VectorWheelPaintTest)
    target_include_directories(VectorWheelPaintTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
  endif()
endif()
if(WIN32)
  vp_test(KnobInputWin32Test SOURCES ${CMAKE_CURRENT_LIST_DIR}/KnobInputWin32Test.cpp LIBS vp_knobcontrols vp_forms vp_test_renderer LABELS gui)
  if(TARGET KnobInputWin32Test)
    add_dependencies(KnobInputWin32Test dov_ozuz2 RivizIdorOvevo)  # loaded from dist/Shared
    set_tests_properties(KnobInputWin32Test PROPERTIES ENVIRONMENT "WINEDEBUG=-all,+heap"
                         FAIL_REGULAR_EXPRESSION "err:heap" RUN_SERIAL TRUE)
  endif()
endif()
if(WIN32)
  # Gesture messages routed through a real panel window to the knob under the fingers.
  vp_test(KnobGestureWin32Test SOURCES ${CMAKE_CURRENT_LIST_DIR}/KnobGestureWin32Test.cpp LIBS vp_knobcontrols vp_forms LABELS gui)
endif()
# The knob control classes on a fake paint host, without windows.
vp_test(KnobControlsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/KnobControlsTest.cpp LIBS vp_knobcontrols)
