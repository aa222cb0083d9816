#!/usr/bin/env python3
"""Writes a settings file for the Gloomwick stand-alone application that holds a
saved plug-in state with a chosen colour theme and window size.

    write_standalone_state.py SETTINGS_FILE THEME UI_SIZE [PRESET_INDEX]

THEME is 0 (Dark) or 1 (Light); UI_SIZE is 75, 100, 125 or 150. The state is
what the plug-in itself saves: the framework's binary envelope around the
"GloomwickState" XML, stored under "filterState" in the framework's own base-64
text form. The first-launch keys are set so that no welcome dialog opens, and
the on-screen keyboard is hidden, so that the window is the panel alone.
"""

import struct
import sys
from xml.sax.saxutils import quoteattr

# Preset 0's macro positions; the other parameters at their defaults.
MACROS = {"groove": 44.0, "fright": 20.0, "neon": 12.0, "punch": 82.0, "space": 4.0, "age": 12.0}

BASE64_TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def state_xml(theme, ui_size, preset_index):
    values = dict(MACROS)
    values.update({"output_gain": 0.0, "tempo_sync": 1.0, "bypass": 0.0,
                   "theme": float(theme), "ui_size": float(ui_size)})
    params = "".join('<PARAM id="%s" value="%s"/>' % (k, repr(v)) for k, v in values.items())
    return ('<GloomwickState version="1.0.0" factoryPresetIndex="%d">'
            '<PARAMETERS gwTourSeen="1" gwLaunchCount="1" gwDonateAsked="1" gwShowKeyboard="0">%s</PARAMETERS>'
            '</GloomwickState>' % (preset_index, params))


def binary_envelope(xml_text):
    """The 'VC2!' magic, the text length, the UTF-8 text and a terminating zero."""
    text = xml_text.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def framework_base64(data):
    """'<size>.' followed by 6-bit groups read from the bytes as one little-endian bit stream."""
    number = int.from_bytes(data, "little")
    num_chars = (len(data) * 8 + 5) // 6
    return "%d.%s" % (len(data), "".join(BASE64_TABLE[(number >> (6 * i)) & 63] for i in range(num_chars)))


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)

    path, theme, ui_size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    preset_index = int(sys.argv[4]) if len(sys.argv) == 5 else 0

    encoded = framework_base64(binary_envelope(state_xml(theme, ui_size, preset_index)))

    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n')
        f.write('  <VALUE name="filterState" val=%s/>\n' % quoteattr(encoded))
        f.write('</PROPERTIES>\n')


if __name__ == "__main__":
    main()
