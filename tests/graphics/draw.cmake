# Tests of TDIB's drawing primitives (DIBmpDraw*.cpp), one program per family; the banded fills
# also run in the ThreadSanitizer tree.
foreach(family Rects Shapes Gradients Filters)
  vp_test(DIBmpDraw${family}Test SOURCES DIBmpDraw${family}Test.cpp LIBS vp_graphics)
endforeach()
vp_test(DIBmpDrawBandsTest SOURCES DIBmpDrawBandsTest.cpp LIBS vp_graphics LABELS tsan)
