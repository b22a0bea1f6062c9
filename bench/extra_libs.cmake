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
