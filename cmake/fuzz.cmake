# Fuzz targets (fuzz/<name>.cpp, each defining LLVMFuzzerTestOneInput) and their corpora
# (fuzz/corpus/<name>/).
#
# Every build replays each corpus as a test: the target linked with fuzz/replay_main.cpp,
# which any compiler builds, so `make test` needs no clang and, in the sanitizer build,
# replays under ASan and UBSan. With VELINTO_FUZZ (a clang build, see `make fuzz`) the
# targets are linked with libFuzzer instead, and everything is built with coverage
# instrumentation and the sanitizers.
set(VELINTO_FUZZ_TARGETS
  url_parse signin_request relay_headers relay_answer settings window_state bridge_request bridge_message)

add_custom_target(velinto_fuzz_targets)
foreach(name IN LISTS VELINTO_FUZZ_TARGETS)
  if(VELINTO_FUZZ)
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
  target_link_libraries(fuzz_${name} PRIVATE velinto_core)
  add_dependencies(velinto_fuzz_targets fuzz_${name})
endforeach()
