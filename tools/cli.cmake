# velquor-cli: the program's own code without the window.
add_executable(velquor-cli velquor-cli.cpp cli_fetch.cpp cli_render.cpp cli_common.h)
target_link_libraries(velquor-cli PRIVATE velquor_ui)
