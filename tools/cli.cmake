# velquor-cli: the program's own code without the window.
add_executable(velquor-cli velquor-cli.cpp cli_fetch.cpp cli_markers.cpp cli_cal.cpp cli_render.cpp cli_convert.cpp cli_tdr.cpp cli_gate.cpp cli_output.cpp cli_series.cpp cli_common.h cli_analyser.h cli_series.h cli_gate.h)
target_link_libraries(velquor-cli PRIVATE velquor_ui velquor_analysis)
# named in the standard Touchstone files it writes
set_source_files_properties(cli_output.cpp PROPERTIES COMPILE_DEFINITIONS VELQUOR_VERSION="${PROJECT_VERSION}")
