# velquor-cli: the program's own code without the window. Its commands form a
# library, since velquor --picture runs the render command with the window.
add_library(velquor_cli STATIC cli_fetch.cpp cli_markers.cpp cli_cal.cpp cli_capture.cpp cli_calibrate.cpp cli_render.cpp cli_convert.cpp
  cli_tdr.cpp cli_gate.cpp cli_output.cpp cli_series.cpp cli_range.cpp cli_range.h cli_common.h cli_analyser.h
  cli_series.h cli_render.h cli_gate.h)
target_link_libraries(velquor_cli PUBLIC velquor_data velquor_buildinfo velquor_analysis velquor_calibration velquor_session velquor_plots
  velquor_smith velquor_device Qt6::Widgets)
add_executable(velquor-cli velquor-cli.cpp)
target_link_libraries(velquor-cli PRIVATE velquor_cli)
