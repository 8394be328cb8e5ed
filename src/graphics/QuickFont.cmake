# Fonts (QuickFont) and the loader of the font-cache module (QuickFontModule), added to vp_graphics.
target_sources(vp_graphics PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QuickFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuickFontModule.cpp)
target_link_libraries(vp_graphics PUBLIC vp_fontcache_api vp_foundation)
if(WIN32)
  target_sources(vp_graphics PRIVATE ${CMAKE_CURRENT_LIST_DIR}/QuickFontWin32.cpp)
  target_link_libraries(vp_graphics PUBLIC vp_vcl advapi32 user32)
endif()
