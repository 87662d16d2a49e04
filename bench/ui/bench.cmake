# The window benchmarks drive the real main window off screen.
target_link_libraries(${target} PRIVATE zd_ui)
