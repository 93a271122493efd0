# Install rules and the Debian package of the desktop build: the program and its idle-start helper,
# the XScreenSaver hack link and settings file, manual pages, the menu entry and its icons in the
# hicolor theme, the AppStream metainfo, TADA.WAV, the licence and the changelog, and `cpack -G DEB` for doodlix_1.34.
# The developer tools (doodlix-sim, doodlix-fuzz) are in the component "devtools", installed only
# when asked for: `cmake --install BUILD --component devtools`.
# Included from CMakeLists.txt when DOODLIX_BUILD_DESKTOP is on.
include(GNUInstallDirs)


# A screen saver is what section 6 of the manual and the games folder are for (Debian's
# XScreenSaver hacks have their pages in section 6 too); the idle helper is an ordinary command.
set(DOODLIX_INSTALL_GAMESDIR games CACHE STRING "Where doodlix goes, below the prefix")
install(TARGETS doodlix RUNTIME DESTINATION ${DOODLIX_INSTALL_GAMESDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/doodlix-idle DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS doodlix-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT devtools EXCLUDE_FROM_ALL)
if(TARGET doodlix-fuzz)
  install(TARGETS doodlix-fuzz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT devtools EXCLUDE_FROM_ALL)
endif()
# A stripped program still has the compiler's notes (.comment, .note), which say which toolchain
# built it and which Debian's own stripping removes; so does a stripping install here.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DOODLIX_INSTALL_GAMESDIR}/doodlix\")
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                    \"\${program}\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"cannot remove the compiler's notes from \${program}\")
    endif()
  endif()")

# XScreenSaver runs its hacks from its own folder and reads their settings from its config
# folder. The hack is a relative link to the program, so that it holds wherever the prefix is.
set(DOODLIX_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH hack_target /prefix/${DOODLIX_HACK_DIR} /prefix/${DOODLIX_INSTALL_GAMESDIR}/doodlix)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/hack)
file(CREATE_LINK ${hack_target} ${CMAKE_BINARY_DIR}/hack/doodlix SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/hack/doodlix DESTINATION ${DOODLIX_HACK_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/apps/doodlix/doodlix.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# The program's own TADA.WAV, where the sound search looks below the XDG data folders.
install(FILES ${DOODLIX_TADA_WAV} DESTINATION ${CMAKE_INSTALL_DATADIR}/doodlix)

# The menu entry's icon at every hicolor size, made from the saver's XPM art.
set(DOODLIX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(icon_outputs)
foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
  list(APPEND icon_outputs ${DOODLIX_ICON_DIR}/hicolor/${size}x${size}/apps/doodlix.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs} ${DOODLIX_ICON_DIR}/doodlix.ico
  COMMAND doodlix-make-icons ${CMAKE_SOURCE_DIR}/core/resources/saver_icon.xpm ${DOODLIX_ICON_DIR}/doodlix.ico
          ${DOODLIX_ICON_DIR}/hicolor doodlix
  DEPENDS doodlix-make-icons ${CMAKE_SOURCE_DIR}/core/resources/saver_icon.xpm
  COMMENT "Making the hicolor icons"
  VERBATIM)
add_custom_target(doodlix_hicolor_icons ALL DEPENDS ${icon_outputs})
install(DIRECTORY ${DOODLIX_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Manual pages: doodlix in section 6, the idle helper and doodlix-sim (a developer tool) in
# section 1. Debian ships them compressed (gzip -n keeps the package the same from build to
# build), so they are compressed here when gzip is at hand.
set(DOODLIX_MAN_PAGES doodlix.6 doodlix-idle.1 doodlix-sim.1)
find_program(DOODLIX_GZIP gzip)
set(man_outputs)
foreach(page IN LISTS DOODLIX_MAN_PAGES)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section "${page}")
  set(source ${CMAKE_SOURCE_DIR}/docs/man/${page})
  set(installed ${source})
  if(DOODLIX_GZIP)
    set(installed ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${installed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${DOODLIX_GZIP} -9 -n -c ${source} > ${installed}
      DEPENDS ${source}
      COMMENT "Compressing the manual page ${page}"
      VERBATIM)
    list(APPEND man_outputs ${installed})
  endif()
  if(page MATCHES "^doodlix-sim")
    install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT devtools EXCLUDE_FROM_ALL)
  else()
    install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
if(man_outputs)
  add_custom_target(doodlix_man_pages ALL DEPENDS ${man_outputs})
endif()

# The licence as Debian wants it (machine-readable, uncompressed) and the changelog, which is
# already in Debian's format and goes compressed where a native package's changelog goes.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(DOODLIX_GZIP)
  set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${DOODLIX_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/CHANGELOG > ${changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(doodlix_changelog ALL DEPENDS ${changelog})
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${CMAKE_SOURCE_DIR}/CHANGELOG DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog)
endif()

# The menu entry, its AppStream description for software centres, and the guide to the desktop
# beside the manual pages.
install(FILES ${CMAKE_SOURCE_DIR}/apps/doodlix/doodlix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/apps/doodlix/doodlix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME invalid.doodlix.doodlix.metainfo.xml)
install(FILES ${CMAKE_SOURCE_DIR}/docs/desktop.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/doodlix-sim.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT devtools EXCLUDE_FROM_ALL)

# Every folder that holds an installed file, up to the prefix, is readable and searchable by all,
# whatever the umask of the one who installs or packages: CMake makes the folders it needs with
# the umask applied (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS included), so under umask 077 the
# package's folders were 0700, unreadable by other users once installed, and the package differed
# from one made under 022. go+rX only adds bits, so a system folder that has them (or a setgid
# bit) is left as it is. Last of the install rules, so that every file is in the manifest.
install(CODE [[
  # The manifest names the files below the prefix, without DESTDIR (cpack's staging folder).
  set(doodlix_root "${CMAKE_INSTALL_PREFIX}")
  cmake_path(NORMAL_PATH doodlix_root)
  set(doodlix_dirs)
  foreach(doodlix_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    cmake_path(GET doodlix_file PARENT_PATH doodlix_dir)
    cmake_path(IS_PREFIX doodlix_root "${doodlix_dir}" NORMALIZE doodlix_inside)
    while(doodlix_inside)
      list(APPEND doodlix_dirs "$ENV{DESTDIR}${doodlix_dir}")
      cmake_path(COMPARE "${doodlix_dir}" EQUAL "${doodlix_root}" doodlix_top)
      if(doodlix_top)
        break()
      endif()
      cmake_path(GET doodlix_dir PARENT_PATH doodlix_dir)
      cmake_path(IS_PREFIX doodlix_root "${doodlix_dir}" NORMALIZE doodlix_inside)
    endwhile()
  endforeach()
  if(doodlix_dirs)
    list(REMOVE_DUPLICATES doodlix_dirs)
    execute_process(COMMAND chmod go+rX ${doodlix_dirs} RESULT_VARIABLE doodlix_chmod)
    if(NOT doodlix_chmod EQUAL 0)
      message(FATAL_ERROR "cannot make the installed folders readable (chmod go+rX: ${doodlix_chmod})")
    endif()
  endif()
]] ALL_COMPONENTS)

# `sudo cmake -P BUILD/uninstall.cmake` takes away what `cmake --install` put in place (both
# manifests' files, and doodlix's own folders).
configure_file(${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake.in ${CMAKE_BINARY_DIR}/uninstall.cmake @ONLY)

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
It runs on its own, as an XScreenSaver hack, or after a time without input
through doodlix-idle, which uses the X server's own screen-saver timer and
xss-lock.")

# The linked libraries come from dpkg-shlibdeps, which knows the versions the programs were linked
# against; without dpkg-shlibdeps (dpkg-dev, or -DDOODLIX_DPKG_SHLIBDEPS=OFF) they are listed by
# name: the packages of every library doodlix links (readelf -d), which the citizen tests compare
# with dpkg-shlibdeps' list. The font is not a
# dependency: its glyphs are baked into doodlix at build time.
find_program(DOODLIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DOODLIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the package's library dependencies are listed by name")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libgcc-s1, libxcb1, libxcb-randr0, libxcb-xinerama0, libxcb-xkb1, libxkbcommon0, libxkbcommon-x11-0, libwayland-client0, libwayland-cursor0")
endif()
# SDL2 and libdbus are loaded (dlopen) only to play the sound of /c and to end the session, and
# the program runs without them: recommended, not required. doodlix-idle needs xset and xss-lock
# on X11, swayidle on Wayland (sway, KDE), python3-gi on GNOME; the program runs without them, and
# without XScreenSaver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libsdl2-2.0-0, libdbus-1-3, xss-lock, x11-xserver-utils, swayidle, python3-gi, libglib2.0-bin")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, xautolock")

# The same commit gives the same package: every time stamp in it is the last commit's, unless the
# builder sets SOURCE_DATE_EPOCH. CPack reads this file when it packages, so the time is the
# commit's at that moment, not at configure time.
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_epoch.cmake.in ${CMAKE_BINARY_DIR}/cpack_epoch.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_epoch.cmake)
# The Installed-Size as dpkg counts it (cpack's own is too large); and the same package whatever
# the builder's umask: the folders get their modes from the install rule above, the archive's
# members from the second script.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/debian/installed_size.cmake
                             ${CMAKE_SOURCE_DIR}/cmake/debian/ar_member_modes.cmake)

include(CPack)
