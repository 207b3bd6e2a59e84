"""Reads the X clipboard of a journey's display: the program's message
boxes copy their caption, text and buttons there on Ctrl+C."""
import ctypes
import ctypes.util
import time

import loadscale


class SelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("selection", SelectionEvent), ("pad", ctypes.c_long * 24)]


def xlib():
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    x.XCheckTypedWindowEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(XEvent)]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    for name in ("XFree", "XFlush", "XCloseDisplay"):
        getattr(x, name).argtypes = [ctypes.c_void_p]
    return x


def clipboard_text(display_name):
    """The text the X clipboard's owner hands over as UTF-8 ("" when there
    is no owner or no answer within a few seconds)."""
    x = xlib()
    dpy = x.XOpenDisplay(display_name.encode())
    if not dpy:
        raise RuntimeError("cannot reach the X server to read the clipboard")
    try:
        window = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
        into = x.XInternAtom(dpy, b"CW_JOURNEY_CLIPBOARD", 0)
        x.XConvertSelection(dpy, x.XInternAtom(dpy, b"CLIPBOARD", 0), x.XInternAtom(dpy, b"UTF8_STRING", 0), into,
                            window, 0)
        x.XFlush(dpy)
        event = XEvent()
        end = time.time() + loadscale.scaled(5.0)
        while not x.XCheckTypedWindowEvent(dpy, window, 31, ctypes.byref(event)):  # SelectionNotify
            if time.time() > end:
                return ""
            time.sleep(0.05)
        if event.selection.property == 0:
            return ""
        kind, bits, count, left, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), \
            ctypes.c_void_p()
        x.XGetWindowProperty(dpy, window, into, 0, 1 << 20, 1, 0, ctypes.byref(kind), ctypes.byref(bits),
                             ctypes.byref(count), ctypes.byref(left), ctypes.byref(data))
        if not data.value:
            return ""
        text = ctypes.string_at(data.value, count.value * bits.value // 8).decode("utf-8", "replace")
        x.XFree(data)
        return text
    finally:
        x.XCloseDisplay(dpy)
