# Benchmarks (make bench). Optional: without Google Benchmark the rest still builds.
find_package(benchmark)
if(NOT benchmark_FOUND)
  message(STATUS "Google Benchmark not found: benchmarks are not built")
  return()
endif()

# Requests served from the real embedded web application.
add_executable(assets_bench ${CMAKE_SOURCE_DIR}/bench/assets_bench.cpp)
target_link_libraries(assets_bench PRIVATE velinto_core velinto_embedded_assets benchmark::benchmark)
