# CTest suites and their labels, the one place that says which suites run where:
#   unit         every suite that tests our code inside its own process, and
#                the renderer's suite, whose program is built the same way; the
#                sanitizer builds run all of them (ctest -L unit)
#   threaded     unit suites that run the audio side and another thread at once;
#                the ThreadSanitizer build runs these (ctest -L threaded)
#   integration  suites that load the built bundles or run the built programs
#
# gloomwick_unit_suites and gloomwick_threaded_suites build every program that
# the suites of that label run.

# gloomwick_add_suite (<name> LABELS <label>... [TARGETS <target>...] COMMAND <command>...)
#   TARGETS  the programs the suite runs, built by the label's gloomwick_<label>_suites
function (gloomwick_add_suite name)
    cmake_parse_arguments (SUITE "" "" "LABELS;TARGETS;COMMAND" ${ARGN})

    add_test (NAME ${name} COMMAND ${SUITE_COMMAND})
    set_tests_properties (${name} PROPERTIES LABELS "${SUITE_LABELS}")

    foreach (label ${SUITE_LABELS})
        set_property (GLOBAL APPEND PROPERTY GLOOMWICK_SUITE_TARGETS_${label} ${SUITE_TARGETS})
    endforeach()
endfunction()

# Called once every suite is added.
function (gloomwick_add_suite_targets)
    foreach (label unit threaded)
        get_property (targets GLOBAL PROPERTY GLOOMWICK_SUITE_TARGETS_${label})
        add_custom_target (gloomwick_${label}_suites)

        if (targets)
            list (REMOVE_DUPLICATES targets)
            add_dependencies (gloomwick_${label}_suites ${targets})
        endif()
    endforeach()
endfunction()
