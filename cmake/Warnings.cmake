# Warnings are on for our own targets and kept clean.
add_library(zd_warnings INTERFACE)
target_compile_options(zd_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wformat=2)
option(ZD_WERROR "Treat warnings as errors" OFF)
if(ZD_WERROR)
  target_compile_options(zd_warnings INTERFACE -Werror)
endif()
