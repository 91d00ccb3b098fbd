# The tests of one tree's Pd externals in one Pd, for the x86_64 Pd
# (tests/pd/) and the arm64 Pd under qemu (tests/cross/arm64/):
#
#   rig_pd_tests(PREFIX PD pd MACHINE readelf-machine HOSTRUN hostrun
#                EXTERNALS dir [EMULATOR qemu])
#
# PREFIX.externals_link: how both externals link; PREFIX.examples_rig_layout,
# PREFIX.examples_pathpointQX (created by their folder), PREFIX.scripts:
# every script of examples/ and tests/cross/scripts/ in Pd against hostrun;
# PREFIX.help_patches: the help patches open in Pd without a word from Pd;
# PREFIX.rig_check_figures: rig_check's answers in Pd equal hostrun's report
# on every example and cross script; PREFIX.rig_pan_sound: a tone panned by
# rig_pan in Pd and recorded has the levels of hostrun's gains.
# RIG_PD_COMPARE and RIG_PD_SCRIPTS are then the compare command and the
# scripts, for further tests.
set(RIG_PD_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(rig_pd_tests prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PD;MACHINE;HOSTRUN;EXTERNALS;EMULATOR" "")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  find_program(RIG_READELF NAMES readelf REQUIRED)
  set(emulator)
  if(arg_EMULATOR)
    set(emulator --emulator ${arg_EMULATOR})
  endif()

  add_test(NAME ${prefix}.externals_link
    COMMAND Python3::Interpreter ${RIG_PD_TESTS_DIR}/check_pd_external.py --nm ${CMAKE_NM}
            --readelf ${RIG_READELF} --pd ${arg_PD} --machine ${arg_MACHINE} --no-test-code
            $<TARGET_FILE:rig_layout_pd> $<TARGET_FILE:pathpointQX_pd> $<TARGET_FILE:rig_check_pd>
            $<TARGET_FILE:rig_pan_pd>)
  set_tests_properties(${prefix}.externals_link PROPERTIES SKIP_RETURN_CODE 77)

  set(compare Python3::Interpreter ${RIG_PD_TESTS_DIR}/compare_pd.py --pd ${arg_PD}
      --externals ${arg_EXTERNALS} --hostrun ${arg_HOSTRUN} ${emulator})
  file(GLOB examples CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.txt)
  list(FILTER examples EXCLUDE REGEX "/bezier\\.txt$")
  add_test(NAME ${prefix}.examples_rig_layout
    COMMAND ${compare} --work ${CMAKE_CURRENT_BINARY_DIR}/examples --class rig_layout ${examples})
  # Created as pd/pathpointQX: by the folder of the externals.
  add_test(NAME ${prefix}.examples_pathpointQX
    COMMAND ${compare} --work ${CMAKE_CURRENT_BINARY_DIR}/bezier --class pathpointQX --by-folder
            ${CMAKE_SOURCE_DIR}/examples/bezier.txt)
  # The scripts that also hold every error of both objects and the messages
  # they do not know.
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/cross/scripts/*.txt)
  add_test(NAME ${prefix}.scripts COMMAND ${compare} --work ${CMAKE_CURRENT_BINARY_DIR}/scripts ${scripts})

  add_test(NAME ${prefix}.help_patches
    COMMAND Python3::Interpreter ${RIG_PD_TESTS_DIR}/check_pd_help.py --pd ${arg_PD}
            --externals ${arg_EXTERNALS} ${emulator}
            --make-help ${CMAKE_SOURCE_DIR}/package/help/make_pd_help.py --out ${CMAKE_CURRENT_BINARY_DIR}/help
            --make-examples ${CMAKE_SOURCE_DIR}/package/examples/make_examples.py)
  add_test(NAME ${prefix}.rig_check_figures
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/cross/compare_check.py --hostrun ${arg_HOSTRUN}
            --pd ${arg_PD} --externals ${arg_EXTERNALS} ${emulator} --work ${CMAKE_CURRENT_BINARY_DIR}/check
            ${examples} ${scripts})
  # rig_pan's gains heard: a tone panned in Pd, recorded by [writesf~].
  add_test(NAME ${prefix}.rig_pan_sound
    COMMAND Python3::Interpreter ${RIG_PD_TESTS_DIR}/check_pd_sound.py --pd ${arg_PD} --externals ${arg_EXTERNALS}
            --hostrun ${arg_HOSTRUN} ${emulator} --work ${CMAKE_CURRENT_BINARY_DIR}/sound
            --make-examples ${CMAKE_SOURCE_DIR}/package/examples/make_examples.py)
  set_tests_properties(${prefix}.rig_pan_sound PROPERTIES SKIP_RETURN_CODE 77)
  set(RIG_PD_COMPARE ${compare} PARENT_SCOPE)
  set(RIG_PD_SCRIPTS ${scripts} PARENT_SCOPE)
endfunction()
