# Wayland protocol code, generated from the protocols' XML by wayland-scanner at build time: a
# client header and the interface tables for each protocol, compiled into one static library per
# user. The generated C is the scanner's, not ours: it is built without our warnings.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-protocols not found (Debian package wayland-protocols)")
endif()

# doodlix_wayland_protocols(TARGET XML...): a static library TARGET whose users include
# "<name>-client-protocol.h" for each XML file given.
function(doodlix_wayland_protocols target)
  set(out_dir ${CMAKE_BINARY_DIR}/generated/${target})
  set(sources)
  foreach(xml IN LISTS ARGN)
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${out_dir}/${name}-client-protocol.h ${out_dir}/${name}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out_dir}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out_dir}/${name}-protocol.c
      DEPENDS ${xml}
      COMMENT "Generating the ${name} protocol code"
      VERBATIM)
    list(APPEND sources ${out_dir}/${name}-protocol.c ${out_dir}/${name}-client-protocol.h)
  endforeach()
  add_library(${target} STATIC ${sources})
  set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS "-w")
  target_include_directories(${target} SYSTEM PUBLIC ${out_dir})
  target_link_libraries(${target} PUBLIC PkgConfig::WAYLAND)
endfunction()
