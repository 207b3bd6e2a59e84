#!/usr/bin/python3
"""查找 in the card batch window, and the program ended by a signal, by real
X input on a virtual display:

  find_journey.py PROGRAM SOURCE_DIR [SCREENSHOT_DIR]

In the card batch window, on the stock table's first record, 查找 for a
name no record holds shows its message, and once the message is answered
the grid and the live card show the record they showed before; 查找 for
the last record's name moves the grid there without a word. Then SIGTERM
ends the program, and its work folder (under the TMPDIR it was given) is
gone. Any crash, hang or error on stderr fails it."""
import signal
import sys
import time

import program_journey as pj

BATCH_CAPTION = "卡片批量处理生成器"
ABSENT_NAME = "赵六"
LAST_NAME = "王小红"  # the stock table's last record
# The search box and 查找 on the window's bottom panel (client pixels from
# the panel's top; the panel is EFFECT_PANEL_HEIGHT high).
FIND_BOX = (390, 43)
FIND_BUTTON = (522, 43)
# The record grid's row marker column at the client's left edge.
MARKER_WIDTH = 14
# The record buttons' bar at the client's top.
TOOLBAR_HEIGHT = 24


def client_shot(journey, window, height):
    """The window's client area above its bottom panel, once the screen
    stopped changing, with the grid's row marker column and the record
    buttons left out: a search ends an unchanged edit, as any move does,
    which turns the edit mark into the browse mark and the edit buttons
    into the browse ones."""
    from PIL import ImageGrab
    journey.xdo("mousemove", "--window", window, "0", "0")
    out = journey.xdo("getmouselocation", "--shell")
    at = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    x, y = int(at["X"]), int(at["Y"])
    w = journey.geometry(window)[2]
    journey.xdo("mousemove", "--window", window, str(w + 40), "0")  # the pointer off the window
    last = None
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while time.time() < end:
        journey.alive()
        shot = ImageGrab.grab(xdisplay=journey.display.name).crop((x + MARKER_WIDTH, y + TOOLBAR_HEIGHT, x + w, y + height))
        if last is not None and shot.tobytes() == last.tobytes():
            return shot
        last = shot
        time.sleep(0.3)
    raise pj.JourneyError("the batch window did not settle")


def type_name(journey, window, panel_top, name):
    journey.xdo("windowactivate", "--sync", window, check=False)
    journey.click(window, FIND_BOX[0], panel_top + FIND_BOX[1])
    journey.key("ctrl+a")
    journey.type(name)


def find_journey(journey):
    window = journey.menu_entry("alt+f", ("p", "Return"), BATCH_CAPTION)
    journey.xdo("windowactivate", "--sync", window, check=False)
    panel_top = journey.geometry(window)[3] - pj.EFFECT_PANEL_HEIGHT
    press_find = lambda: journey.click(window, FIND_BUTTON[0], panel_top + FIND_BUTTON[1])

    # A name nobody has: the message, then the same record as before (the
    # search box has the focus before and 查找 after: neither is photographed).
    type_name(journey, window, panel_top, ABSENT_NAME)
    before = client_shot(journey, window, panel_top)
    press_find()
    message = journey.wait_window(pj.MESSAGE_CAPTION)
    pj.shot_window(journey, message, "find-not-found.png")
    journey.xdo("windowactivate", "--sync", message, check=False)
    journey.key("Return")
    journey.wait_gone(pj.MESSAGE_CAPTION)
    after = client_shot(journey, window, panel_top)
    if after.tobytes() != before.tobytes():
        before.save("find-before.png")
        after.save("find-after.png")
        raise pj.JourneyError("查找 for %s moved the grid or the live card (find-before.png, find-after.png)" %
                              ABSENT_NAME)

    # The last record's name: the grid and the live card move there, and
    # nothing is said.
    type_name(journey, window, panel_top, LAST_NAME)
    press_find()
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while client_shot(journey, window, panel_top).tobytes() == before.tobytes():
        if journey.windows(pj.MESSAGE_CAPTION):
            raise pj.JourneyError("查找 for %s said something" % LAST_NAME)
        if time.time() > end:
            raise pj.JourneyError("查找 for %s did not move the grid" % LAST_NAME)
        time.sleep(0.3)
    if journey.windows(pj.MESSAGE_CAPTION):
        raise pj.JourneyError("查找 for %s said something" % LAST_NAME)
    # Only an unasked window closes by Alt+F4: a message would take it.
    journey.close_by_frame(window, BATCH_CAPTION)


def work_folders(tmp):
    return sorted(p for p in tmp.iterdir() if p.name.startswith("cardwright-"))


def signal_journey(journey, tmp):
    folders = work_folders(tmp)
    if len(folders) != 1 or not (folders[0] / ".owner").exists():
        raise pj.JourneyError("the running program's work folder is not in %s: %s" % (tmp, folders))
    journey.program.send_signal(signal.SIGTERM)
    try:
        journey.program.wait(pj.TIMEOUT)
    except Exception:
        raise pj.JourneyError("SIGTERM did not end the program")
    if journey.program.returncode != -signal.SIGTERM:
        raise pj.JourneyError("the program ended with %d, not by SIGTERM" % journey.program.returncode)
    if work_folders(tmp):
        raise pj.JourneyError("SIGTERM left the work folder: %s" % work_folders(tmp))


def journey_body(program, source, shots, work, state):
    data, state["display"], env = pj.private_program(work, source)
    tmp = work / "tmp"
    tmp.mkdir()
    env["TMPDIR"] = str(tmp)
    journey = state["journey"] = pj.Journey(state["display"], env, shots)
    journey.start(program, data)
    find_journey(journey)
    signal_journey(journey, tmp)
    return journey


if __name__ == "__main__":
    sys.exit(pj.run_journey("cw-find-", journey_body))
