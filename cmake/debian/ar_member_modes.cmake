# Run by cpack once it has written the .deb (CPACK_POST_BUILD_SCRIPTS). The .deb is an ar archive
# whose three members (debian-binary, control.tar.gz, data.tar.gz) cpack writes with the modes of
# its own temporary files, so the builder's umask ended up in the package (0600 under umask 077,
# 0644 under 022) and two builds of one commit differed. ar_member_modes.pl sets each member's
# mode to 0644, as dpkg-deb writes it; perl is on every Debian system (perl-base is Essential).
set(debs)
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(file MATCHES "\\.deb$")
    list(APPEND debs "${file}")
  endif()
endforeach()
if(debs)
  execute_process(COMMAND perl "${CMAKE_CURRENT_LIST_DIR}/ar_member_modes.pl" ${debs} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot set the member modes of ${debs}")
  endif()
endif()
