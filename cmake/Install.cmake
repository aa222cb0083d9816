# Install rules: what a musician gets from `cmake --install build [--prefix P]`,
# and what the Debian package (tools/package.sh, prefix /usr) and the per-user
# install (tools/install-user.sh) are made from.
#
# Plug-in bundles go to lib/vst3 and lib/lv2 under the prefix, where hosts look
# for them (/usr/lib/vst3, /usr/local/lib/lv2, ...). Those folders are fixed by
# the plug-in formats, so the multiarch library folder is not used for them.

set (GLOOMWICK_DOC_DIR share/doc/gloomwick)

# The formats' bundles, as JUCE built them (a folder each, holding the shared
# object and, for LV2, the Turtle files that describe the plug-in).
foreach (format VST3 LV2)
    get_target_property (bundle Gloomwick_${format} JUCE_PLUGIN_ARTEFACT_FILE)
    string (TOLOWER ${format} folder)
    install (DIRECTORY "${bundle}" DESTINATION lib/${folder} USE_SOURCE_PERMISSIONS)
endforeach()

# The stand-alone app is built as "Gloomwick"; on the PATH it is lower case like
# every other command.
install (PROGRAMS $<TARGET_FILE:Gloomwick_Standalone> DESTINATION bin RENAME gloomwick)
install (TARGETS gloomwick-render RUNTIME DESTINATION bin)

# Menu entry and icon.
install (FILES packaging/gloomwick.desktop DESTINATION share/applications)
install (FILES resources/icons/gloomwick.svg DESTINATION share/icons/hicolor/scalable/apps)

foreach (size 16 22 24 32 48 64 128 256 512)
    install (FILES resources/icons/png/gloomwick-${size}.png
             DESTINATION share/icons/hicolor/${size}x${size}/apps
             RENAME gloomwick.png)
endforeach()

# Manual pages, with the release filled in.
foreach (page gloomwick.1 gloomwick-render.1)
    configure_file (packaging/man/${page}.in ${CMAKE_CURRENT_BINARY_DIR}/man/${page} @ONLY)
    install (FILES ${CMAKE_CURRENT_BINARY_DIR}/man/${page} DESTINATION share/man/man1)
endforeach()

# The README and the licence, with the user guide, the developer notes and the
# screenshots in docs/ beside them, as in the source tree, so that every link
# in the README (and the notes' link back to it) leads to its file. The editor
# looks for the user guide there when no web browser can show the manual.
install (FILES README.md LICENSE DESTINATION ${GLOOMWICK_DOC_DIR})
install (FILES docs/user-guide.md docs/DEVELOPING.md docs/screenshot-dark.png docs/screenshot-light.png
         DESTINATION ${GLOOMWICK_DOC_DIR}/docs)
install (FILES docs/tuning/just-chromatic.scl docs/tuning/d-root-a440.kbm
         DESTINATION ${GLOOMWICK_DOC_DIR}/docs/tuning)
