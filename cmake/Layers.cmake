# Our code, one static library per layer; each layer may use only the layers
# below it, and a build step fails the build when a source file includes
# anything else (cmake/CheckLayerIncludes.cmake):
#
#   gloomwick_dsp        source/dsp        the sound engine: JUCE's core, audio_basics,
#                                          audio_formats and dsp at most
#   gloomwick_processor  source/processor  the plug-in's processor: parameters, presets,
#                                          state, MIDI learn; no user interface
#   gloomwick_ui         source/ui         the editor
#
# The processor reaches the editor only through the factory that the plug-in's
# entry point (source/plugin) hands it.
#
# JUCE's modules are interface libraries whose sources compile into every target
# that links them, so the layers see JUCE's headers only (gloomwick_juce_headers)
# and every program links exactly one compiled set of modules: the plug-in's
# formats the one in the shared-code target `Gloomwick`, every other program
# gloomwick_juce. Both sets, and the headers our code compiles against, have the
# plug-in's JUCE settings and metadata, so that all of them agree on every
# class's layout.

#==============================================================================
add_library (gloomwick_juce_headers INTERFACE)
target_include_directories (gloomwick_juce_headers INTERFACE
    $<TARGET_PROPERTY:Gloomwick,INCLUDE_DIRECTORIES>
    ${CMAKE_CURRENT_SOURCE_DIR}/source)
target_compile_definitions (gloomwick_juce_headers INTERFACE
    $<TARGET_PROPERTY:Gloomwick,COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:Gloomwick,INTERFACE_COMPILE_DEFINITIONS>)
target_compile_options (gloomwick_juce_headers INTERFACE
    $<TARGET_PROPERTY:Gloomwick,COMPILE_OPTIONS>)
target_link_libraries (gloomwick_juce_headers INTERFACE
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

# The JUCE modules for the tests, the render tool, the benchmarks and the
# fuzzers: the plug-in's modules, compiled the same way, without the formats.
add_library (gloomwick_juce STATIC)
target_link_libraries (gloomwick_juce
    PRIVATE ${GLOOMWICK_JUCE_MODULES}
    PUBLIC gloomwick_juce_headers)
# The image libraries JUCE's graphics module uses on Linux, as JUCE links them
# into its own targets.
if (TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries (gloomwick_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
set_target_properties (gloomwick_juce PROPERTIES POSITION_INDEPENDENT_CODE ON
                                                 CXX_VISIBILITY_PRESET hidden
                                                 VISIBILITY_INLINES_HIDDEN ON)

# A program's compiled JUCE: its GLOOMWICK_JUCE_BUILD property, else gloomwick_juce.
# The layers name it in their link interface, so that it comes after our code on
# every link line; for the formats it is the shared-code target, which CMake then
# repeats after the layers it links.
set (GLOOMWICK_JUCE_BUILD_OF_CONSUMER
    "$<IF:$<BOOL:$<TARGET_PROPERTY:GLOOMWICK_JUCE_BUILD>>,$<TARGET_PROPERTY:GLOOMWICK_JUCE_BUILD>,gloomwick_juce>")
set_target_properties (Gloomwick PROPERTIES GLOOMWICK_JUCE_BUILD Gloomwick)

#==============================================================================
# gloomwick_check_includes (<target> <folder> LAYERS <folder name>... [JUCE_MODULES <module>...])
#   Fails the build of <target> before it compiles when a file in <folder>
#   includes a folder of source/ other than LAYERS, or a JUCE module other than
#   JUCE_MODULES (default: any).
function (gloomwick_check_includes target folder)
    cmake_parse_arguments (CHECK "" "" "LAYERS;JUCE_MODULES" ${ARGN})

    file (GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    string (REPLACE ";" "," allowedLayers "${CHECK_LAYERS}")
    string (REPLACE ";" "," allowedModules "${CHECK_JUCE_MODULES}")
    set (checker ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckLayerIncludes.cmake)
    set (stamp ${CMAKE_CURRENT_BINARY_DIR}/layer-checks/${target}.checked)
    get_filename_component (folderName ${folder} NAME)
    add_custom_command (OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DLAYERS=${allowedLayers} -DJUCE_MODULES=${allowedModules}
                -DSTAMP=${stamp} -P ${checker}
        DEPENDS ${sources} ${checker}
        COMMENT "Checking the includes of ${folderName}"
        VERBATIM)
    add_custom_target (${target}_includes DEPENDS ${stamp})
    add_dependencies (${target} ${target}_includes)
endfunction()

# gloomwick_add_layer (<name> <folder> [USES <layer>...] [JUCE_MODULES <module>...])
#   USES          the layer libraries below this one that its sources may include
#   JUCE_MODULES  the JUCE modules its sources may include (default: any)
function (gloomwick_add_layer name folder)
    cmake_parse_arguments (LAYER "" "" "USES;JUCE_MODULES" ${ARGN})

    file (GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    add_library (${name} STATIC ${sources})
    target_link_libraries (${name}
        PUBLIC ${LAYER_USES} gloomwick_juce_headers
        INTERFACE ${GLOOMWICK_JUCE_BUILD_OF_CONSUMER})
    # Built as the plug-in's own code is: it goes into the formats' shared objects.
    set_target_properties (${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                              CXX_VISIBILITY_PRESET hidden
                                              VISIBILITY_INLINES_HIDDEN ON)

    set (usedFolders)
    foreach (used ${LAYER_USES})
        get_target_property (usedFolder ${used} GLOOMWICK_LAYER_FOLDER)
        get_target_property (usedBelow ${used} GLOOMWICK_LAYERS_BELOW)
        list (APPEND usedFolders ${usedFolder} ${usedBelow})
    endforeach()
    get_filename_component (folderName ${folder} NAME)
    # A layer is no program: it names itself as its JUCE build, so that building
    # the plug-in's layers does not build gloomwick_juce as well.
    set_target_properties (${name} PROPERTIES GLOOMWICK_JUCE_BUILD ${name})
    set_target_properties (${name} PROPERTIES GLOOMWICK_LAYER_FOLDER ${folderName}
                                              GLOOMWICK_LAYERS_BELOW "${usedFolders}")

    gloomwick_check_includes (${name} ${folder} LAYERS ${folderName} ${usedFolders} JUCE_MODULES ${LAYER_JUCE_MODULES})
endfunction()

gloomwick_add_layer (gloomwick_dsp ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp
    JUCE_MODULES juce_core juce_audio_basics juce_audio_formats juce_dsp)
gloomwick_add_layer (gloomwick_processor ${CMAKE_CURRENT_SOURCE_DIR}/source/processor
    USES gloomwick_dsp)
gloomwick_add_layer (gloomwick_ui ${CMAKE_CURRENT_SOURCE_DIR}/source/ui
    USES gloomwick_processor)

# Floating-point exceptions stay masked on the audio thread. Telling the compiler
# so lets it turn the clamps and selects of the per-sample loops of the voice,
# the voice bank and the effects chain into vector code instead of branches;
# the results are the same.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_source_files_properties (
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/BankWidth.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/BeatControls.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/LaneConstants.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/NoiseLanes.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/OscillatorKernels.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/VoiceBank.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/VoiceLanes.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/EffectsKernels.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/DynamicsKernels.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/ChorusStage.cpp
        PROPERTIES COMPILE_OPTIONS -fno-trapping-math)
endif()

# The reverb repeats the framework's reverb sample for sample, and its wide
# kernels run where fused multiply-adds are available: a multiply and an add
# contracted into one would round once where the framework rounds twice.
if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set_source_files_properties (${CMAKE_CURRENT_SOURCE_DIR}/source/dsp/CombReverb.cpp
        PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
endif()

# Embedded images (panel art and wordmarks), for the editor.
file (GLOB GLOOMWICK_IMAGES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png)
if (GLOOMWICK_IMAGES)
    juce_add_binary_data (GloomwickBinaryData
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${GLOOMWICK_IMAGES})
    set_target_properties (GloomwickBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries (gloomwick_ui PRIVATE GloomwickBinaryData)
    target_compile_definitions (gloomwick_ui PRIVATE GLOOMWICK_HAS_BINARY_DATA=1)
endif()

#==============================================================================
# gloomwick_link_layer_of (<target> <source>): links the lowest layer library that
# has everything <source> includes (the sound engine at least), and the test
# helpers of that layer where there are any (the suites and the benchmarks). A
# change to the file configures again, so that an include added later is linked too.
function (gloomwick_link_layer_of target source)
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file (STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")

    if (includes MATCHES "[\"<](\\.\\./)*(ui/|helpers/UiTestHelpers.h|helpers/DialogTestHelpers.h)")
        set (layer ui)
    elseif (includes MATCHES "[\"<](\\.\\./)*(processor/|helpers/ProcessorTestHelpers.h)")
        set (layer processor)
    else()
        set (layer dsp)
    endif()

    target_link_libraries (${target} PRIVATE gloomwick_${layer})

    if (TARGET gloomwick_test_support_${layer})
        target_link_libraries (${target} PRIVATE gloomwick_test_support_${layer})
    endif()
endfunction()
