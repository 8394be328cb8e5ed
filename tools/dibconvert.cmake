# dibconvert (native tree): any BMP, PNG or TGA file to PNG through TDIB. Included from
# tools/CMakeLists.txt; the program lands in <build>/tools/dibconvert.
if(WIN32 OR NOT TARGET vp_graphics)
  return()
endif()
add_executable(dibconvert ${CMAKE_CURRENT_LIST_DIR}/dibconvert.cpp)
target_link_libraries(dibconvert PRIVATE vp_graphics)
if(VP_BUILD_TESTS)
  # A good file converts to a PNG; a rejected one gives exit code 2, its error and no file.
  add_test(NAME dibconvert COMMAND ${CMAKE_COMMAND}
    -DTOOL=$<TARGET_FILE:dibconvert> -DDATA=${VP_DATA_DIR} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/dibconvert-check
    -P ${CMAKE_CURRENT_LIST_DIR}/dibconvert-check.cmake)
  set_tests_properties(dibconvert PROPERTIES LABELS native)
endif()
