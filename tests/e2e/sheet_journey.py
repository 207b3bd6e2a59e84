"""Sheets of cards on a print scheduler of the test's own
(tests/support/privatecups.py), on the real program with real X input:

- a template whose page is 210 x 148 mm (PageData69=148), printed through
  文件→打印 to a queue whose printer cannot print 15, 25, 10 and 20 mm
  along the left, top, right and bottom edges: the job is on A5 and the
  rendered page (pdftoppm) has no ink where the printer cannot print (the
  margins of A5 turned a quarter: the larger of each pair);
- a card 269 mm tall (底图 新建) with 10 pixels (2.6 mm) of blank below it
  (its frame on the picture), on A4 with 10 mm margins and the stock page
  footer: it prints, one card a column, the card whole (its frame lines
  269 mm apart).

Skipped, saying why, where no private scheduler can run.

Usage: sheet_journey.py <program> <source folder>"""
import re
import shutil
import subprocess
import sys
import tempfile
import traceback
from pathlib import Path

import program_journey as pj
import printer_journey as prj
from card_size_journey import new_layout_picture

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import privatecups  # noqa: E402

EDGES = prj.EDGES
# The tall card (millimetres): with the stock card's 10 pixels (2.6 mm)
# below it, taller than the 270.65 mm column of A4 inside 10 mm margins and
# above the page footer; without them, not.
TALL_CARD = (89, 269)
COLUMN_END = 297 - 10 - 6.35


def template_with(stock, path, values):
    """The stock template with the page values `values` ({index: value}),
    written (scrambled, as outside the stock folder) to `path`."""
    text = stock.read_bytes()
    for index, value in values.items():
        text, count = re.subn(rb"\r\nPageData%d=[^\r]*\r\n" % index, b"\r\nPageData%d=%d\r\n" % (index, value), text)
        if count != 1:
            raise pj.JourneyError("the stock template has no PageData%d" % index)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(pj.scramble(text))
    return path


def page_size_mm(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
    found = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
    if not found:
        raise pj.JourneyError("no page size in:\n" + info)
    return tuple(float(v) * 25.4 / 72 for v in found.groups())


def frame_rows_mm(pdf, page, dpi=100):
    """The first and last rows of `page` dark for 80 mm or more across (a
    card's frame lines, the page number left out), in millimetres."""
    grey = subprocess.run(["pdftoppm", "-f", str(page), "-l", str(page), "-r", str(dpi), "-gray", str(pdf)],
                          capture_output=True, check=True).stdout
    _, size, _, data = grey.split(b"\n", 3)
    width, height = (int(v) for v in size.split())
    least = 80 / 25.4 * dpi
    rows = [y for y in range(height) if sum(v < 128 for v in data[y * width:(y + 1) * width]) >= least]
    if not rows:
        raise pj.JourneyError("no card's frame on page %d of %s" % (page, pdf))
    return rows[0] * 25.4 / dpi, (rows[-1] + 1) * 25.4 / dpi


def a5_sheet_inside_the_margins(journey, cups, template, shots, work):
    """The 210 x 148 template to the margins queue: A5, no ink where its
    printer cannot print."""
    journey.open_template(template)
    prj.choose_printer(journey, ["Home"])  # cwedges, first by name
    pdf = prj.print_all(journey, pj, cups, "cwedges")
    width, length = page_size_mm(pdf)
    if abs(min(width, length) - 148) > 1 or abs(max(width, length) - 210) > 1:
        raise pj.JourneyError("the 210 x 148 sheet came out %.1f x %.1f mm" % (width, length))
    # As the sheet lies (landscape), or turned back upright by the queue.
    left, top, right, bottom = EDGES
    edges = (max(top, bottom), max(left, right)) * 2 if width > length else EDGES
    shot = (Path(shots) if shots else work) / "sheet-a5-margins.png"
    prj.check_ink_clear_of(pdf, edges, pj, shot)
    if prj.pdf_pages(pdf) != 3:  # one card a sheet inside those margins
        raise pj.JourneyError("the 3 cards took %d A5 sheets, not 3" % prj.pdf_pages(pdf))


def tall_card_with_spacing_prints(journey, cups, template):
    """A new layout picture 269 mm tall on the template, the blank below
    it kept: printed, whole, one a column."""
    journey.open_template(template)
    new_layout_picture(journey, TALL_CARD[0], TALL_CARD[1])
    prj.choose_printer(journey, ["Home", "Down"])  # cwpdf
    pdf = prj.print_all(journey, pj, cups, "cwpdf")
    if prj.pdf_pages(pdf) != 2:  # two columns of one card a page
        raise pj.JourneyError("the 3 tall cards took %d pages, not 2" % prj.pdf_pages(pdf))
    width, length = page_size_mm(pdf)
    if abs(width - 210) > 1 or abs(length - 297) > 1:
        raise pj.JourneyError("the tall cards came out on %.1f x %.1f mm" % (width, length))
    # Whole, between the top margin and the page footer (the picture sits
    # a little into its band).
    top, bottom = frame_rows_mm(pdf, 1)
    if abs(bottom - top - TALL_CARD[1]) > 1 or top < 10 - 0.5 or bottom > COLUMN_END + 0.5:
        raise pj.JourneyError("the tall card's frame runs %.1f to %.1f mm down the page, not %d mm within 10 to %.2f"
                              % (top, bottom, TALL_CARD[1], COLUMN_END))


def sheet_journey(journey, program, data, work, shots):
    """Both sheets, `journey` (not started) on a scheduler of its own."""
    why = privatecups.available()
    if why:
        print("sheet journey skipped:", why)
        return
    folder = Path(tempfile.mkdtemp(prefix="cwcups-", dir="/tmp"))
    folder.chmod(0o755)  # the scheduler's filters run as another user
    cups = privatecups.PrivateCups(folder).start()
    try:
        cups.add_margins_queue("cwedges", *EDGES)
        journey.env = dict(journey.env, CUPS_SERVER=cups.socket)
        for name in ("CW_PRINTER_PDF", "LPDEST", "PRINTER"):
            journey.env.pop(name, None)
        stock = data / "Mode" / "未命名.pmt"
        a5 = template_with(stock, work / "sheets" / "a5.pmt", {69: 148})
        # The frame on the picture: the blank below it stays blank.
        framed = template_with(stock, work / "sheets" / "framed.pmt", {35: 2})
        journey.start(program, data)
        a5_sheet_inside_the_margins(journey, cups, a5, shots, work)
        tall_card_with_spacing_prints(journey, cups, framed)
        journey.exit(save=False)
        errors = pj.stderr_errors(journey.program.stderr.read())
        if errors:
            raise pj.JourneyError("stderr:\n" + "\n".join(errors))
    finally:
        # The program goes before its scheduler.
        if journey.program and journey.program.poll() is None:
            journey.program.kill()
        cups.stop()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    program, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    work = Path(tempfile.mkdtemp(prefix="cw-sheet-"))
    display = journey = None
    try:
        data, display, env = pj.private_program(work, source)
        journey = pj.Journey(display, env, None)
        sheet_journey(journey, program, data, work, None)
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
