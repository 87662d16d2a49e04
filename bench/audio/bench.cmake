# The decoder benchmark runs libmpg123 beside our decoder for the speed ratio (reference only).
pkg_check_modules(MPG123 IMPORTED_TARGET libmpg123)
if(MPG123_FOUND)
  target_link_libraries(${target} PRIVATE PkgConfig::MPG123)
  target_compile_definitions(${target} PRIVATE ZD_HAVE_LIBMPG123=1)
endif()
