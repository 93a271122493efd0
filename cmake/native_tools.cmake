# The build tools (font baker, icon maker, fanfare synthesiser) built for this machine, for the
# cross builds (Windows, web) whose own compiler cannot make programs that run here. Included by
# cmake/windows.cmake and cmake/web.cmake; the paths of the tools are set for them.

include(ExternalProject)

set(DOODLIX_NATIVE_DIR ${CMAKE_BINARY_DIR}/native-tools)
set(DOODLIX_BAKE_FONT ${DOODLIX_NATIVE_DIR}/doodlix-bake-font)
set(DOODLIX_MAKE_ICONS ${DOODLIX_NATIVE_DIR}/doodlix-make-icons)
set(DOODLIX_SYNTH_FANFARE ${DOODLIX_NATIVE_DIR}/synth_fanfare)
ExternalProject_Add(doodlix_native_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/native-tools
  BINARY_DIR ${DOODLIX_NATIVE_DIR}
  # The tools are for this machine: none of the cross build's settings reach them.
  CMAKE_ARGS -DDOODLIX_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DDOODLIX_FONT_DIR=${DOODLIX_FONT_DIR}
             -DDOODLIX_WERROR=${DOODLIX_WERROR} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_C_COMPILER=cc -DCMAKE_CXX_COMPILER=c++
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON  # the tools follow their sources; an unchanged tool is not relinked
  BUILD_BYPRODUCTS ${DOODLIX_BAKE_FONT} ${DOODLIX_MAKE_ICONS} ${DOODLIX_SYNTH_FANFARE})
