# Tests of the scroller and the number bar: the value logic through a scripted host, the classes
# without windows, the look against reviewed sheets, the knob and arrow child buttons and, under
# Wine, real pointer input.
vp_test(ScrollerBehaviourTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollerBehaviourTest.cpp LIBS vp_scroller)
# The built-in look compared with reviewed sheets, drawn with the renderer library linked in.
if(TARGET vp_renderer)
  vp_test(ScrollerSheetTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollerSheetTest.cpp LIBS vp_scroller vp_renderer vp_test_renderer
          vp_test_reference_image)
  if(TARGET ScrollerSheetTest)
    target_include_directories(ScrollerSheetTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
  endif()
endif()
if(WIN32)
  vp_test(ScrollerInputWin32Test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollerInputWin32Test.cpp
          LIBS vp_scrollercontrols vp_forms LABELS gui)
  if(TARGET ScrollerInputWin32Test)
    set_tests_properties(ScrollerInputWin32Test PROPERTIES ENVIRONMENT "WINEDEBUG=-all,+heap"
                         FAIL_REGULAR_EXPRESSION "err:heap" RUN_SERIAL TRUE)
  endif()
endif()
vp_test(ScrollerControlsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollerControlsTest.cpp LIBS vp_scrollercontrols)
# The knob and the arrows as child buttons: their layout, their set-up and their pixels.
if(TARGET vp_renderer)
  vp_test(ScrollerPartsTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScrollerPartsTest.cpp LIBS vp_scrollercontrols vp_renderer)
  if(TARGET ScrollerPartsTest)
    target_include_directories(ScrollerPartsTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
  endif()
endif()
