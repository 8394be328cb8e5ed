# The drawing primitives of TDIB (declared in DIBmpDraw.inc): portable sources added to vp_graphics.
file(GLOB VP_GRAPHICS_DRAW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/DIBmpDraw*.cpp)
list(FILTER VP_GRAPHICS_DRAW_SOURCES EXCLUDE REGEX "Win32\\.cpp$")
target_sources(vp_graphics PRIVATE ${VP_GRAPHICS_DRAW_SOURCES})
