# The differential URL corpus: Node's own URL parser run over inputs from a seeded
# grammar (tests/vectors/url_corpus.mjs), written into the build folder at build time.
# shell_tests compares the shell's parser with every record and fails without the file.
find_program(VELINTO_NODE node REQUIRED)

set(VELINTO_URL_CORPUS "${CMAKE_BINARY_DIR}/url_corpus.json")
add_custom_command(
  OUTPUT "${VELINTO_URL_CORPUS}"
  COMMAND "${VELINTO_NODE}" "${CMAKE_SOURCE_DIR}/tests/vectors/url_corpus.mjs" "${VELINTO_URL_CORPUS}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tests/vectors/url_corpus.mjs"
  COMMENT "Writing the URL corpus with Node's URL parser"
  VERBATIM)
add_custom_target(url_corpus DEPENDS "${VELINTO_URL_CORPUS}")
add_dependencies(shell_tests url_corpus)
target_compile_definitions(shell_tests PRIVATE VELINTO_URL_CORPUS="${VELINTO_URL_CORPUS}")
