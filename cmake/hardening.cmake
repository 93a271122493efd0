# The hardening of the Linux build, as Debian builds its packages (dpkg-buildflags with
# hardening=+all): position-independent programs, read-only relocations bound at start
# (bindnow), checked string and memory functions (fortify), stack protector and stack clash
# protection. Left out under the sanitizers, whose own checks these flags get in the way of.
# Included from CMakeLists.txt for the Linux build only.
if(NOT DOODLIX_HARDENING OR DOODLIX_SANITIZE)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_compile_options(-fcf-protection)
endif()
# Fortify works only with the optimiser; a Debug build would only warn that it is off. A build
# whose flags already fortify (Debian's own) keeps its level.
if(NOT "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
