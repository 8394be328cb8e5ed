# The font-cache module's benchmarks: cached text drawing and measuring against FreeType's own
# glyph loading and rendering, and the worker pool's banded shading against one thread.
vp_bench(FontCacheBench SOURCES FontCacheBench.cpp LIBS vp_fontcache)
