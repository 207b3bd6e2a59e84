"""Typed millimetres are printed millimetres: 底图 新建 with 86 x 54 mm (an
ID-1 card, typed into the dialog's two boxes), 文件 打印 of page 1 into the
PDF file, and the card's layout picture found on the page at 86 x 54 mm
(pdfimages -list: its pixels over its resolution), within half a
millimetre."""
import importlib
import re
import subprocess

import __main__

# The journey's own module: the running script (so that its main() catches
# the errors raised here), or the module when imported otherwise.
pj = __main__ if hasattr(__main__, "JourneyError") else importlib.import_module("program_journey")

CARD_MM = (86, 54)
# The height box of 新建版图 (client pixels): its group at (12, 8), the box
# at (52, 54) in the group, 100 x 21.
HEIGHT_BOX = (12 + 52 + 30, 8 + 54 + 10)
SIZE_DIALOG = "^新建版图$"
SAVE_QUESTION = "^保存$"


def printed_pictures_mm(pdf):
    """(width, height) in millimetres of every picture of the PDF file."""
    out = subprocess.run(["pdfimages", "-list", str(pdf)], capture_output=True, text=True, check=True).stdout
    sizes = []
    for line in out.splitlines()[2:]:
        columns = line.split()
        # page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        if len(columns) < 14 or not re.fullmatch(r"\d+", columns[3]):
            continue
        width, height, xppi, yppi = int(columns[3]), int(columns[4]), float(columns[12]), float(columns[13])
        if xppi > 0 and yppi > 0:
            sizes.append((width / xppi * 25.4, height / yppi * 25.4))
    return sizes


def new_layout_picture(journey, width, height):
    """底图 新建 with `width` x `height` millimetres typed into its boxes."""
    # 新建 asks first whether to keep a drawn picture: not kept.
    journey.choose_entry("alt+b", 0, "^(新建版图|保存)$")
    if journey.windows(SAVE_QUESTION):
        journey.key("n")
    dialog = journey.wait_window(SIZE_DIALOG)
    journey.xdo("windowactivate", "--sync", dialog, check=False)
    journey.key("ctrl+a")  # the width box has the focus
    journey.type(str(width))
    journey.click(dialog, *HEIGHT_BOX)
    journey.key("ctrl+a")
    journey.type(str(height))
    journey.key("Return")
    journey.wait_gone(SIZE_DIALOG)


def card_size_journey(journey, work):
    new_layout_picture(journey, *CARD_MM)

    printed = work / "printed.pdf"
    journey.menu_entry("alt+f", ("p", "p", "Return"), pj.RANGE_CAPTION)
    pj.answer_range(journey, 1, 1)
    pj.wait_file(journey, printed)
    sizes = printed_pictures_mm(printed)
    if not any(abs(w - CARD_MM[0]) <= 0.5 and abs(h - CARD_MM[1]) <= 0.5 for w, h in sizes):
        raise pj.JourneyError("no card of %d x %d mm on the printed page; its pictures (mm): %s" %
                              (CARD_MM + (", ".join("%.2f x %.2f" % s for s in sizes),)))
    printed.unlink()
