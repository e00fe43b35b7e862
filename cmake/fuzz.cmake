# Fuzz targets (fuzz/<name>.cpp, each defining LLVMFuzzerTestOneInput) and their corpora
# (fuzz/corpus/<name>/).
#
# Every build replays each corpus as a test: the target linked with fuzz/replay_main.cpp,
# which any compiler builds, so `make test` needs no clang and, in the sanitizer build,
# replays under ASan and UBSan. With VELINTO_FUZZ (a clang build, see `make fuzz`) the
# targets are linked with libFuzzer instead, and the code they reach is built with
# coverage instrumentation and the sanitizers.
set(VELINTO_FUZZ_TARGETS
  url_parse signin_request relay_headers relay_answer settings window_state bridge_request bridge_message)

# The fuzzing build compiles only the code under test (and what it calls), not the whole
# core: instrumented builds are slow, and fuzzing starts sooner. A target that comes to
# need another file fails to link here, never in the ordinary build.
set(VELINTO_FUZZ_CORE_SOURCES
  url/host.cpp url/idna.cpp url/path.cpp url/percent.cpp url/punycode.cpp url/url.cpp url/utf8.cpp
  commands/signin_request.cpp commands/relay_headers.cpp commands/relay_answer.cpp
  settings.cpp window_state.cpp atomic_write.cpp read_file.cpp beneath.cpp random_id.cpp result.cpp
  ipc_transport.cpp call_message.cpp)

if(VELINTO_FUZZ)
  list(TRANSFORM VELINTO_FUZZ_CORE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/shell/ OUTPUT_VARIABLE _velinto_fuzz_sources)
  add_library(velinto_fuzz_core STATIC ${_velinto_fuzz_sources})
  target_include_directories(velinto_fuzz_core PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(velinto_fuzz_core PUBLIC nlohmann_json::nlohmann_json PkgConfig::IDN2 PkgConfig::GLIB)
endif()

add_custom_target(velinto_fuzz_targets)
foreach(name IN LISTS VELINTO_FUZZ_TARGETS)
  if(VELINTO_FUZZ)
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE velinto_fuzz_core)
  else()
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(fuzz_${name} PRIVATE velinto_core)
    add_test(NAME fuzz_replay.${name} COMMAND fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  endif()
  add_dependencies(velinto_fuzz_targets fuzz_${name})
endforeach()
