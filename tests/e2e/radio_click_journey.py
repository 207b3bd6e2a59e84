"""Radio buttons chosen by a click where they are seen: the program runs on
a virtual X display at a fractional scale (QT_SCALE_FACTOR 1.25, so every
drawn pixel is resampled), each radio circle, check box and caption is
found on a screenshot by its pixels, and real X clicks (xdotool) on every
caption and circle of the new-template wizard's group of three columns and
the barcode window's groups of one and two columns choose that item; a
click on a check box's caption toggles it.

Usage: radio_click_journey.py <program> <source folder>"""
import subprocess
import sys
import tempfile
import time
import traceback
from collections import deque
from pathlib import Path

import program_journey as pj

SCALE = "1.25"
WIZARD_CAPTION = "新建模板"


def dark(p):
    return p[0] + p[1] + p[2] < 3 * 96


def white(p):
    return p[0] >= 250 and p[1] >= 250 and p[2] >= 250


def white_areas(img, box, largest=2000):
    """Bounding boxes and pixels of the pure white areas inside box, up to
    `largest` pixels (edit boxes and the like are larger and skipped)."""
    x0, y0, x1, y1 = box
    px = img.load()
    seen = set()
    for y in range(y0, y1):
        for x in range(x0, x1):
            if (x, y) in seen or not white(px[x, y]):
                continue
            queue, pts = deque([(x, y)]), []
            seen.add((x, y))
            while queue:
                a, b = queue.popleft()
                pts.append((a, b))
                for c, d in ((a + 1, b), (a - 1, b), (a, b + 1), (a, b - 1)):
                    if x0 <= c < x1 and y0 <= d < y1 and (c, d) not in seen and white(px[c, d]):
                        seen.add((c, d))
                        queue.append((c, d))
            if len(pts) <= largest:
                xs, ys = [p[0] for p in pts], [p[1] for p in pts]
                yield (min(xs), min(ys), max(xs) + 1, max(ys) + 1), set(pts)


def marks(img, box):
    """Radio circles and check boxes: {(kind, box): marked}. A circle's
    white fill leaves the corners of its box; a check box fills them."""
    px = img.load()
    found = {}
    for (l, t, r, b), pts in white_areas(img, box):
        if not (8 <= r - l <= 32 and abs((r - l) - (b - t)) <= 2):
            continue
        corners = sum(c in pts for c in ((l, t), (r - 1, t), (l, b - 1), (r - 1, b - 1)))
        kind = "radio" if corners == 0 else "check" if corners >= 3 else None
        if kind:
            cx, cy = (l + r) // 2, (t + b) // 2
            found[(kind, (l, t, r, b))] = any(dark(px[cx + dx, cy + dy]) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    return found


def caption(img, mark, limit):
    """The box of the dark glyphs right of a mark, up to x `limit` or a gap
    wider than two marks."""
    px = img.load()
    l, t, r, b = mark
    size = b - t
    rows = range(t - size // 2, b + size // 2)
    cols, gap = [], 0
    for x in range(r + 1, limit):
        if any(dark(px[x, y]) for y in rows):
            cols.append(x)
            gap = 0
        elif cols:
            gap += 1
            if gap > 2 * size:
                break
        elif x - r > 3 * size:
            break
    if not cols:
        raise pj.JourneyError("no caption beside the mark at %r" % (mark,))
    ys = [y for y in rows for x in cols if dark(px[x, y])]
    return cols[0], min(ys), cols[-1] + 1, max(ys) + 1


def client_box(journey, window):
    info = subprocess.run(["xwininfo", "-id", window], env=journey.display.env, capture_output=True,
                          text=True).stdout
    v = {k.strip(): int(n) for k, n in (line.split(":", 1) for line in info.splitlines() if ":" in line)
         if k.strip() in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    x, y = v["Absolute upper-left X"], v["Absolute upper-left Y"]
    return x, y, x + v["Width"], y + v["Height"]


def clicks_choose_what_they_show(journey, window, radios_expected, checks_expected):
    from PIL import ImageGrab
    box = client_box(journey, window)

    def screen():
        return ImageGrab.grab(xdisplay=journey.display.name)

    def click(x, y):
        journey.xdo("mousemove", str(x), str(y))
        time.sleep(0.1)
        journey.xdo("click", "1")

    def settles(condition):
        """Whether the marks on screen come to satisfy condition: a busy
        machine paints a window or a click's effect late."""
        end = time.time() + pj.scaled(pj.TIMEOUT)
        while True:
            if condition(marks(screen(), box)):
                return True
            if time.time() > end:
                return False
            time.sleep(0.2)

    def counted(found):
        radios = [m for kind, m in found if kind == "radio"]
        checks = [m for kind, m in found if kind == "check"]
        return len(radios) == radios_expected and len(checks) == checks_expected

    settles(counted)
    shot = screen()
    found = marks(shot, box)
    radios = [m for kind, m in found if kind == "radio"]
    checks = [m for kind, m in found if kind == "check"]
    if not counted(found):  # every one found
        raise pj.JourneyError("found %d radio circles and %d check boxes, not %d and %d"
                              % (len(radios), len(checks), radios_expected, checks_expected))

    def limit(mark):  # the next circle on the same line, or the window's edge
        right = [m[0] for m in radios if m[0] > mark[2] and not (m[3] <= mark[1] or m[1] >= mark[3])]
        return min(right, default=box[2])

    # Backwards, so that every click changes the choice of its group.
    for mark in reversed(radios):
        text = caption(shot, mark, limit(mark))
        for part, (x, y) in (("caption", ((text[0] + text[2]) // 2, (text[1] + text[3]) // 2)),
                             ("circle", ((mark[0] + mark[2]) // 2, (mark[1] + mark[3]) // 2))):
            click(x, y)
            if not settles(lambda found: found.get(("radio", mark))):
                raise pj.JourneyError("a click on the %s at (%d, %d) did not choose the item drawn there"
                                      % (part, x, y))
    for mark in checks:
        text = caption(shot, mark, box[2])
        before = marks(screen(), box)[("check", mark)]
        click((text[0] + text[2]) // 2, (text[1] + text[3]) // 2)
        if not settles(lambda found: found.get(("check", mark)) not in (None, before)):
            raise pj.JourneyError("a click on the check box caption at %r did not toggle it" % (text,))


def main():
    program, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    work = Path(tempfile.mkdtemp(prefix="cw-radio-"))
    display = journey = None
    try:
        data, display, env = pj.private_program(work, source)
        env["QT_SCALE_FACTOR"] = SCALE
        journey = pj.Journey(display, env, None)
        journey.program = subprocess.Popen([str(program)], cwd=data, env=env, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, text=True)
        journey.wait_window("是否新建")
        journey.key("y")  # Yes: the new-template wizard, its group of three columns
        wizard = journey.wait_window(WIZARD_CAPTION)
        journey.xdo("windowactivate", "--sync", wizard, check=False)
        time.sleep(0.5)
        clicks_choose_what_they_show(journey, wizard, radios_expected=13, checks_expected=0)
        journey.key("Escape")
        journey.wait_gone(WIZARD_CAPTION)
        journey.main = journey.wait_window(pj.MAIN_TITLE)
        journey.xdo("windowactivate", "--sync", journey.main, check=False)
        journey.choose_entry("alt+d", 3, pj.MESSAGE_CAPTION)  # 生成条形码: the hint first
        journey.key("Return")
        window = journey.wait_window("生成条形码")
        journey.xdo("windowactivate", "--sync", window, check=False)
        time.sleep(0.5)
        clicks_choose_what_they_show(journey, window, radios_expected=24, checks_expected=4)
        journey.program.terminate()
        journey.program.wait(pj.scaled(10))
        print("journey passed")
        return 0
    except pj.JourneyError as e:
        print("journey failed:", e)
        traceback.print_exc()
        return 1
    finally:
        pj.end_program(journey, display, work)


if __name__ == "__main__":
    sys.exit(main())
