#!/usr/bin/env python3
"""Writes and reads the plug-in state that the Gloomwick stand-alone application
keeps in its settings file (~/.config/Gloomwick.settings, key "filterState").

    standalone_state.py write SETTINGS_FILE --preset N --groove VALUE [--launch-count N]
                              [--audio TYPE:DEVICE [--rate HZ] [--block N]]
    standalone_state.py read SETTINGS_FILE

"write" stores a state with the given factory preset index and GROOVE value (the
other parameters at preset 0's macro positions and their defaults). With
--launch-count the editor's first-launch keys are set as after that many
openings with both dialogs already shown, so no dialog covers the window;
without it they are left out, as in a state saved before any editor opened.
With --audio the application's audio setup is stored too: the device type as
the Audio/MIDI Settings window names it ("ALSA", "JACK") and the output device.

"read" decodes the stored state and prints one line per value:
factoryPresetIndex, every parameter as "param.<id>", and the first-launch keys
as "key.<name>" (only those present), then the saved audio setup's device type
and output device as "audio.type" and "audio.output" when there is one. It
exits with 1 when there is no state.
"""

import argparse
import os
import struct
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from write_standalone_state import BASE64_TABLE, MACROS, binary_envelope, framework_base64  # noqa: E402

FIRST_LAUNCH_KEYS = ("gwTourSeen", "gwLaunchCount", "gwDonateAsked")
MAGIC = 0x21324356


def state_xml(preset_index, groove, launch_count):
    values = dict(MACROS)
    values.update({"groove": groove, "output_gain": 0.0, "tempo_sync": 1.0, "bypass": 0.0,
                   "theme": 0.0, "ui_size": 100.0})
    params = "".join('<PARAM id="%s" value="%s"/>' % (k, repr(float(v))) for k, v in values.items())
    keys = ""
    if launch_count is not None:
        keys = ' gwTourSeen="1" gwLaunchCount="%d" gwDonateAsked="1"' % launch_count
    return ('<GloomwickState version="1.0.0" factoryPresetIndex="%d"><PARAMETERS%s>%s</PARAMETERS>'
            '</GloomwickState>' % (preset_index, keys, params))


def framework_base64_decode(text):
    """The inverse of framework_base64: '<size>.' then 6-bit groups, little-endian."""
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    number = 0
    for i, c in enumerate(chars):
        number |= BASE64_TABLE.index(c) << (6 * i)
    return (number & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def unwrap_envelope(data):
    if len(data) <= 8:
        raise ValueError("state block too short")
    magic, length = struct.unpack("<II", data[:8])
    if magic != MAGIC:
        raise ValueError("not a binary XML state")
    return data[8:8 + min(length, len(data) - 8)].decode("utf-8")


def read_state(settings_path):
    root = ET.parse(settings_path).getroot()
    for value in root.iter("VALUE"):
        if value.get("name") == "filterState":
            return ET.fromstring(unwrap_envelope(framework_base64_decode(value.get("val"))))
    return None


def read_audio_setup(settings_path):
    for value in ET.parse(settings_path).getroot().iter("VALUE"):
        if value.get("name") == "audioSetup":
            return value.find("DEVICESETUP")
    return None


def write_settings(path, preset_index, groove, launch_count, audio=None, rate=None, block=None):
    encoded = framework_base64(binary_envelope(state_xml(preset_index, groove, launch_count)))
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n')
        f.write('  <VALUE name="filterState" val=%s/>\n' % quoteattr(encoded))
        if audio is not None:
            device_type, _, device = audio.partition(":")
            attributes = {"deviceType": device_type, "audioOutputDeviceName": device}
            if rate is not None:
                attributes["audioDeviceRate"] = str(rate)
            if block is not None:
                attributes["audioDeviceBufferSize"] = str(block)
            text = " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attributes.items())
            f.write('  <VALUE name="audioSetup">\n    <DEVICESETUP %s/>\n  </VALUE>\n' % text)
        f.write('</PROPERTIES>\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    w = sub.add_parser("write")
    w.add_argument("settings")
    w.add_argument("--preset", type=int, required=True)
    w.add_argument("--groove", type=float, required=True)
    w.add_argument("--launch-count", type=int)
    w.add_argument("--audio", metavar="TYPE:DEVICE")
    w.add_argument("--rate", type=int)
    w.add_argument("--block", type=int)
    r = sub.add_parser("read")
    r.add_argument("settings")
    args = parser.parse_args()

    if args.command == "write":
        write_settings(args.settings, args.preset, args.groove, args.launch_count,
                       args.audio, args.rate, args.block)
        return 0

    state = read_state(args.settings) if os.path.exists(args.settings) else None
    if state is None:
        print("no saved state in %s" % args.settings, file=sys.stderr)
        return 1

    print("factoryPresetIndex=%s" % state.get("factoryPresetIndex"))
    parameters = state if state.tag == "PARAMETERS" else state.find("PARAMETERS")
    if parameters is not None:
        for param in parameters.iter("PARAM"):
            print("param.%s=%s" % (param.get("id"), param.get("value")))
        for key in FIRST_LAUNCH_KEYS:
            if key in parameters.attrib:
                print("key.%s=%s" % (key, parameters.get(key)))

    audio = read_audio_setup(args.settings)
    if audio is not None:
        print("audio.type=%s" % audio.get("deviceType", ""))
        print("audio.output=%s" % audio.get("audioOutputDeviceName", ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
