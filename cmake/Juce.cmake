# Finds the JUCE 8 source tree: the cache variable or environment variable
# GLOOMWICK_JUCE_DIR, or else the tree that tools/bootstrap-juce.sh provides.
set (GLOOMWICK_JUCE_DIR "$ENV{GLOOMWICK_JUCE_DIR}" CACHE PATH "JUCE 8.0.x source tree (empty: fetch with tools/bootstrap-juce.sh)")

if (NOT GLOOMWICK_JUCE_DIR)
    execute_process (COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/bootstrap-juce.sh
                     OUTPUT_VARIABLE bootstrapOutput
                     OUTPUT_STRIP_TRAILING_WHITESPACE
                     RESULT_VARIABLE bootstrapResult)
    if (NOT bootstrapResult EQUAL 0)
        message (FATAL_ERROR "JUCE 8 is missing: tools/bootstrap-juce.sh failed (see above), or set GLOOMWICK_JUCE_DIR to a JUCE 8.0.x source tree")
    endif()
    set (GLOOMWICK_JUCE_DIR "${bootstrapOutput}" CACHE PATH "JUCE 8.0.x source tree" FORCE)
endif()

if (NOT EXISTS "${GLOOMWICK_JUCE_DIR}/CMakeLists.txt")
    message (FATAL_ERROR "GLOOMWICK_JUCE_DIR=${GLOOMWICK_JUCE_DIR} holds no JUCE source tree")
endif()

add_subdirectory (${GLOOMWICK_JUCE_DIR} ${CMAKE_BINARY_DIR}/juce EXCLUDE_FROM_ALL)
