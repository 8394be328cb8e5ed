# Tests of the image routines of vp_ipp against per-pixel reference loops.
vp_test(IppiTest
  SOURCES IppiTestCopy.cpp IppiTestAlpha.cpp IppiTestArithmetic.cpp IppiTestFilterBox.cpp IppiTestResize.cpp
  LIBS vp_ipp)
target_include_directories(IppiTest PRIVATE ${VP_IPP_SOURCE_DIR})
