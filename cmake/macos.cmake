# macOS universal bundles (x86_64 + arm64) of the two plug-ins, built on
# Linux with clang and lld: no Apple toolchain, and no SDK unless
# CMAKE_OSX_SYSROOT names one. Included by the root CMakeLists when
# RIG_MACOS_BUNDLES is ON (preset "macos", folder build-mac); the results
# are <build>/pathpointQX.mxo, <build>/rig_layout.mxo, <build>/rig_check.mxo and
# <build>/rig_pan.mxo, and the Pd externals <build>/pd/NAME.d_fat of the four.
#
# Each source is compiled once per architecture with `clang++ -target`, each
# architecture linked as a bundle with ld64.lld (which signs the arm64 slice
# ad hoc: Apple Silicon loads nothing unsigned), and the two slices joined
# with llvm-lipo.

file(STRINGS ${CMAKE_SOURCE_DIR}/package/VERSION RIG_VERSION LIMIT_COUNT 1)
set(RIG_LLVM_HINTS /usr/lib/llvm-14/bin /usr/lib/llvm/bin)
find_program(RIG_CLANGXX NAMES clang++ clang++-14 HINTS ${RIG_LLVM_HINTS} REQUIRED)
find_program(RIG_LD64 NAMES ld64.lld ld64.lld-14 HINTS ${RIG_LLVM_HINTS} REQUIRED)
find_program(RIG_LIPO NAMES llvm-lipo llvm-lipo-14 HINTS ${RIG_LLVM_HINTS} REQUIRED)
find_program(RIG_LLVM_NM NAMES llvm-nm llvm-nm-14 HINTS ${RIG_LLVM_HINTS} REQUIRED)
find_program(RIG_LLVM_OBJDUMP NAMES llvm-objdump llvm-objdump-14 HINTS ${RIG_LLVM_HINTS} REQUIRED)

# Architecture and minimum macOS release of each slice.
set(RIG_MACOS_SLICES x86_64 arm64)
set(RIG_MACOS_MIN_x86_64 10.13)
set(RIG_MACOS_MIN_arm64 11.0)

# The host operations: the only symbols left for the host process to bind
# (flat lookup at load). Anything else undefined fails the link.
set(RIG_HOST_OPERATIONS
  class_new class_addmethod class_register gensym object_alloc outlet_new
  outlet_anything outlet_list atom_setlong atom_setfloat object_error
  object_post sysmem_newptr sysmem_freeptr
  systhread_mutex_new systhread_mutex_lock systhread_mutex_unlock
  systhread_mutex_trylock systhread_mutex_free)

set(RIG_SHIM_DIR ${CMAKE_SOURCE_DIR}/cmake/macos-shim)
set(RIG_MACOS_COMPILE_FLAGS
  -std=c++17 -O2 -ffp-contract=off -fno-exceptions -fno-rtti -fvisibility=hidden
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror
  -I${CMAKE_SOURCE_DIR}/source/host -I${CMAKE_SOURCE_DIR}/source/message -I${CMAKE_SOURCE_DIR}/source/rig_check)
if(CMAKE_OSX_SYSROOT)
  # A real SDK: its headers and its system library.
  list(APPEND RIG_MACOS_COMPILE_FLAGS -isysroot ${CMAKE_OSX_SYSROOT})
  set(RIG_MACOS_SYSTEM_LIBRARY -syslibroot ${CMAKE_OSX_SYSROOT} -lSystem)
  set(RIG_MACOS_SYSTEM_DEPENDS)
else()
  # No SDK: the compiler's own headers (stdint.h, stddef.h, ...) plus our
  # declarations of the math functions, and a text stub of the system
  # library naming the functions the bundles bind from it.
  list(APPEND RIG_MACOS_COMPILE_FLAGS -nostdlibinc -isystem ${RIG_SHIM_DIR})
  set(RIG_MACOS_SYSTEM_LIBRARY ${RIG_SHIM_DIR}/libSystem.tbd)
  set(RIG_MACOS_SYSTEM_DEPENDS ${RIG_SHIM_DIR}/libSystem.tbd ${RIG_SHIM_DIR}/math.h)
endif()
set(RIG_MACOS_SDK_VERSION "" CACHE STRING "SDK version recorded in the bundles (default: each slice's minimum)")

file(GLOB_RECURSE RIG_MACOS_HEADERS ${CMAKE_SOURCE_DIR}/source/host/*.h ${CMAKE_SOURCE_DIR}/source/host/pd/*.h
  ${CMAKE_SOURCE_DIR}/source/rig_layout/*.h ${CMAKE_SOURCE_DIR}/source/math/*.h
  ${CMAKE_SOURCE_DIR}/source/rig_check/*.h ${CMAKE_SOURCE_DIR}/source/rig_pan/*.h ${CMAKE_SOURCE_DIR}/source/message/*.h)

# rig_macos_objects(OUT ARCH OBJDIR SOURCE... [FLAGS FLAG...]): compiles each
# SOURCE for the slice ARCH into OBJDIR; OUT gets the object files.
function(rig_macos_objects out arch objdir)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "FLAGS")
  set(min ${RIG_MACOS_MIN_${arch}})
  set(objects)
  foreach(src ${arg_UNPARSED_ARGUMENTS})
    get_filename_component(base ${src} NAME_WE)
    get_filename_component(srcdir ${src} DIRECTORY)
    set(obj ${objdir}/${base}.o)
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${objdir}
      COMMAND ${RIG_CLANGXX} -target ${arch}-apple-macos${min} ${RIG_MACOS_COMPILE_FLAGS} ${arg_FLAGS}
              -I${srcdir} -c ${src} -o ${obj}
      DEPENDS ${src} ${RIG_MACOS_HEADERS} ${RIG_MACOS_SYSTEM_DEPENDS}
      COMMENT "macOS ${arch}: ${base}.cpp"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# rig_macos_link(OUT ARCH OBJDIR NAME ENTRY OPEN OBJECT...): links the slice
# OBJDIR/NAME as a bundle that exports only the C symbol ENTRY and leaves
# open only the C symbols OPEN (a list), for the host process to bind.
function(rig_macos_link out arch objdir name entry open)
  set(min ${RIG_MACOS_MIN_${arch}})
  set(sdk ${RIG_MACOS_SDK_VERSION})
  if(NOT sdk)
    set(sdk ${min})
  endif()
  set(undefined_ok)
  foreach(symbol ${open})
    list(APPEND undefined_ok -U _${symbol})
  endforeach()
  set(slice ${objdir}/${name})
  add_custom_command(OUTPUT ${slice}
    COMMAND ${RIG_LD64} -arch ${arch} -bundle -platform_version macos ${min} ${sdk}
            -dead_strip -exported_symbol _${entry} ${undefined_ok}
            -o ${slice} ${ARGN} ${RIG_MACOS_SYSTEM_LIBRARY}
    DEPENDS ${ARGN} ${RIG_MACOS_SYSTEM_DEPENDS}
    COMMENT "macOS ${arch}: linking ${name}"
    VERBATIM)
  set(${out} ${slice} PARENT_SCOPE)
endfunction()

# rig_macos_bundle(NAME ENTRY SOURCE...): builds NAME.mxo in the build folder,
# its executable exporting only the C symbol ENTRY.
function(rig_macos_bundle name entry)
  set(slices)
  foreach(arch ${RIG_MACOS_SLICES})
    set(objdir ${CMAKE_BINARY_DIR}/macos-objects/${name}/${arch})
    rig_macos_objects(objects ${arch} ${objdir} ${ARGN})
    rig_macos_link(slice ${arch} ${objdir} ${name} ${entry} "${RIG_HOST_OPERATIONS}" ${objects})
    list(APPEND slices ${slice})
  endforeach()

  set(contents ${CMAKE_BINARY_DIR}/${name}.mxo/Contents)
  set(RIG_BUNDLE_NAME ${name})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/macos-Info.plist.in ${contents}/Info.plist @ONLY)
  file(WRITE ${contents}/PkgInfo "iLaXmax2")
  add_custom_command(OUTPUT ${contents}/MacOS/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${contents}/MacOS
    COMMAND ${RIG_LIPO} -create ${slices} -output ${contents}/MacOS/${name}
    DEPENDS ${slices}
    COMMENT "macOS: ${name}.mxo (universal)"
    VERBATIM)
  add_custom_target(${name}_mxo ALL DEPENDS ${contents}/MacOS/${name})
endfunction()

# The Pd externals pd/NAME.d_fat: one universal file per object, the same
# binding as on Linux (source/host/pd/). Pd exports functions under the
# names of the objects' host operations, so the object code and the host
# operations (max_host.cpp) are compiled with those names changed to
# rigmax_NAME; pd_host.cpp and the set-up entry keep Pd's names, which stay
# open (pd_functions.txt) for the Pd process to bind when it loads the file.
set(RIG_PD_SOURCE_DIR ${CMAKE_SOURCE_DIR}/source/host/pd)
find_path(RIG_PD_INCLUDE_DIR m_pd.h PATHS /usr/include /usr/local/include PATH_SUFFIXES pd
  NO_CMAKE_FIND_ROOT_PATH)
file(STRINGS ${RIG_PD_SOURCE_DIR}/pd_functions.txt RIG_PD_FUNCTIONS REGEX "^[^#]")
list(TRANSFORM RIG_PD_FUNCTIONS REPLACE " .*" "")
set(RIG_PD_RENAMES -DMAXAPI_LINKED_IN -DRIG_LAYOUT_ENTRY=rig_layout_main -DRIG_CHECK_ENTRY=rig_check_main
  -DRIG_PAN_ENTRY=rig_pan_main)
foreach(op ${RIG_HOST_OPERATIONS})
  list(APPEND RIG_PD_RENAMES -D${op}=rigmax_${op})
endforeach()

# rig_macos_pd_external(NAME ENTRY_SOURCE OBJECT_SOURCE...)
function(rig_macos_pd_external name entry)
  if(NOT RIG_PD_INCLUDE_DIR)
    message(FATAL_ERROR "m_pd.h not found: install puredata-dev (scripts/install-deps.sh linux)")
  endif()
  set(slices)
  foreach(arch ${RIG_MACOS_SLICES})
    set(objdir ${CMAKE_BINARY_DIR}/macos-objects/${name}_pd/${arch})
    rig_macos_objects(objects ${arch} ${objdir}/host ${ARGN} ${RIG_PD_SOURCE_DIR}/max_host.cpp
                      FLAGS ${RIG_PD_RENAMES})
    rig_macos_objects(pd_objects ${arch} ${objdir}/pd ${RIG_PD_SOURCE_DIR}/pd_host.cpp
                      ${RIG_PD_SOURCE_DIR}/${entry} FLAGS -isystem ${RIG_PD_INCLUDE_DIR})
    rig_macos_link(slice ${arch} ${objdir} ${name} ${name}_setup "${RIG_PD_FUNCTIONS}"
                   ${objects} ${pd_objects})
    list(APPEND slices ${slice})
  endforeach()
  set(external ${CMAKE_BINARY_DIR}/pd/${name}.d_fat)
  add_custom_command(OUTPUT ${external}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/pd
    COMMAND ${RIG_LIPO} -create ${slices} -output ${external}
    DEPENDS ${slices}
    COMMENT "macOS: pd/${name}.d_fat (universal)"
    VERBATIM)
  add_custom_target(${name}_pd ALL DEPENDS ${external})
endfunction()

file(GLOB RIG_MATH_MACOS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/math/*.cpp)
file(GLOB_RECURSE RIG_LAYOUT_MACOS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/rig_layout/*.cpp)
list(APPEND RIG_LAYOUT_MACOS_SOURCES ${RIG_MATH_MACOS_SOURCES})
rig_macos_bundle(rig_layout main ${RIG_LAYOUT_MACOS_SOURCES})
rig_macos_bundle(pathpointQX ext_main ${CMAKE_SOURCE_DIR}/source/basics/pathpoint/pathpointQX.cpp)
rig_macos_pd_external(rig_layout rig_layout_setup.cpp ${RIG_LAYOUT_MACOS_SOURCES})
rig_macos_pd_external(pathpointQX pathpointQX_setup.cpp ${CMAKE_SOURCE_DIR}/source/basics/pathpoint/pathpointQX.cpp)
file(GLOB_RECURSE RIG_CHECK_MACOS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/rig_check/*.cpp)
list(APPEND RIG_CHECK_MACOS_SOURCES ${RIG_MATH_MACOS_SOURCES})
rig_macos_bundle(rig_check main ${RIG_CHECK_MACOS_SOURCES})
rig_macos_pd_external(rig_check rig_check_setup.cpp ${RIG_CHECK_MACOS_SOURCES})
file(GLOB RIG_PAN_MACOS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/rig_pan/*.cpp)
file(GLOB RIG_ANALYSIS_MACOS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/source/rig_check/analysis/*.cpp)
list(APPEND RIG_PAN_MACOS_SOURCES ${RIG_ANALYSIS_MACOS_SOURCES} ${RIG_MATH_MACOS_SOURCES})
rig_macos_bundle(rig_pan main ${RIG_PAN_MACOS_SOURCES})
rig_macos_pd_external(rig_pan rig_pan_setup.cpp ${RIG_PAN_MACOS_SOURCES})

enable_testing()
add_subdirectory(${CMAKE_SOURCE_DIR}/tests/cross/macos ${CMAKE_BINARY_DIR}/tests)
