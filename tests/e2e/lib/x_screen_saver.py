#!/usr/bin/python3
"""What the X server's own screen saver is doing, as its extension tells
(XScreenSaverQueryInfo on the display DISPLAY names):

  x_screen_saver.py       prints "on", "off" or "disabled", then the
                          milliseconds since the last input
"""
import ctypes
import ctypes.util
import sys


class Info(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("eventMask", ctypes.c_ulong)]


def main():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xss = ctypes.CDLL(ctypes.util.find_library("Xss"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xss.XScreenSaverAllocInfo.restype = ctypes.POINTER(Info)
    xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Info)]
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("x_screen_saver.py: no display")
    info = xss.XScreenSaverAllocInfo()
    if not xss.XScreenSaverQueryInfo(display, xlib.XDefaultRootWindow(display), info):
        sys.exit("x_screen_saver.py: the X server has no screen saver extension")
    state = {0: "off", 1: "on", 3: "disabled"}.get(info.contents.state, "cycling")
    print(state, info.contents.idle)


if __name__ == "__main__":
    main()
