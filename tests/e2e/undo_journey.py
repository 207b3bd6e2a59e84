"""撤消 on the real program with real X input (xdotool): on the stock card,
seven design steps of different kinds (a drag of the photo, the logo's
corner dragged, the seal moved by an arrow key, the barcode's X typed and
applied by Return, the card sized by its band, 版面设置's columns, card
spacing and photo place, a field's text hidden by unticking its entry) are
taken back by exactly seven presses, the last step first, from the card,
the field list, the X box after Return and the 编辑 menu. After every step
and every press Ctrl+S saves the card: each press gives back the card as it
was before its step, both on the screen and in the saved template read
back; an eighth press changes nothing.

Ctrl+S after a press is also what makes the check wait for the press:
the program handles its keys in order, so the file is written only after
the step was taken back, however slowly the program runs. Last, under 20
busy loops, ten times a step and then Ctrl+Z with Ctrl+S right after it:
every save lands and holds the card as before the step.

Usage: undo_journey.py <program> <source folder>"""
import os
import subprocess
import sys
import time

import program_journey as pj

# Client points of the main window: the X box, the text of the field list's
# sixth entry (办公室, not on the stock card), and the check mark of its
# first entry (姓名, shown on the stock card).
X_BOX = (25, 445)
FIELD_ENTRY = (70, 116 + 16 * 5)
FIRST_FIELD_MARK = (14, 116)
# 版面设置: 列/页 and the photo's left, and 确   定 (client points).
WH_CAPTION = "^版面设置$"
WH_COLUMNS = (524 + 10 + 25, 136 + 72 + 10)
WH_PHOTO_LEFT = (8 + 110 + 35, 8 + 68 + 10)
# 卡间距离: the card spacing, kept by the band's size of the card.
WH_SPACING = (524 + 125 + 35, 136 + 102 + 10)
WH_OK = (340 + 50, 340 + 15)
# Points of the stock card's panel (its own coordinates): the photo's top
# right, the logo's middle and its bottom-right corner, a point of the seal
# clear of the photo, a point of the barcode, the panel's bottom-right
# handle, and a spot where no item lies.
PHOTO = (312, 64)
LOGO = (28, 25)
LOGO_CORNER = (42, 39)
SEAL = (210, 100)
BARCODE = (100, 198)
EMPTY = (320, 215)
BAND_GROWTH = (40, 30)


def panel_point(card, point):
    return card[0] + point[0], card[1] + point[1]


def frame_off(journey, card):
    """A click on an empty spot of the layout picture hides the selection
    frame, so two photographs of the same card are alike."""
    journey.click(journey.main, *panel_point(card, EMPTY))


def template_of(journey, path):
    journey.save_by_key(path)
    return pj.TemplateFile(path).sections


def difference(a, b):
    """Keys of the template whose values differ, with both values."""
    changed = []
    for name in sorted(set(a) | set(b)):
        left, right = a.get(name, {}), b.get(name, {})
        for key in sorted(set(left) | set(right)):
            if left.get(key) != right.get(key):
                changed.append("[%s] %s %s -> %s" % (name, key, left.get(key), right.get(key)))
    return changed


def undo_journey(journey, path, shots):
    design = pj.TemplateFile(path)
    card = journey.card_box(design)
    # The card as it may grow: its panel and the band's growth.
    region = (card[0] - 4, card[1] - 4, card[2] + BAND_GROWTH[0] + 8, card[3] + BAND_GROWTH[1] + 8)

    def at(point):
        return panel_point(card, point)

    def click(point):
        journey.click(journey.main, *point)

    def drag(point, by):
        journey.drag(at(point), (at(point)[0] + by[0], at(point)[1] + by[1]))

    def layout_settings():
        window = journey.choose_entry("alt+o", 0, WH_CAPTION)  # 版面设置(&SetWorks)
        journey.xdo("windowactivate", "--sync", window, check=False)
        for box, value in ((WH_COLUMNS, "3"), (WH_PHOTO_LEFT, "40"), (WH_SPACING, "2")):
            journey.click(window, *box)
            journey.key("ctrl+a")
            journey.type(value)
        journey.click(window, *WH_OK)
        journey.wait_gone(WH_CAPTION)

    def typed_x():
        click(at(BARCODE))
        click(X_BOX)
        journey.key("ctrl+a")
        journey.type("30")
        journey.key("Return")

    def nudge():
        click(at(SEAL))
        journey.key("Right")

    # (name, the step, how the press that takes it back is made)
    steps = [
        ("a drag of the photo", lambda: drag(PHOTO, (10, -8)), "ctrl+z on the card"),
        ("the logo's corner", lambda: drag(LOGO_CORNER, (12, 10)), "ctrl+z on the card"),
        ("an arrow key on the seal", nudge, "编辑 撤消"),
        ("a typed X applied by Return", typed_x, "ctrl+z in the X box"),
        ("the card's band", lambda: drag((design.page(9) - 3, design.page(10) - 3), BAND_GROWTH),
         "ctrl+z in the field list"),
        ("版面设置", layout_settings, "ctrl+z on the card"),
        ("a field's text unticked", lambda: click(FIRST_FIELD_MARK), "编辑 撤消"),
    ]

    def press(way):
        if way == "ctrl+z on the card":
            click(at(LOGO))  # a press on an item gives the card the keys
        elif way == "ctrl+z in the X box":
            click(X_BOX)
        elif way == "ctrl+z in the field list":
            click(FIELD_ENTRY)
        if way == "编辑 撤消":
            journey.popup_opens(lambda: journey.key("alt+e"), "Alt+E")
            journey.key("Return")  # 撤消, the menu's first entry
        else:
            journey.key("ctrl+z")

    frame_off(journey, card)
    before = [(template_of(journey, path), journey.grab(region))]
    for name, step, _ in steps:
        step()
        frame_off(journey, card)
        saved, shot = template_of(journey, path), journey.grab(region)
        if not difference(before[-1][0], saved) or shot.tobytes() == before[-1][1].tobytes():
            raise pj.JourneyError("%s changed nothing on the card or in its template" % name)
        before.append((saved, shot))

    for index in reversed(range(len(steps))):
        name, _, way = steps[index]
        press(way)
        frame_off(journey, card)
        saved, shot = template_of(journey, path), journey.grab(region)
        changed = difference(before[index][0], saved)
        if changed:
            raise pj.JourneyError("%s after %s: the saved template is not as before the step: %s" %
                                  (way, name, "; ".join(changed[:6])))
        if shot.tobytes() != before[index][1].tobytes():
            if shots:
                shot.save(shots / "undo-after.png")
                before[index][1].save(shots / "undo-expected.png")
            raise pj.JourneyError("%s after %s: the card does not look as before the step" % (way, name))

    press("ctrl+z on the card")
    frame_off(journey, card)
    if journey.grab(region).tobytes() != before[0][1].tobytes():
        raise pj.JourneyError("a press with no step left changed the card")
    undo_then_save_under_load(journey, path, nudge)


def undo_then_save_under_load(journey, path, step):
    """Ctrl+S pressed right after Ctrl+Z, ten times, with 20 busy loops
    beside the program: every save lands, holding the card as before the
    step (a key handled late once lost its Ctrl and saved nothing)."""
    base = pj.TemplateFile(path).sections
    busy = [subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"]) for _ in range(20)]
    try:
        for round_ in range(10):
            step()
            os.utime(path, (0, 0))
            journey.xdo("key", "--clearmodifiers", "--delay", "12", "ctrl+z", "ctrl+s")
            end = time.time() + pj.scaled(pj.TIMEOUT)
            while os.stat(path).st_mtime == 0:
                journey.alive()
                if time.time() > end:
                    raise pj.JourneyError("round %d: Ctrl+S right after Ctrl+Z saved nothing" % (round_ + 1))
                time.sleep(0.1)
            changed = difference(base, pj.TemplateFile(path).sections)
            if changed:
                raise pj.JourneyError("round %d: the save after Ctrl+Z is not the card before the step: %s" %
                                      (round_ + 1, "; ".join(changed[:6])))
    finally:
        for loop in busy:
            loop.kill()
            loop.wait()


def main(program, data, journey, work, shots):
    folder = work / "Undo"
    folder.mkdir()
    path = folder / "card.pmt"
    path.write_bytes(pj.scramble((data / "Mode" / "未命名.pmt").read_bytes()))
    journey.start(program, data, [path])
    undo_journey(journey, path, shots)
    journey.exit(save=False)


if __name__ == "__main__":
    sys.exit(pj.run_design_journey("cw-undo-", main))
