#!/usr/bin/python3
"""Drives a window on an X display the way a person would, for bremhost's window tests.

  x_display.py TITLE STEP...   waits for the window named TITLE, then runs the steps:
      move X Y (window pixels), press B, release B (1 left, 3 right), sleep S,
      key NAME (an X key name: 1, Return, F12), focus, unfocus, minimise, restore, close
  x_display.py pixel FILE.png X Y   prints the pixel's "R G B" of an 8-bit RGB or RGBA PNG

Input goes through the XTEST extension (libXtst), so the program under test sees real
X events; minimising sets _NET_WM_STATE as a window manager would.
"""
import ctypes
import struct
import sys
import time
import zlib

Window = ctypes.c_ulong
Atom = ctypes.c_ulong


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def libraries():
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = Window
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = Atom
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                               ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
    x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(Window)]
    x11.XSetInputFocus.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_ulong]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, Window, Atom, Atom, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    x11.XDeleteProperty.argtypes = [ctypes.c_void_p, Window, Atom]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    return x11, xtst


def find_window(x11, display, title, seconds=30.0):
    root = x11.XDefaultRootWindow(display)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        parent, top = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        if x11.XQueryTree(display, root, ctypes.byref(top), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
            for i in range(count.value):
                name = ctypes.c_char_p()
                if x11.XFetchName(display, children[i], ctypes.byref(name)) and name.value == title.encode():
                    return root, children[i]
        time.sleep(0.1)
    sys.exit("x_display: no window named %r appeared" % title)


def drive(title, steps):
    x11, xtst = libraries()
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("x_display: cannot open the display")
    root, window = find_window(x11, display, title)
    time.sleep(0.5)  # let the program draw its first frames
    atom = lambda name: x11.XInternAtom(display, name.encode(), 0)
    i = 0
    while i < len(steps):
        step = steps[i]
        if step == "move":
            x, y = int(steps[i + 1]), int(steps[i + 2])
            i += 2
            rx, ry, child = ctypes.c_int(), ctypes.c_int(), Window()
            x11.XTranslateCoordinates(display, window, root, x, y, ctypes.byref(rx), ctypes.byref(ry),
                                      ctypes.byref(child))
            xtst.XTestFakeMotionEvent(display, -1, rx.value, ry.value, 0)
        elif step in ("press", "release"):
            xtst.XTestFakeButtonEvent(display, int(steps[i + 1]), 1 if step == "press" else 0, 0)
            i += 1
        elif step == "key":
            code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(steps[i + 1].encode()))
            if code == 0:
                sys.exit("x_display: no key %r" % steps[i + 1])
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
            i += 1
        elif step == "sleep":
            x11.XSync(display, 0)
            time.sleep(float(steps[i + 1]))
            i += 1
        elif step == "focus":
            x11.XSetInputFocus(display, window, 2, 0)  # RevertToParent, CurrentTime
        elif step == "unfocus":
            x11.XSetInputFocus(display, root, 2, 0)
        elif step in ("minimise", "restore"):
            state = atom("_NET_WM_STATE")
            if step == "minimise":
                hidden = (Atom * 1)(atom("_NET_WM_STATE_HIDDEN"))
                x11.XChangeProperty(display, window, state, atom("ATOM"), 32, 0, hidden, 1)  # PropModeReplace
            else:
                x11.XDeleteProperty(display, window, state)
        elif step == "close":
            event = XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = atom("WM_PROTOCOLS")
            event.xclient.format = 32
            event.xclient.data[0] = atom("WM_DELETE_WINDOW")
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        else:
            sys.exit("x_display: unknown step %r" % step)
        x11.XSync(display, 0)
        i += 1


def png_pixel(path, x, y):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "an 8-bit RGB or RGBA PNG"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    size = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * size, [], bytearray(width * size)
    for row in range(height):
        kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - size] if i >= size else 0
            up, corner = previous[i], previous[i - size] if i >= size else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    pixel = rows[y][x * size:x * size + 3]
    print("%d %d %d" % tuple(pixel))


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "pixel":
        png_pixel(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif len(sys.argv) >= 2:
        drive(sys.argv[1], sys.argv[2:])
    else:
        sys.exit(__doc__)
