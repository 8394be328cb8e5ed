# Fonts: the portable test against the real module and the artwork fonts (both trees), and the
# Windows test of the missing-module box, loading by path and the font registry.
vp_test(QuickFontTest SOURCES QuickFontTest.cpp LIBS vp_graphics)
if(TARGET QuickFontTest)
  add_dependencies(QuickFontTest RivizIdorOvevo vp_artwork_fonts)
endif()
if(WIN32)
  vp_test(QuickFontWin32Test SOURCES QuickFontWin32Test.cpp LIBS vp_graphics LABELS gui)
  if(TARGET QuickFontWin32Test)
    add_dependencies(QuickFontWin32Test RivizIdorOvevo vp_artwork_fonts)
  endif()
endif()
