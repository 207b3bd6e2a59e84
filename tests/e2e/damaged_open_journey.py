"""A template that cannot be read leaves the card maker's work where it was, on
the real program: a card of the user's own is changed (a text dragged), then
打开模板 is given a template written on Windows with a fraction where a whole
number belongs; the save question is answered No and the error is shown.
Ctrl+S then writes the card's own file, with the drag, and the damaged file
keeps its bytes: both files are read back by a reader of the journey's own."""

import os
import re
import sys
import time

# How far the text is dragged (pixels).
MOVE = 20


def damaged_open_journey(journey, data, work):
    # The helpers of the journey's own module (the script or its import).
    pj = sys.modules[type(journey).__module__]
    folder = work / "DamagedOpen"
    folder.mkdir()
    stock = (data / "Mode" / "未命名.pmt").read_bytes()
    card = folder / "card.pmt"
    card.write_bytes(pj.scramble(pj.designed_card(stock)))
    plain = pj.designed_card(stock)
    windows, count = re.subn(rb"PageData45=[^\r]*\r\n", b"PageData45=1.0\r\n", plain)
    if count != 1:
        raise pj.JourneyError("the damaged template was not made")
    damaged = folder / "windows.pmt"
    damaged.write_bytes(pj.scramble(windows))
    damaged_bytes = damaged.read_bytes()

    journey.open_template(card)
    design = pj.TemplateFile(card)
    box = journey.card_box(design)
    name = design.text_box(0)
    inner = pj.inside(box, name)
    start = ((inner[0] + inner[2]) // 2, (inner[1] + inner[3]) // 2)
    journey.drag(start, (start[0] + MOVE, start[1]))

    # 打开模板 on the changed card: not saved now, then the damaged file.
    journey.menu_entry("alt+f", "o", "保存结果")  # 打开模板(&Open) asks first
    journey.key("n")
    journey.wait_gone("保存结果")
    journey.wait_window(pj.OPEN_DIALOG_CAPTION)
    journey.key("ctrl+a")
    journey.type(str(damaged))
    journey.key("Return")
    journey.wait_gone(pj.OPEN_DIALOG_CAPTION)
    journey.wait_window(pj.MESSAGE_CAPTION)  # the template cannot be read
    journey.screenshot("damaged-open-message.png")
    journey.key("Return")
    journey.wait_gone(pj.MESSAGE_CAPTION)

    # Ctrl+S writes the card's own file.
    os.utime(card, (0, 0))
    journey.xdo("windowactivate", "--sync", journey.main, check=False)
    journey.key("ctrl+s")
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while os.stat(card).st_mtime == 0:
        journey.alive()
        if time.time() > end:
            raise pj.JourneyError("Ctrl+S after the failed open did not save %s" % card)
        time.sleep(0.1)
    if damaged.read_bytes() != damaged_bytes:
        raise pj.JourneyError("the failed open let Ctrl+S write the damaged template")
    saved = pj.TemplateFile(card)
    if saved.text_box(0)[:2] != (name[0] + MOVE, name[1]):
        raise pj.JourneyError("the card's own file holds text 0 at %r, not %r"
                              % (saved.text_box(0)[:2], (name[0] + MOVE, name[1])))
