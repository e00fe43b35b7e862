# The web process's bridge module (shell/platform/linux/web_process): a shared object WebKit
# loads into the web process. It lands in web-extensions/ beside the program in the build tree
# and in lib/velinto/web-extensions when installed; the program looks in both, in that order.
pkg_check_modules(WEBKIT_WEB_PROCESS REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
add_library(velinto_bridge_module MODULE shell/platform/linux/web_process/bridge_module.cpp)
target_include_directories(velinto_bridge_module PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(velinto_bridge_module PRIVATE PkgConfig::WEBKIT_WEB_PROCESS)
set_target_properties(velinto_bridge_module PROPERTIES
  OUTPUT_NAME velinto-kopru
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web-extensions
  CXX_VISIBILITY_PRESET hidden)
add_dependencies(velinto velinto_bridge_module)
# A shared object is read, never run: not executable, as Debian's rules for libraries ask.
install(TARGETS velinto_bridge_module LIBRARY DESTINATION lib/velinto/web-extensions
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
