"""Printed barcodes that scan: on the table copy the barcode window's
"Code 39" is chosen by a click on its caption, the batch writes every
record's barcode, the card is made to show the barcode (显示条码, then a
click on the card places it), 文件 打印 prints page 1 into the PDF file,
pdftoppm renders it at the file printer's 300 dots per inch and zbarimg
reads every printed barcode back to its record's text."""
import importlib
import shutil
import subprocess
import tempfile
from pathlib import Path

import __main__

# The journey's own module: the running script (so that its main() catches
# the errors raised here), or the module when imported otherwise.
pj = __main__ if hasattr(__main__, "JourneyError") else importlib.import_module("program_journey")

# The caption "Code 39" of the window's symbology group (client pixels):
# the fifth of ten rows of 16 pixels under the group's title.
CODE39_CAPTION = (60, 170)
# The 显示 menu's 显示条码 (entries below its first) and where the barcode is
# placed on the layout picture (from its corner).
SHOW_BARCODE_ENTRY = 5
BARCODE_PLACE = (196, 172)


def field_texts(dbf, field):
    """Each record's name and `field` text, read by an independent reader."""
    import dbfread
    return [((r.get("AAAA") or "").strip(), (r.get(field) or "").strip())
            for r in dbfread.DBF(str(dbf), encoding="gbk", ignore_missing_memofile=True)]


def scanned_codes(picture):
    out = subprocess.run(["zbarimg", "-q", "--raw", "-Sdisable", "-Scode39.enable", str(picture)],
                         capture_output=True, text=True).stdout
    return sorted(line.strip() for line in out.splitlines() if line.strip())


def barcode_scan_journey(journey, work, dbf, template):
    journey.choose_entry("alt+d", 3, pj.MESSAGE_CAPTION)  # 生成条形码: the hint first
    journey.key("Return")
    window = journey.wait_window("生成条形码")
    journey.xdo("windowactivate", "--sync", window, check=False)
    journey.click(window, *CODE39_CAPTION)
    journey.click(window, *pj.BARCODE_FIELD_COMBO)
    journey.key("ctrl+a")
    journey.type(pj.BARCODE_FIELD_CAPTION)
    journey.click(window, *pj.BARCODE_PRINT_BUTTON)
    journey.wait_window(pj.MESSAGE_CAPTION)
    journey.key("Return")
    journey.wait_gone(pj.MESSAGE_CAPTION)
    journey.close_window("生成条形码")

    # The start-up card hides the barcode and its entry says 显示条码: the
    # entry arms it, and a click on the layout picture places it.
    design = pj.TemplateFile(template)
    if design.page(50) == 0:
        # The same journey, seen as one that finds the card on the screen.
        on_screen = pj.DesignJourney.__new__(pj.DesignJourney)
        on_screen.__dict__ = journey.__dict__
        card = on_screen.card_box(design)
        pj.run_entry(journey, "alt+s", ["Down"] * SHOW_BARCODE_ENTRY + ["Return"])
        journey.click(journey.main, card[0] + 5 + BARCODE_PLACE[0], card[1] + 5 + BARCODE_PLACE[1])

    printed = work / "printed.pdf"
    journey.menu_entry("alt+f", ("p", "p", "Return"), pj.RANGE_CAPTION)  # 打印, the second entry marked P
    pj.answer_range(journey, 1, 1)
    pj.wait_file(journey, printed)
    pages = Path(tempfile.mkdtemp(prefix="cw-printed-barcodes-"))
    try:
        subprocess.run(["pdftoppm", "-r", "300", "-f", "1", "-l", "1", "-singlefile", "-png", str(printed),
                        str(pages / "page")], check=True)
        # The table's few cards all go on page 1; a record without the text
        # has no barcode.
        texts = sorted(code for name, code in field_texts(dbf, pj.BARCODE_FIELD) if code)
        found = scanned_codes(pages / "page.png")
        if not texts or found != texts:
            raise pj.JourneyError("the printed page's barcodes read %r, its cards' texts are %r" % (found, texts))
    finally:
        shutil.rmtree(pages, ignore_errors=True)
        printed.unlink(missing_ok=True)
