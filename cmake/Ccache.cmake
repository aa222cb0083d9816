# Use ccache when it is installed: a second build of JUCE's modules is then nearly free.
find_program (GLOOMWICK_CCACHE ccache)
if (GLOOMWICK_CCACHE)
    set (CMAKE_C_COMPILER_LAUNCHER ${GLOOMWICK_CCACHE})
    set (CMAKE_CXX_COMPILER_LAUNCHER ${GLOOMWICK_CCACHE})
endif()
