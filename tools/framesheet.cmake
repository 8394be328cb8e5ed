# framesheet: renders the frame sheet of the vector frames at a display scale and writes it as a
# PNG (native tree: <build>/tools/framesheet). FrameSheetTest compares the sheets with
# tests/frames/reference/ in both trees, so the 32-bit build draws the reviewed frames too.
# Included from tools/CMakeLists.txt.
if(NOT TARGET vp_frames OR NOT TARGET vp_renderer)
  return()
endif()
add_library(vp_framesheet STATIC ${CMAKE_CURRENT_LIST_DIR}/FrameSheet.cpp)
target_include_directories(vp_framesheet PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vp_framesheet PUBLIC vp_frames)
vp_test(FrameSheetTest SOURCES ${CMAKE_SOURCE_DIR}/tests/frames/FrameSheetTest.cpp
        LIBS vp_framesheet vp_renderer vp_test_renderer vp_test_reference_image)
if(TARGET FrameSheetTest)
  target_include_directories(FrameSheetTest PRIVATE ${VP_RENDERER_SOURCE_DIR})
  if(WIN32 AND TARGET dov_ozuz2)
    add_dependencies(FrameSheetTest dov_ozuz2)  # loaded from dist/Shared
  endif()
endif()
if(WIN32)
  return()
endif()
add_executable(framesheet ${CMAKE_CURRENT_LIST_DIR}/framesheet.cpp)
target_include_directories(framesheet PRIVATE ${VP_RENDERER_SOURCE_DIR})
target_link_libraries(framesheet PRIVATE vp_framesheet vp_renderer)
