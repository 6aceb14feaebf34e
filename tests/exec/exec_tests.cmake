# Registers execution tests: every NAME.c of a folder compiled by tarn,
# linked with the run-time library, run on tarnsim by run_exec.py and
# checked against NAME.out and the exit status its "// status:" line names.
# Each program runs at every level of TARN_EXEC_OPT_LEVELS, once at the full
# optimizer flag set TARN_EXEC_FULL_OPT, when tarnsched is built once more
# through the scheduler, and once for each "// variant NAME:" line (other
# options, e.g. local-memory code).
# Included by tests/exec and tests/corpus.
option(TARN_EXEC_TESTS "Run the C execution tests on tarnsim" OFF)
set(TARN_EXEC_OPT_LEVELS "0" CACHE STRING "optimization levels (-O=) of the execution tests")
# The slice of the optimizer's correctness matrix (tests/matrix) CI runs:
# every program once more at the full flag set, in main memory. The local
# variants stay at the levels above until values live in registers and the
# code fits again.
set(TARN_EXEC_FULL_OPT "8191" CACHE STRING "full optimizer flag set for exec.NAME.full; empty for none")

# Tests PREFIX.NAME.* for the programs DIR/*.c.
function(tarn_exec_tests prefix dir)
  if(NOT (TARN_EXEC_TESTS AND TARGET tarn AND TARGET tarnsim))
    return()
  endif()
  tarn_runtime_script_args(rt_args)
  set(runner ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/exec/run_exec.py
      --tarn=$<TARGET_FILE:tarn> --tarnsim=$<TARGET_FILE:tarnsim>
      --include=${PROJECT_SOURCE_DIR}/include ${rt_args})
  file(GLOB programs CONFIGURE_DEPENDS ${dir}/*.c)
  foreach(src ${programs})
    get_filename_component(name ${src} NAME_WE)
    foreach(level ${TARN_EXEC_OPT_LEVELS})
      add_test(NAME ${prefix}.${name}.O${level} COMMAND ${runner} --opt=${level} ${src})
    endforeach()
    if(TARN_EXEC_FULL_OPT)
      add_test(NAME ${prefix}.${name}.full COMMAND ${runner} --opt=${TARN_EXEC_FULL_OPT} ${src})
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    file(STRINGS ${src} variant_lines REGEX "^// variant [A-Za-z0-9_-]+:")
    foreach(line ${variant_lines})
      string(REGEX REPLACE "^// variant ([A-Za-z0-9_-]+):.*" "\\1" variant "${line}")
      foreach(level ${TARN_EXEC_OPT_LEVELS})
        add_test(NAME ${prefix}.${name}.${variant}.O${level}
                 COMMAND ${runner} --opt=${level} --variant=${variant} ${src})
      endforeach()
    endforeach()
    if(TARGET tarnsched)
      add_test(NAME ${prefix}.${name}.sched
               COMMAND ${runner} --tarnsched=$<TARGET_FILE:tarnsched> ${src})
    endif()
  endforeach()
endfunction()
