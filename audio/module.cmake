# TagLib reads and writes the ID3 tags; only audio/tags/ includes it.
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_link_libraries(zd_${name} PRIVATE PkgConfig::TAGLIB)
# The MPEG decoder's transforms and filter bank are loops over small fixed-size arrays; -O3
# unrolls them completely (the DCT stages, the windowing) and runs measurably faster than -O2.
# Debug builds keep their own flags.
file(GLOB ZD_DECODER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/audio/decoder/*.cpp)
set_source_files_properties(${ZD_DECODER_SOURCES} PROPERTIES COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-O3>")
