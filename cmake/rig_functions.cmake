# The helper functions of the targets' CMakeLists files, for every tree that
# builds them: the root project and the libFuzzer build (fuzz/), which sets
# RIG_WARNING_WALL to OFF before it includes this file.

# The layout of the "loudspeaker-matrices" message, shared by its writer and
# all its readers.
get_filename_component(RIG_MESSAGE_DIR ${CMAKE_CURRENT_LIST_DIR}/../source/message ABSOLUTE)
include_directories(${RIG_MESSAGE_DIR})

# Warnings are errors in our own code. The fuzz build turns the wall off:
# there a warning of clang alone must not stop the fuzzing.
if(NOT DEFINED RIG_WARNING_WALL)
  set(RIG_WARNING_WALL ON)
endif()
function(rig_warnings target)
  if(RIG_WARNING_WALL)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror)
  endif()
endfunction()

# Object code: no exceptions, no RTTI, only the entry visible.
function(rig_object_code target)
  rig_warnings(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fvisibility=hidden)
endfunction()

# How a plug-in links. Linux: the math library, nothing it does not use,
# host operations left for the host. Windows: NAME.mxe64, importing the host
# operations from MaxAPI.dll (the import library of the MaxAPI target), with
# the compiler run-time inside, so that it is one file to install.
function(rig_plugin_link target)
  if(WIN32)
    set_target_properties(${target} PROPERTIES SUFFIX ".mxe64")
    target_link_libraries(${target} PRIVATE MaxAPI)
    target_link_options(${target} PRIVATE -static-libgcc -Wl,--exclude-all-symbols)
  else()
    target_link_libraries(${target} PRIVATE m)
    target_link_options(${target} PRIVATE -Wl,--as-needed)
  endif()
endfunction()
