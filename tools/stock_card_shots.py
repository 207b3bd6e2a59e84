#!/usr/bin/python3
"""Photographs of the card a new user meets first, for the docs: the main
window on the stock template as `make run` opens it, and the page 文件→打印
prints from it (the proposed range accepted), rendered with pdftoppm.

  tools/stock_card_shots.py PROGRAM SOURCE_DIR [DOCS_DIR]

The real program runs on a private X display (the end-to-end journey's
display and input helpers); printing goes into a PDF file. The pictures go
to DOCS_DIR (default SOURCE_DIR/docs) as stock-card.png and
stock-card-printed.png. `make test` never runs this: run it after changing
the stock template and commit the pictures.
"""
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import program_journey as pj  # noqa: E402


def main():
    program, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    docs = Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else source / "docs"
    work = Path(tempfile.mkdtemp(prefix="cw-stock-shots-"))
    display = journey = None
    try:
        data, display, env = pj.private_program(work, source)
        env = pj.output_env(env, work)
        journey = pj.DesignJourney(display, env, None)
        journey.start(program, data)
        # The card as the screen shows it once it stopped changing.
        design = pj.TemplateFile(data / "Mode" / "未命名.pmt")
        journey.grab(journey.card_box(design))
        from PIL import ImageGrab
        x, y, w, h = journey.geometry(journey.main)
        ox, oy = journey.window_origin()
        docs.mkdir(parents=True, exist_ok=True)
        ImageGrab.grab(xdisplay=display.name).crop((ox, oy, ox + w, oy + h)).save(docs / "stock-card.png")
        # 文件→打印 with the range it proposes.
        journey.popup_opens(lambda: journey.key("alt+f"), "Alt+F")
        journey.key("p", "p", "Return")  # the second entry marked P
        for _ in range(2):
            journey.wait_window(pj.RANGE_CAPTION)
            journey.key("Return")
            time.sleep(0.5)
        pdf = work / "printed.pdf"
        pj.wait_file(journey, pdf)
        time.sleep(1.0)
        subprocess.run(["pdftoppm", "-r", "60", "-f", "1", "-l", "1", "-singlefile", "-png", str(pdf),
                        str(docs / "stock-card-printed")], check=True)
        journey.program.terminate()
        journey.program.wait(10)
    finally:
        pj.end_program(journey, display, work)


if __name__ == "__main__":
    main()
