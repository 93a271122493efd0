# Run by cpack once it has written the .deb (CPACK_POST_BUILD_SCRIPTS, before ar_member_modes.cmake).
# cpack's Installed-Size field is about twice what the files take (1421 KiB for 737), and apt
# shows it to whoever installs the package; installed_size.pl sets it to dpkg-gencontrol's count
# of the package's own files.
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(file MATCHES "\\.deb$")
    execute_process(COMMAND perl "${CMAKE_CURRENT_LIST_DIR}/installed_size.pl" "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot set the Installed-Size of ${file}")
    endif()
  endif()
endforeach()
