# Tests of the push button (vp_buttons): its decisions on a fake paint host without windows, and
# under Wine a real button in a window clicked with the real pointer.
vp_test(MyTransBtnTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyTransBtnTest.cpp LIBS vp_buttons)
if(WIN32)
  vp_test(MyTransBtnWin32Test SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyTransBtnWin32Test.cpp LIBS vp_buttons vp_forms vp_test_renderer LABELS gui)
  if(TARGET MyTransBtnWin32Test)
    add_dependencies(MyTransBtnWin32Test dov_ozuz2)  # loaded from dist/Shared
    set_tests_properties(MyTransBtnWin32Test PROPERTIES RUN_SERIAL TRUE)
  endif()
endif()
# The reviewed sheets of the button's faces, drawn with the renderer library linked in directly.
if(TARGET vp_renderer AND NOT WIN32)
  vp_test(MyTransBtnSheetTest SOURCES ${CMAKE_CURRENT_LIST_DIR}/MyTransBtnSheetTest.cpp
          LIBS vp_buttons vp_faces_sheets vp_renderer vp_test_reference_image)
  if(TARGET MyTransBtnSheetTest)
    target_include_directories(MyTransBtnSheetTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
  endif()
endif()
