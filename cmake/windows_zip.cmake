# Packs the Windows download (run as a script, by the zip rule of cmake/windows.cmake and by the
# Wine file tests): cmake -DZIP=OUT.zip -DSTAGE=DIR -DEPOCH=SECONDS -DFILES="a;b;..." -P windows_zip.cmake
# copies FILES into the fresh folder STAGE and zips them there, in that order, as OUT.zip. One set
# of files always gives the same zip, whatever the packer's umask or clock: each entry gets the
# mode set here (0755 for the program, 0644 for the rest; under umask 077 the copies were
# -rwx------ and -rw-------) and the time EPOCH, in UTC; zip -X leaves out the extra fields
# (access and change times, owners), -D adds no folder entries.
foreach(var ZIP STAGE EPOCH FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows_zip.cmake: -D${var}=... is needed")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
set(names)
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  file(COPY_FILE "${file}" "${STAGE}/${name}")
  if(name MATCHES "\\.(SCR|scr|exe|EXE)$")
    file(CHMOD "${STAGE}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                              WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${STAGE}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  list(APPEND names "${name}")
endforeach()
execute_process(COMMAND touch -d @${EPOCH} ${names} WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "windows_zip.cmake: touch failed")
endif()
file(REMOVE "${ZIP}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -X -D -q "${ZIP}" ${names}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "windows_zip.cmake: zip failed (${failed})")
endif()
