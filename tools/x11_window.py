#!/usr/bin/env python3
"""Two small X11 jobs for driving the stand-alone application on a bare virtual
display (no window manager), through libX11 directly:

    x11_window.py prepare        creates the window-manager atoms a bare server lacks
    x11_window.py close WINDOW   asks a window to close, as a window manager's close
                                 button does (a WM_DELETE_WINDOW client message)

The application only registers for WM_DELETE_WINDOW when that atom already
exists, so "prepare" must run before the application starts, on a server
started with -noreset (otherwise the atoms vanish when this client leaves).
"""

import ctypes
import ctypes.util
import sys

ATOMS = ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
         "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
         "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
         "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_FRAME_EXTENTS",
         "_NET_SUPPORTED", "_NET_WM_NAME", "UTF8_STRING", "_MOTIF_WM_HINTS")

ClientMessage = 33
NoEventMask = 0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int),
                ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def open_x11():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the X display")
    return x11, display


def main():
    if len(sys.argv) < 2 or sys.argv[1] not in ("prepare", "close") or (sys.argv[1] == "close") != (len(sys.argv) == 3):
        sys.exit(__doc__)

    x11, display = open_x11()

    if sys.argv[1] == "prepare":
        for name in ATOMS:
            x11.XInternAtom(display, name.encode(), 0)
    else:
        window = int(sys.argv[2], 0)
        event = XEvent()
        event.xclient.type = ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, 0, NoEventMask, ctypes.byref(event))

    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
