# Benchmarks of the image routines: copies and composition against memcpy of the same bytes,
# arithmetic, box filter and resize against plain per-pixel loops (-O2, not vectorised).
vp_bench(IppiBench SOURCES ippiBench.cpp ippiBenchScalar.cpp LIBS vp_ipp)
if(TARGET IppiBench)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set_source_files_properties(ippiBenchScalar.cpp PROPERTIES COMPILE_OPTIONS "-O2;-fno-vectorize;-fno-slp-vectorize")
  else()
    set_source_files_properties(ippiBenchScalar.cpp PROPERTIES COMPILE_OPTIONS "-O2;-fno-tree-vectorize")
  endif()
endif()
