# Benchmarks (make bench).

# The notes folder's file commands against plain references (find, a C write).
add_executable(store_bench ${CMAKE_SOURCE_DIR}/bench/store_bench.cpp ${CMAKE_SOURCE_DIR}/bench/plain_write.c)
target_link_libraries(store_bench PRIVATE velinto_core)

# Optional: without Google Benchmark the rest still builds.
find_package(benchmark)
if(NOT benchmark_FOUND)
  message(STATUS "Google Benchmark not found: benchmarks are not built")
  return()
endif()

# Requests served from the real embedded web application.
add_executable(assets_bench ${CMAKE_SOURCE_DIR}/bench/assets_bench.cpp)
target_link_libraries(assets_bench PRIVATE velinto_core velinto_embedded_assets benchmark::benchmark)
