# Benchmarks (make bench).

# The notes folder's file commands against plain references (find, a C write).
add_executable(store_bench ${CMAKE_SOURCE_DIR}/bench/store_bench.cpp ${CMAKE_SOURCE_DIR}/bench/plain_write.c)
target_link_libraries(store_bench PRIVATE velinto_core)

# The bare WebKitGTK window the program's start-up is compared with.
add_executable(reference_window ${CMAKE_SOURCE_DIR}/bench/reference_window.cpp
  ${CMAKE_SOURCE_DIR}/shell/platform/linux/startup_trace_view.cpp)
target_link_libraries(reference_window PRIVATE velinto_core PkgConfig::GTK PkgConfig::WEBKIT)

# Optional: without Google Benchmark the rest still builds.
find_package(benchmark)
if(NOT benchmark_FOUND)
  message(STATUS "Google Benchmark not found: benchmarks are not built")
  return()
endif()

# Requests served from the real embedded web application.
add_executable(assets_bench ${CMAKE_SOURCE_DIR}/bench/assets_bench.cpp)
target_link_libraries(assets_bench PRIVATE velinto_core velinto_embedded_assets benchmark::benchmark)
