# The shading layer's benchmark: the editor's panel on the worker pool against one band.
vp_bench(VectorGradientBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/VectorGradientBench.cpp LIBS vp_faces vp_fontcache)
