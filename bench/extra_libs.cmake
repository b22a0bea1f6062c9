# Extra libraries of the benchmarks, one block per area (additive).

# device: the operations against the simulated analyser, in-process and on velquor-sim.
if(TARGET velquor_device)
  target_link_libraries(velquor-bench PRIVATE velquor_device)
  add_dependencies(velquor-bench velquor-sim)
  target_compile_definitions(velquor-bench PRIVATE VELQUOR_SIM_PATH="$<TARGET_FILE:velquor-sim>")
endif()

# files: velquor-cli converting many files in one run, timed as a whole process.
if(TARGET velquor-cli)
  add_dependencies(velquor-bench velquor-cli)
  target_compile_definitions(velquor-bench PRIVATE VELQUOR_CLI_PATH="$<TARGET_FILE:velquor-cli>")
endif()

# app: the main window's start to its first complete paint, in a process of its own beside an empty window.
if(TARGET velquor_ui)
  add_executable(velquor-startprobe ${CMAKE_CURRENT_SOURCE_DIR}/startprobe.cpp)
  target_link_libraries(velquor-startprobe PRIVATE velquor_ui)
  add_dependencies(velquor-bench velquor-startprobe)
  target_compile_definitions(velquor-bench PRIVATE VELQUOR_STARTPROBE_PATH="$<TARGET_FILE:velquor-startprobe>")
endif()

# markers: the window's marker model, table and drawing.
if(TARGET velquor_ui)
  target_link_libraries(velquor-bench PRIVATE velquor_ui)
endif()

# calibration: a 10,001-point sweep corrected on the PC.
if(TARGET velquor_calibration)
  target_link_libraries(velquor-bench PRIVATE velquor_calibration)
endif()
