"""Every placement shows where the user clicked, on the real program with
real X input (xdotool), on blank cards of 120 x 80 mm (新建模板 空白模板):

- each of {photo, picture two, logo, barcode, seal, a field, a title} placed
  after nothing, after a field and after a picture: armed by its command
  (the 显示 menu's entry, its one-time hint answered with Return, or a tick
  in the field or title list) and placed by a click on the card. On the
  screen it shows where the click was, framed (the red frame on its
  edges); saved (集中保存), the template read back here holds it shown at
  that place; printed (page 1 into a PDF file), every card on the page
  has it: its picture at its box's size (pdfimages), its words
  (pdftotext);
- a picture hidden by its command stays hidden at the next click on the
  card: the template saved before and after the click is the same.

One program start for each kind of card placed before.

Usage: placement_journey.py <program> <source folder>"""
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

import program_journey as pj
from card_size_journey import printed_pictures_mm
from new_card_journey import FIELD_MARK, ROW, TITLE_MARK, blank_card, print_page

CARD_MM = (120, 80)
# The 显示 menu's entries by their row (22 pixels a row, the first's middle
# 13 pixels down the menu).
SHOW_ENTRY = {"photo": 1, "picture two": 2, "logo": 4, "barcode": 5, "seal": 6}
MENU_ROW = 22
MENU_FIRST_ROW = 13
PICTURES = ("photo", "picture two", "logo", "barcode", "seal")
# Where each picture's template keeps its shown flags, left and top.
SHOWN_SLOTS = {"photo": (43, 49), "picture two": (42, 48), "logo": (41, 47), "barcode": (50,), "seal": (57,)}
PLACE_SLOTS = {"photo": (26, 25), "picture two": (24, 23), "logo": (22, 21), "barcode": (31, 32), "seal": (33, 34)}
# Its width and height.
SIZE_SLOTS = {"photo": (5, 6), "picture two": (3, 4), "logo": (7, 8), "barcode": (11, 12), "seal": (36, 37)}
# Click points on the card (its picture's pixels), kept clear of the items
# placed before: fields (120 x 18) down the left, the pictures on the right,
# the barcode along the bottom, a title in the middle.
SPOT = {"photo": (140, 5), "picture two": (230, 5), "logo": (320, 5), "seal": (320, 60), "barcode": (5, 270),
        "title": (140, 200)}
FIELD_SPOTS = [(5, 5 + 25 * i) for i in range(9)]
# The title placed: 身份证号, dark words without blanks (the company's name
# above it is white, for the head band).
TITLE = 7
EMPTY_SPOT = (420, 260)
RED = lambda p: p[0] > 190 and p[1] < 80 and p[2] < 80


class Card:
    """The blank card on the screen and what was placed on it."""

    def __init__(self, journey, scrollbox):
        self.journey = journey
        # The card panel keeps the stock card's place; its picture lies 5 in.
        self.origin = (scrollbox[0] + 24 + 5, scrollbox[1] + 26 + 5)
        self.placed = []  # (what, text index, spot)

    def click(self, spot):
        self.journey.click(self.journey.main, self.origin[0] + spot[0], self.origin[1] + spot[1])

    def show_entry(self, what):
        """The 显示 menu's entry of a picture; its one-time hint is answered
        with Return."""
        j = self.journey
        j.xdo("windowactivate", "--sync", j.main, check=False)
        menu = j.popup_opens(lambda: j.key("alt+s"), "Alt+S")
        time.sleep(0.3)
        j.click(menu, 60, MENU_FIRST_ROW + MENU_ROW * SHOW_ENTRY[what])
        end = time.time() + 2.0
        while time.time() < end and not j.windows(pj.MESSAGE_CAPTION):
            time.sleep(0.1)
        if j.windows(pj.MESSAGE_CAPTION):
            j.key("Return")
            j.wait_gone(pj.MESSAGE_CAPTION)

    def place(self, what, index=0, spot=None):
        """Arms `what` by its command and clicks the card at `spot`; on the
        screen it then shows there, framed."""
        spot = spot or (FIELD_SPOTS[index] if what == "field" else SPOT[what])
        if what == "field":
            self.journey.click(self.journey.main, FIELD_MARK[0], FIELD_MARK[1] + ROW * index)
        elif what == "title":
            self.journey.click(self.journey.main, TITLE_MARK[0], TITLE_MARK[1] + ROW * index)
        else:
            self.show_entry(what)
        self.click(spot)
        self.placed = [p for p in self.placed if p[:2] != (what, index)] + [(what, index, spot)]
        self.check_framed(what, index, spot)

    def check_framed(self, what, index, spot):
        """The red frame lies on the item's corner at the click (two pixels
        out for a picture) and the item shows something inside it."""
        margin = 0 if what in ("field", "title") else 2
        x, y = self.origin[0] + spot[0] - margin, self.origin[1] + spot[1] - margin
        # The click's repaint reaches the screen when the program gets to it:
        # on a loaded machine that can be after the click returns.
        end = time.time() + pj.scaled(pj.TIMEOUT)
        while True:
            shot = self.journey.grab((x - 4, y - 4, x + 80, y + 40)).convert("RGB")
            along = sum(RED(shot.getpixel((4 + i, 4))) for i in range(30))
            down = sum(RED(shot.getpixel((4, 4 + i))) for i in range(14))
            if (along >= 5 and down >= 3) or time.time() > end:
                break
            time.sleep(0.2)
        if along < 5 or down < 3:
            raise pj.JourneyError("%s %s: no frame at the click %r (red pixels %d across, %d down)" %
                                  (what, index if what in ("field", "title") else "", spot, along, down))
        inside = [shot.getpixel((4 + margin + 2 + i, 4 + margin + 2 + k)) for i in range(70) for k in range(14)]
        if sum(1 for p in inside if min(p) < 235) < 10:
            raise pj.JourneyError("%s: nothing shows at the click %r" % (what, spot))

    def hide_picture(self, what, spot):
        """The picture selected by a click, hidden by its command."""
        self.click((spot[0] + 10, spot[1] + 10))
        self.show_entry(what)
        self.placed = [p for p in self.placed if p[0] != what]


def saved_as_placed(card, template, drawn_at):
    """Every item placed is shown in the template at its click."""
    for what, index, spot in card.placed:
        where = (spot[0] + drawn_at[0], spot[1] + drawn_at[1])
        if what in PICTURES:
            shown = [template.page(k) for k in SHOWN_SLOTS[what]]
            at = tuple(template.page(k) for k in PLACE_SLOTS[what])
        else:
            kind = "1" if what == "field" else "2"
            shown = [int(template.value("Section3", "Font%s%d7" % (kind, index)))]
            at = (int(template.value("Section3", "Left%s%d" % (kind, index))),
                  int(template.value("Section3", "Top%s%d" % (kind, index))))
        if shown != [1] * len(shown) or at != where:
            raise pj.JourneyError("the saved %s %s is %s at %r, placed shown at %r" %
                                  (what, index, "shown" if all(shown) else "hidden", at, where))


def printed_on_every_card(card, template, pdf, table):
    """Page 1: as many layout pictures as cards, and on each card every
    picture placed (an image fitting its box and as wide or as high), the
    title's words and the record's name."""
    mm = template.page(0) / CARD_MM[0]
    sizes = printed_pictures_mm(pdf)
    cards = sum(1 for w, h in sizes if abs(w - CARD_MM[0]) <= 0.5 and abs(h - CARD_MM[1]) <= 0.5)
    if cards < 1:
        raise pj.JourneyError("no card on the printed page; its pictures (mm): %r" % sizes)
    boxes = {what: (template.page(SIZE_SLOTS[what][0]) / mm, template.page(SIZE_SLOTS[what][1]) / mm)
             for what, _, _ in card.placed if what in PICTURES}

    def fits(size, box):
        w, h = size
        if w > box[0] + 0.5 or h > box[1] + 0.5:
            return False
        if box == boxes.get("barcode"):
            # Its bars: the most whole printer dots a module the box allows.
            return w >= 0.6 * box[0]
        return abs(w - box[0]) <= 0.5 or abs(h - box[1]) <= 0.5

    found = {what: 0 for what in boxes}
    for size in sizes:
        # Each image counts for the box it fits best.
        best = min((abs(size[0] * size[1] - b[0] * b[1]), what) for what, b in boxes.items() if fits(size, b)) \
            if any(fits(size, b) for b in boxes.values()) else None
        if best:
            found[best[1]] += 1
    missing = {what: n for what, n in found.items() if n < cards}
    if missing:
        raise pj.JourneyError("of %d cards printed, only %r have the picture; boxes %r, pictures %r" %
                              (cards, missing, boxes, sizes))
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True).stdout
    words = "".join(text.split())
    for what, index, _ in card.placed:
        title = "".join(template.value("Section3", "Edit1%d" % index).split())
        if what == "title" and words.count(title) < cards:
            raise pj.JourneyError("the title is on %d of %d cards" % (words.count(title), cards))
        if what == "field" and index == 0:
            names = ["".join(n.split()) for n in pj.read_names(table)[:cards] if n]
            absent = [n for n in names if n not in words]
            if absent:
                raise pj.JourneyError("the names %r are not on the printed cards" % absent)


def saved_and_printed(journey, card, work, name):
    folder = work / name
    folder.mkdir()
    saved = journey.collect_save(folder)
    template = pj.TemplateFile(saved)
    drawn_at = (template.page(28), template.page(27))
    saved_as_placed(card, template, drawn_at)
    printed_on_every_card(card, template, print_page(journey, work), folder / "data.DBF")
    return saved


def stays_hidden(journey, card, saved):
    """The logo hidden by its command, saved; a click on the card; saved
    again: the template is the same, the logo hidden at its place."""
    card.hide_picture("logo", SPOT["logo"])
    journey.save_by_key(saved)
    hidden = pj.TemplateFile(saved)
    if hidden.page(41) or hidden.page(47):
        raise pj.JourneyError("the logo hidden by 显示 is saved shown")
    card.click(EMPTY_SPOT)
    journey.save_by_key(saved)
    after = pj.TemplateFile(saved)
    if after.sections != hidden.sections:
        changed = sorted(k for s in hidden.sections for k in hidden.sections[s]
                         if hidden.sections[s][k] != after.sections.get(s, {}).get(k))
        raise pj.JourneyError("a click on the card changed the template: %s" % ", ".join(changed[:8]))
    shot = journey.grab((card.origin[0] + SPOT["logo"][0], card.origin[1] + SPOT["logo"][1],
                         card.origin[0] + SPOT["logo"][0] + 30, card.origin[1] + SPOT["logo"][1] + 30))
    if any(min(p[:3]) < 180 for p in shot.getdata()):
        raise pj.JourneyError("the hidden logo shows on the card again")


def after_nothing(journey, work, scrollbox):
    for what in PICTURES + ("field", "title"):
        blank_card(journey, CARD_MM)
        card = Card(journey, scrollbox)
        card.place(what, TITLE if what == "title" else 0)
        saved_and_printed(journey, card, work, "Alone-" + what.replace(" ", ""))


def after_a_field(journey, work, scrollbox):
    blank_card(journey, CARD_MM)
    card = Card(journey, scrollbox)
    for n, what in enumerate(PICTURES + ("field",)):
        card.place("field", n)
        if what == "field":
            card.place("field", n + 1)
        else:
            card.place(what)
    card.place("field", 7)
    card.place("title", TITLE)
    saved = saved_and_printed(journey, card, work, "AfterField")
    stays_hidden(journey, card, saved)


def after_a_picture(journey, work, scrollbox):
    blank_card(journey, CARD_MM)
    card = Card(journey, scrollbox)
    for what in ("logo", "photo", "picture two", "barcode", "seal"):
        card.place(what)
    # The logo again after the seal, a field after it, the seal again and a
    # title after the seal.
    card.hide_picture("logo", SPOT["logo"])
    card.place("logo")
    card.place("field", 0)
    card.hide_picture("seal", SPOT["seal"])
    card.place("seal")
    card.place("title", TITLE)
    saved_and_printed(journey, card, work, "AfterPicture")


def main():
    program, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    work = Path(tempfile.mkdtemp(prefix="cw-placement-"))
    display = journey = None
    try:
        data, display, env = pj.private_program(work, source)
        env = pj.output_env(env, work)
        journey = pj.DesignJourney(display, env, None)
        for group in (after_a_field, after_a_picture, after_nothing):
            journey.start(program, data)
            # Found on the stock card the program starts with: the blank
            # card is too large for the search.
            group(journey, work, journey.scrollbox_origin())
            journey.exit(save=False)
            errors = pj.stderr_errors(journey.program.stderr.read())
            if errors:
                raise pj.JourneyError("stderr:\n" + "\n".join(errors))
        print("journey passed")
        return 0
    except pj.JourneyError as e:
        print("journey failed:", e)
        traceback.print_exc()
        if journey and journey.program:
            pj.journey_failed(journey, display)
        return 1
    finally:
        pj.end_program(journey, display, work)


if __name__ == "__main__":
    sys.exit(main())
