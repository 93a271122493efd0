# Install rules and the Debian package of the desktop build: the two programs, the idle-start
# helper, their manual pages, the menu entry and its icon, and `cpack -G DEB` for doodlix_1.34.
# Included from CMakeLists.txt when DOODLIX_BUILD_DESKTOP is on.
include(GNUInstallDirs)

install(TARGETS doodlix doodlix-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/doodlix-idle DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages: doodlix is a screen saver, which is what section 6 is for; doodlix-sim and the
# idle helper are ordinary commands, section 1. Debian ships them compressed (gzip -n keeps the
# package the same from build to build), so they are compressed here when gzip is at hand.
set(DOODLIX_MAN_PAGES doodlix.6 doodlix-sim.1 doodlix-idle.1)
find_program(DOODLIX_GZIP gzip)
set(man_outputs)
foreach(page IN LISTS DOODLIX_MAN_PAGES)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section "${page}")
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page})
  if(DOODLIX_GZIP)
    set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${DOODLIX_GZIP} -9 -n -c ${source} > ${compressed}
      DEPENDS ${source}
      COMMENT "Compressing the manual page ${page}"
      VERBATIM)
    list(APPEND man_outputs ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES ${source} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
if(man_outputs)
  add_custom_target(doodlix_man_pages ALL DEPENDS ${man_outputs})
endif()

# The menu entry, and the saver window's own icon for it (an XPM file is a valid icon as it is).
install(FILES ${CMAKE_SOURCE_DIR}/docs/doodlix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/saver_icon.xpm
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME doodlix.xpm)
install(FILES ${CMAKE_SOURCE_DIR}/docs/desktop.md ${CMAKE_SOURCE_DIR}/docs/doodlix-sim.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package: `cpack -G DEB` in the build folder writes doodlix_1.34_<arch>.deb.
set(DOODLIX_DEB_MAINTAINER "Doodlix'N Tavs! maintainers <maintainers@doodlix.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME doodlix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Doodlix'N Tavs!")
set(CPACK_PACKAGE_CONTACT "${DOODLIX_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver that stamps small pixel drawings")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DOODLIX_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description under the summary line; CPack indents it as a control field wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Doodlix'N Tavs! opens a black full-screen window and stamps small pixel
drawings on it in sloping rows. A typed key or a burst of mouse movement ends
it and an about window counts down.
doodlix-idle starts it after a time without input, through the X server's own
screen-saver timer and xss-lock. doodlix-sim runs the program on a simulated
machine, for scripted runs and tests.")

# The font the text is drawn with is a data package, found by no library scan, so it is named;
# so are SDL2 and libdbus, which doodlix loads (dlopen) only to play a sound or end the session.
# The linked libraries come from dpkg-shlibdeps, which knows the versions the programs were linked
# against. Without dpkg-shlibdeps (dpkg-dev) they are listed by name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libsdl2-2.0-0, libdbus-1-3")
find_program(DOODLIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DOODLIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the package's library dependencies are listed by name")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
         ", libc6, libstdc++6, libgcc-s1, libfreetype6, libpng16-16, libxcb1, libxcb-randr0, libxcb-xinerama0, libxcb-xkb1, libxkbcommon0, libxkbcommon-x11-0")
endif()
# doodlix-idle needs xset and xss-lock; the program runs without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xss-lock, x11-xserver-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xautolock")

include(CPack)
