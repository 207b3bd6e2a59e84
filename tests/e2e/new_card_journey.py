"""A card made from nothing and a card browsed, on the real program with real
X input (xdotool):

- the work card: Down three times in the record grid, 文件 退出 with save:
  the template's places and sizes are as they were;
- its seal given W 90 and H 90 in the position boxes, Ctrl+S: the template
  keeps the shown size 90 x 90, the seal's file keeps its own pixels, and
  the card opened again prints the seal 23.8 mm wide (pdfimages -list);
- then 版面设置's 实际大小 for the seal: the seal prints whole, at its
  picture's own size, and Ctrl+S keeps that size;
- 新建模板 空白模板 on a new 86 x 54 mm picture: four fields and four titles
  ticked in the lists one after another, each placed by a click on the
  card, 集中保存: the saved template holds all eight, shown, where they
  were placed; the card printed into a PDF file (pdftoppm) has its cut
  lines 86 x 54 mm apart, and every card prints each placed field's value
  on one line (pdftotext), the column's longest value too.

Usage: new_card_journey.py <program> <source folder>"""
import subprocess
import sys
import tempfile
import time
import traceback
from pathlib import Path

import program_journey as pj
from card_size_journey import printed_pictures_mm

# Client points of the main window: the position boxes W and H, and the
# check marks of the field list's and the title list's first entries
# (16-pixel rows).
W_BOX = (97, 445)
H_BOX = (133, 445)
FIELD_MARK = (16, 116)
TITLE_MARK = (16, 280)
ROW = 16
# The new-template wizard: its first entry (空白模板) and 确定.
WIZARD_CAPTION = "^新建模板:"
BLANK_ENTRY = (28, 42)
WIZARD_OK = (356, 236)
CARD_MM = (86, 54)
SEAL_PIXELS = 90
SEAL_MM = 23.8
# Texts placed on the new card, in the layout picture's pixels: field i
# and title i on row i.
PLACES = [((10, 10 + 45 * i), (180, 10 + 45 * i)) for i in range(4)]
FILLED_SLOTS = ("PageData35", "PageData36", "PageData37")
# The stock seal's picture (data/Mode/ZhangPic.bmp) is 120 pixels a side.
SEAL_OWN_PIXELS = 120
# 版面设置: the seal's 实际大小 and 确   定 (client points).
WH_CAPTION = "^版面设置$"
WH_SEAL_NATURAL = (266 + 10 + 8, 136 + 45 + 9)
WH_OK = (340 + 50, 340 + 15)
# Line detection on the printed page: 300 dpi, no smoothing.
DPI = 300


def template_sizes(design):
    """Every place and size of the template's texts and items."""
    return design.sections["Section1"], design.sections["Section3"], design.sections["Section2"]


def record_grid_moves_no_text(journey, program, data, path):
    journey.start(program, data, [path])
    before = template_sizes(pj.TemplateFile(path))
    journey.click(journey.main, *journey.grid_cell())
    for _ in range(3):
        journey.key("Down")
    journey.exit(save=True)
    after = template_sizes(pj.TemplateFile(path))
    for name, old, new in zip(("Section1", "Section3", "Section2"), before, after):
        # A save fills in the slots an older template leaves at 1 (the
        # frame's place, the seal's shown size).
        changed = sorted(k for k in old if old[k] != new.get(k) and not (k in FILLED_SLOTS and old[k] == "1"))
        if changed:
            raise pj.JourneyError("Down in the record grid changed the template's [%s]: %s" %
                                  (name, ", ".join("%s %s -> %s" % (k, old[k], new.get(k)) for k in changed[:6])))


def type_box(journey, box, value):
    journey.click(journey.main, *box)
    journey.key("ctrl+a")
    journey.type(str(value))


def seal_file(data, stored):
    """The seal file a template names: absolute, or under the data folder."""
    path = Path(stored.replace("\\", "/"))
    return (path if path.is_absolute() else data / path).resolve()


def seal_resized_and_saved(journey, program, data, path):
    journey.start(program, data, [path])
    design = pj.TemplateFile(path)
    seal_before = pj.TemplateFile(path).value("Section10", "photoZhang")
    card = journey.card_box(design)
    # A point of the seal clear of the texts and the photo.
    seal = (card[0] + design.page(33) + 60, card[1] + design.page(34) + 90)
    journey.click(journey.main, *seal)
    type_box(journey, W_BOX, SEAL_PIXELS)
    type_box(journey, H_BOX, SEAL_PIXELS)
    journey.key("Return")
    journey.save_by_key(path)
    journey.exit(save=False)
    saved = pj.TemplateFile(path)
    shown = (saved.page(36), saved.page(37))
    if shown != (SEAL_PIXELS, SEAL_PIXELS):
        raise pj.JourneyError("the template keeps the seal at %d x %d, not %d x %d" % (shown + (SEAL_PIXELS, SEAL_PIXELS)))
    stored = saved.value("Section10", "photoZhang")
    if seal_file(data, stored) != seal_file(data, seal_before):
        raise pj.JourneyError("a resize alone wrote a new seal file: %s, before %s" % (stored, seal_before))


def print_page(journey, work):
    printed = work / "printed.pdf"
    if printed.exists():
        printed.unlink()
    journey.menu_entry("alt+f", ("p", "p", "Return"), pj.RANGE_CAPTION)
    pj.answer_range(journey, 1, 1)
    return pj.wait_file(journey, printed)


def seal_prints_at_its_size(journey, program, data, path, work):
    journey.start(program, data, [path])
    sizes = printed_pictures_mm(print_page(journey, work))
    if not any(abs(w - SEAL_MM) <= 0.3 and abs(h - SEAL_MM) <= 0.3 for w, h in sizes):
        raise pj.JourneyError("no seal of %.1f mm on the printed page; its pictures (mm): %s" %
                              (SEAL_MM, ", ".join("%.2f x %.2f" % s for s in sizes)))


def seal_at_its_own_size(journey, path, work):
    """The seal shown at 90 x 90, 实际大小 ticked in 版面设置: the page
    prints the whole seal at its picture's own size."""
    window = journey.choose_entry("alt+o", 0, WH_CAPTION)  # 版面设置(&SetWorks)
    journey.xdo("windowactivate", "--sync", window, check=False)
    if pj.TemplateFile(path).page(59):  # the seal is stretched: 实际大小 is not ticked yet
        journey.click(window, *WH_SEAL_NATURAL)
    journey.click(window, *WH_OK)
    journey.wait_gone(WH_CAPTION)
    whole = SEAL_OWN_PIXELS * SEAL_MM / SEAL_PIXELS
    sizes = printed_pictures_mm(print_page(journey, work))
    if not any(abs(w - whole) <= 0.3 and abs(h - whole) <= 0.3 for w, h in sizes):
        raise pj.JourneyError("实际大小: no whole seal of %.1f mm on the printed page; its pictures (mm): %s" %
                              (whole, ", ".join("%.2f x %.2f" % s for s in sizes)))
    journey.save_by_key(path)
    saved = pj.TemplateFile(path)
    if (saved.page(36), saved.page(37)) != (SEAL_OWN_PIXELS, SEAL_OWN_PIXELS):
        raise pj.JourneyError("实际大小: the template keeps the seal at %d x %d" % (saved.page(36), saved.page(37)))


def fields_print_whole(pdf, table, fields):
    """Every record's value of each placed field stands whole on one line of
    the printed page (its cards side by side are apart by wide gaps)."""
    import dbfread
    import re
    text = subprocess.run(["pdftotext", "-layout", "-f", "1", "-l", "1", str(pdf), "-"],
                          capture_output=True, text=True).stdout
    pieces = [p.strip() for line in text.splitlines() for p in re.split(r"\s{2,}", line) if p.strip()]
    records = list(dbfread.DBF(str(table), encoding="gbk", ignore_missing_memofile=True))
    for field in fields:
        column = "ABCDEFGHIJKLM"[field] * 4
        values = sorted({(r.get(column) or "").strip() for r in records} - {""}, key=len, reverse=True)
        cut = [v for v in values if not any(v in p for p in pieces)]
        if cut:
            raise pj.JourneyError("field %d: %r print cut or wrapped (the longest is %r); the page's lines: %r" %
                                  (field, cut, values[0], pieces[:40]))


def blank_card(journey, size=CARD_MM):
    """新建模板 空白模板, then the new picture's size (mm) typed."""
    wizard = journey.menu_entry("alt+f", "n", WIZARD_CAPTION)
    journey.xdo("windowactivate", "--sync", wizard, check=False)
    journey.click(wizard, *BLANK_ENTRY)
    journey.click(wizard, *WIZARD_OK)
    journey.wait_gone(WIZARD_CAPTION)
    # A card whose table was collected elsewhere: the blank card's table is
    # named first.
    journey.wait_window("^(新建版图|Cardwright)$")
    if journey.windows(pj.MESSAGE_CAPTION):
        journey.key("Return")
        journey.wait_gone(pj.MESSAGE_CAPTION)
    dialog = journey.wait_window("^新建版图$")
    journey.xdo("windowactivate", "--sync", dialog, check=False)
    journey.key("ctrl+a")  # the width box has the focus
    journey.type(str(size[0]))
    journey.click(dialog, 12 + 52 + 30, 8 + 54 + 10)  # the height box
    journey.key("ctrl+a")
    journey.type(str(size[1]))
    journey.key("Return")
    journey.wait_gone("^新建版图$")


def texts_placed_from_the_lists(journey, work):
    sx, sy = journey.scrollbox_origin()
    # The card panel keeps the stock card's place; its picture lies 5 in.
    picture = (sx + 24 + 5, sy + 26 + 5)
    for index, (field, title) in enumerate(PLACES):
        for mark, place in ((FIELD_MARK, field), (TITLE_MARK, title)):
            journey.click(journey.main, mark[0], mark[1] + ROW * index)
            journey.click(journey.main, picture[0] + place[0], picture[1] + place[1])
    folder = work / "NewCard"
    folder.mkdir()
    saved = pj.TemplateFile(journey.collect_save(folder))
    for index, (field, title) in enumerate(PLACES):
        for kind, place in (("1", field), ("2", title)):
            what = ("field" if kind == "1" else "title") + " %d" % index
            at = (int(saved.value("Section3", "Left%s%d" % (kind, index))),
                  int(saved.value("Section3", "Top%s%d" % (kind, index))))
            # The text's corner went under the pointer; the template counts
            # from the card panel's corner, 5 pixels out from the picture's.
            place = (place[0] + 5, place[1] + 5)
            if at != place:
                raise pj.JourneyError("the saved %s stands at %r, not where it was placed (%r)" % (what, at, place))
            if saved.value("Section3", "Font%s%d7" % (kind, index)) != "1":
                raise pj.JourneyError("the saved %s is not shown" % what)


def line_places(flags):
    """The middle of each run of True in `flags`: one place a line."""
    places, start = [], None
    for i, on in enumerate(flags + [False]):
        if on and start is None:
            start = i
        elif not on and start is not None:
            places.append((start + i - 1) / 2)
            start = None
    return places


def longest_runs(rows):
    """The longest run of dark pixels in each row."""
    result = []
    for row in rows:
        best = run = 0
        for v in row:
            run = run + 1 if v < 128 else 0
            best = max(best, run)
        result.append(best)
    return result


def cut_lines_mm(pdf, work):
    """Distances of the first card's left and right, and top and bottom cut
    lines on page 1, in millimetres."""
    from PIL import Image
    stem = work / "page"
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-aa", "no", "-aaVector", "no", "-f", "1", "-l", "1",
                    str(pdf), str(stem)], check=True)
    page = Image.open(next(work.glob("page*.pgm")))
    w, h = page.size
    px = list(page.getdata())
    rows = [px[y * w:(y + 1) * w] for y in range(h)]
    cols = [px[x::w] for x in range(w)]
    mm = DPI / 25.4
    across = line_places([r >= 60 * mm for r in longest_runs(rows)])
    down = line_places([r >= 40 * mm for r in longest_runs(cols)])
    if len(across) < 2 or len(down) < 2:
        raise pj.JourneyError("no card frame on the printed page (lines across %r, down %r)" % (across, down))
    return (down[1] - down[0]) / mm, (across[1] - across[0]) / mm


def main():
    program, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    work = Path(tempfile.mkdtemp(prefix="cw-newcard-"))
    display = journey = None
    try:
        data, display, env = pj.private_program(work, source)
        env = pj.output_env(env, work)
        journey = pj.DesignJourney(display, env, None)
        folder = work / "WorkCard"
        folder.mkdir()
        path = folder / "card.pmt"
        path.write_bytes(pj.scramble((data / "Mode" / "未命名.pmt").read_bytes()))

        record_grid_moves_no_text(journey, program, data, path)
        seal_resized_and_saved(journey, program, data, path)
        seal_prints_at_its_size(journey, program, data, path, work)
        seal_at_its_own_size(journey, path, work)

        blank_card(journey)
        texts_placed_from_the_lists(journey, work)
        printed = print_page(journey, work)
        fields_print_whole(printed, work / "NewCard" / "data.DBF", range(len(PLACES)))
        width, height = cut_lines_mm(printed, work)
        if abs(width - CARD_MM[0]) > 0.3 or abs(height - CARD_MM[1]) > 0.3:
            raise pj.JourneyError("the printed cut lines are %.2f x %.2f mm apart, not %d x %d" %
                                  ((width, height) + CARD_MM))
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
