# Fails when a source file of one layer includes a layer it may not use, or a
# JUCE module beyond those its layer allows. Run by the build before the layer's
# library is compiled (see cmake/Layers.cmake):
#   cmake -DFOLDER=<layer folder> -DLAYERS=<a,b,...> [-DJUCE_MODULES=<m,n,...>] -DSTAMP=<file> -P CheckLayerIncludes.cmake
# LAYERS names the folders under source/ this layer may include (itself among
# them); an empty JUCE_MODULES allows every module.

cmake_minimum_required (VERSION 3.22)

string (REPLACE "," ";" allowedLayers "${LAYERS}")
string (REPLACE "," ";" allowedModules "${JUCE_MODULES}")
set (knownLayers dsp processor ui plugin render)

file (GLOB files ${FOLDER}/*.cpp ${FOLDER}/*.h)
set (violations)

foreach (file ${files})
    file (STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component (fileName ${file} NAME)

    foreach (line ${includes})
        string (REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" included "${line}")
        string (REGEX REPLACE "^(\\.\\./)+" "" included "${included}")

        if (included MATCHES "^(juce_[a-z_0-9]+)/")
            set (module ${CMAKE_MATCH_1})
            if (allowedModules AND NOT module IN_LIST allowedModules)
                list (APPEND violations "${fileName}: includes the JUCE module ${module} (this layer may use: ${JUCE_MODULES})")
            endif()
        elseif (included MATCHES "^([a-z]+)/")
            set (layer ${CMAKE_MATCH_1})
            if (layer IN_LIST knownLayers AND NOT layer IN_LIST allowedLayers)
                list (APPEND violations "${fileName}: includes ${included} from source/${layer} (this layer may use: ${LAYERS})")
            endif()
        endif()
    endforeach()
endforeach()

if (violations)
    list (JOIN violations "\n  " report)
    message (FATAL_ERROR "Layer check of ${FOLDER} failed:\n  ${report}")
endif()

file (WRITE ${STAMP} "")
