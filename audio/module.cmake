# TagLib reads and writes the ID3 tags; only audio/tags/ includes it.
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_link_libraries(zd_${name} PRIVATE PkgConfig::TAGLIB)
