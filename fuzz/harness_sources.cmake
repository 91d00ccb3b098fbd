# The sources of the fuzz harness, for the libFuzzer build (fuzz/) and the
# regression tests (tests/fuzz/): the objects' programs (harness.h), those
# of rig_check (check_harness.h) and of rig_pan (pan_harness.h), what those
# two share (harness_parts.h), and the table of targets (targets.def).
set(RIG_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(RIG_FUZZ_HARNESS_SOURCES
  ${RIG_FUZZ_DIR}/program_input.cpp
  ${RIG_FUZZ_DIR}/events.cpp
  ${RIG_FUZZ_DIR}/object_model.cpp
  ${RIG_FUZZ_DIR}/rig_layout_checks.cpp
  ${RIG_FUZZ_DIR}/triplet_checks.cpp
  ${RIG_FUZZ_DIR}/pathpoint_checks.cpp
  ${RIG_FUZZ_DIR}/object_programs.cpp
  ${RIG_FUZZ_DIR}/script_encoding.cpp
  ${RIG_FUZZ_DIR}/check_harness.cpp
  ${RIG_FUZZ_DIR}/check_model.cpp
  ${RIG_FUZZ_DIR}/check_answer.cpp
  ${RIG_FUZZ_DIR}/pan_harness.cpp
  ${RIG_FUZZ_DIR}/harness_parts.cpp
  ${RIG_FUZZ_DIR}/targets.cpp)
