"""Printing to the office's printers, on the real program and a print
scheduler of the test's own (tests/support/privatecups.py, three PDF-writing
queues, the second one the default, the third named 财务部打印机 and known by
its description 财务部 三楼): 打印机设置 shows the default and
confirmed as it stands prints there; the default changed to a queue with
hardware margins while the program runs, the next print goes there with
no ink where that printer cannot print; the cards of a 20-record table printed
through 文件→打印 reach the queue whole (names read back with pdftotext,
pages and paper checked); a print to a PDF file followed by a print to the
queue leaves that file byte-identical; a queue that rejects jobs gives a
message and no job; the queue chosen in 打印机设置 by the description shown
beside its name takes the cards; an A5 queue gets the cards on their own
A4 sheet (asked for), no ink within 3 mm of an edge; a queue whose printer
cannot print 15, 25, 10 and 20 mm along the left, top, right and bottom
edges gets no ink there; both print the cards in two columns. A queue
that offers A5 alone is told of the A4 sheet before anything is sent
(Escape sends nothing, 是 sends it on A4). A template of a 210 x 148 mm
page with an unused value (PageData70=11): 预览 → 打印设置 → 确定 with
nothing touched, its 打印 asks the queue for A5 and prints on 210 x 148,
and 保存 keeps both values; 打印机设置 shows that page 横向, and 纵向 picked
there prints it upright on A5 (one column of cards), saved so it reopens
on A5 upright after the stock card, opened between, printed on its own A4
(each job's paper and the PDF's page size checked). A chosen queue removed
from the scheduler is
marked in 打印机设置, 页面设置 and the preview's 打印设置. Skipped,
saying why, where no private scheduler can run (it needs root for the PDF
queue's backend)."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import privatecups  # noqa: E402
import loadscale  # noqa: E402

SETUP_CAPTION = "^打印设置$"
OFFICE_QUEUE = "财务部打印机"
OFFICE_DESCRIPTION = "财务部 三楼"
PRINT_FILE_CAPTION = "^打印到文件$"
RECORDS = 20
# The margins queue's printer cannot print this many millimetres along the
# left, top, right and bottom edges.
EDGES = (15, 25, 10, 20)


def twenty_records(stock, folder):
    """The stock table with its records repeated up to RECORDS, each card
    holder named anew; its index is left behind (the table has none then)."""
    folder.mkdir()
    shutil.copy(stock.with_suffix(".DBT"), folder / "data.DBT")
    raw = bytearray(stock.read_bytes())
    count, header, size = struct.unpack_from("<IHH", raw, 4)
    fields, offset, at = {}, 1, 32
    while raw[at] != 0x0D:
        name = raw[at:at + 11].split(b"\0")[0].decode("ascii")
        fields[name] = (offset, raw[at + 16])
        offset += raw[at + 16]
        at += 32
    records = [raw[header + i * size:header + (i + 1) * size] for i in range(count)]
    name_at, name_size = fields["AAAA"]
    names = []
    out = []
    for i in range(RECORDS):
        record = bytearray(records[i % count])
        name = "持卡人%02d" % (i + 1)
        record[name_at:name_at + name_size] = name.encode("gbk").ljust(name_size, b" ")
        names.append(name)
        out.append(bytes(record))
    raw[28] = 0  # no production index
    struct.pack_into("<I", raw, 4, RECORDS)
    (folder / "data.DBF").write_bytes(bytes(raw[:header]) + b"".join(out) + b"\x1a")
    return folder / "data.DBF", names


def printer_journey(display, env, program, data, work, shots):
    pj = sys.modules[type(display).__module__]
    why = privatecups.available()
    if why:
        print("printer journey skipped:", why)
        return
    folder = Path(tempfile.mkdtemp(prefix="cwcups-", dir="/tmp"))
    folder.chmod(0o755)  # the scheduler's filters run as another user
    cups = privatecups.PrivateCups(folder).start()
    journey = None
    try:
        cups.lpadmin("-d", "cwsecond")  # the default is not the first queue
        cups.add_queue(OFFICE_QUEUE, OFFICE_DESCRIPTION)
        penv = dict(env, CUPS_SERVER=cups.socket)
        penv.pop("CW_PRINTER_PDF", None)
        penv.pop("LPDEST", None)
        penv.pop("PRINTER", None)
        table, names = twenty_records(data / "Mode" / "DATA" / "data.DBF", work / "printer-cards")
        journey = pj.Journey(display, penv, shots)
        journey.start(program, data)
        journey.choose_table(table)

        # 打印机设置 confirmed as it stands leaves printing on the default.
        dialog = journey.menu_entry("alt+f", ("Up", "Up", "Return"), SETUP_CAPTION)
        pj.shot_window(journey, dialog, "printer-setup-default.png")
        journey.key("Return")
        journey.wait_gone(SETUP_CAPTION)
        to_queue = print_all(journey, pj, cups, "cwsecond")
        check_cards(to_queue, names, pj)

        # The default changed by the print system's user while the program
        # runs: the next print goes to the new default, its cards clear of
        # what that printer cannot print; back to the old, as before.
        cups.add_margins_queue("cwedges", *EDGES)
        cups.lpadmin("-d", "cwedges")
        pdf = print_all(journey, pj, cups, "cwedges")
        check_ink_clear_of(pdf, EDGES, pj, (Path(shots) if shots else work) / "printer-default-changed.png")
        check_two_columns(pdf, names, pj)
        cups.lpadmin("-d", "cwsecond")

        # Into a PDF file, then to the queue again: the file stays as it was.
        choose_printer(journey, ["End"])  # PDF, the last entry
        journey.menu_entry("alt+f", ("p", "p", "Return"), pj.RANGE_CAPTION)
        take_proposed_range(journey, pj)
        saved = work / "a.pdf"
        dialog = journey.wait_window(PRINT_FILE_CAPTION)
        journey.xdo("windowactivate", "--sync", dialog, check=False)
        journey.key("ctrl+a")
        journey.type(str(saved))
        journey.key("Return")
        journey.wait_gone(PRINT_FILE_CAPTION)
        pj.wait_file(journey, saved)
        before = saved.read_bytes()
        if pdf_pages(saved) != pdf_pages(to_queue):
            raise pj.JourneyError("the file print has %d pages, the queue's %d" % (pdf_pages(saved), pdf_pages(to_queue)))
        choose_printer(journey, ["End", "Up"])  # cwsecond
        again = print_all(journey, pj, cups, "cwsecond")
        if saved.read_bytes() != before:
            raise pj.JourneyError("the print to the queue changed the earlier PDF file")
        check_cards(again, names, pj)

        # A queue that takes no jobs: a message, and no job.
        cups.reject("cwsecond")
        jobs = completed(cups)
        journey.menu_entry("alt+f", ("p", "p", "Return"), pj.RANGE_CAPTION)
        take_proposed_range(journey, pj)
        box = journey.wait_window(pj.MESSAGE_CAPTION)
        pj.shot_window(journey, box, "printer-rejects-jobs.png")
        journey.key("Return")
        journey.wait_gone(pj.MESSAGE_CAPTION)
        cups.accept("cwsecond")
        if completed(cups) != jobs or pending(cups):
            raise pj.JourneyError("a job reached the queue that rejects jobs")

        # The office's printer, known by its description: listed first
        # (the scheduler puts the Chinese name before the Latin ones),
        # shown with the description beside its name.
        dialog = journey.menu_entry("alt+f", ("Up", "Up", "Return"), SETUP_CAPTION)
        journey.xdo("windowactivate", "--sync", dialog, check=False)
        journey.key("Home")
        pj.shot_window(journey, dialog, "printer-setup-by-description.png")
        journey.key("Return")
        journey.wait_gone(SETUP_CAPTION)
        office = print_all(journey, pj, cups, OFFICE_QUEUE)
        check_cards(office, names, pj)

        # An A5 queue and one with hardware margins, listed after the
        # office's printer: the cards on their own paper, clear of what the
        # printer cannot print.
        cups.add_queue("cwa5", None, "-o", "PageSize=A5")
        for queue, keys, edges in (("cwa5", ["Home", "Down"], (3, 3, 3, 3)),
                                   ("cwedges", ["Home", "Down", "Down"], EDGES)):
            choose_printer(journey, keys)
            pdf = print_all(journey, pj, cups, queue)
            check_cards(pdf, names, pj)
            check_ink_clear_of(pdf, edges, pj, (Path(shots) if shots else work) / ("printer-%s.png" % queue))
            check_two_columns(pdf, names, pj)
        paper_question(journey, pj, cups, names)
        template = template_page_kept(journey, pj, cups, data, work)
        page_follows_template(journey, pj, cups, data, template)
        gone_queue_marked(journey, pj, cups)
        journey.exit(save=False)
        errors = pj.stderr_errors(journey.program.stderr.read())
        if errors:
            raise pj.JourneyError("stderr:\n" + "\n".join(errors))
    finally:
        if journey and journey.program and journey.program.poll() is None:
            journey.program.kill()
        cups.stop()
        shutil.rmtree(folder, ignore_errors=True)


def choose_printer(journey, keys):
    """打印机设置: the printer list's entry reached by `keys`, then 确定."""
    dialog = journey.menu_entry("alt+f", ("Up", "Up", "Return"), SETUP_CAPTION)
    journey.xdo("windowactivate", "--sync", dialog, check=False)
    journey.key(*keys)
    journey.key("Return")
    journey.wait_gone(SETUP_CAPTION)


def take_proposed_range(journey, pj):
    for _ in range(2):
        journey.wait_window(pj.RANGE_CAPTION)
        journey.key("Return")
        time.sleep(0.5)


def completed(cups):
    text = subprocess.run(["lpstat", "-W", "completed", "-o"], env=cups.env(), capture_output=True,
                          text=True).stdout
    # A queue's name comes as its address writes it (UTF-8 in % escapes).
    return sorted(urllib.parse.unquote(line.split()[0]) for line in text.splitlines() if line.split())


def pending(cups):
    return subprocess.run(["lpstat", "-o"], env=cups.env(), capture_output=True, text=True).stdout.strip()


def print_all(journey, pj, cups, queue):
    """文件→打印 with the proposed range (every card); the PDF the queue
    wrote for the one new job, which must be on `queue`."""
    before = set(completed(cups))
    journey.menu_entry("alt+f", ("p", "p", "Return"), pj.RANGE_CAPTION)
    take_proposed_range(journey, pj)
    return await_job(journey, pj, cups, queue, before)


def await_job(journey, pj, cups, queue, before):
    """The PDF the queue wrote for the one job made since the jobs
    `before`, which must be on `queue`."""
    end = time.time() + loadscale.scaled(240)
    while True:
        journey.alive()
        new = [job for job in completed(cups) if job not in before]
        if new:
            break
        if time.time() > end:
            raise pj.JourneyError("no job reached the print queue: " + cups.log())
        time.sleep(0.3)
    if len(new) != 1 or not new[0].startswith(queue + "-"):
        raise pj.JourneyError("the print made the jobs %r, not one on %s" % (new, queue))
    return Path(cups.wait_output(int(new[0].rsplit("-", 1)[1])))


def pdf_pages(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
    return next((int(line.split()[1]) for line in info.splitlines() if line.startswith("Pages:")), -1)


def check_ink_clear_of(pdf, edges, pj, shot):
    """No ink on the first page within `edges` (left, top, right, bottom
    millimetres) of the paper's edges; the page kept as `shot` to look at."""
    dpi = 50
    subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-r", str(dpi), "-png", "-singlefile", str(pdf),
                    str(shot.with_suffix(""))], check=True)
    grey = subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-r", str(dpi), "-gray", str(pdf)],
                          capture_output=True, check=True).stdout
    magic, size, _, data = grey.split(b"\n", 3)
    width, height = (int(v) for v in size.split())
    xs, ys = [], []
    for y in range(height):
        row = data[y * width:(y + 1) * width]
        inked = [x for x, v in enumerate(row) if v < 235]
        if inked:
            xs += [inked[0], inked[-1]]
            ys.append(y)
    if not xs:
        raise pj.JourneyError("no ink on the first page of " + str(pdf))
    mm = lambda pixels: pixels * 25.4 / dpi
    clear = (mm(min(xs)), mm(min(ys)), mm(width - 1 - max(xs)), mm(height - 1 - max(ys)))
    if any(have < want - 0.8 for have, want in zip(clear, edges)):
        raise pj.JourneyError("ink %.1f, %.1f, %.1f, %.1f mm from the left, top, right, bottom edges; at least %r wanted"
                              % (clear + (edges,)))


def check_two_columns(pdf, names, pj):
    """The stock card's two columns on the first page: card holders' names
    side by side, a card's width (89 mm) or more apart."""
    html = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", str(pdf), "-"], capture_output=True,
                          text=True).stdout
    lefts = [float(line.split('xMin="')[1].split('"')[0]) for line in html.splitlines()
             if "<word " in line and any(name in line for name in names)]
    points = 89 / 25.4 * 72
    if not lefts or max(lefts) - min(lefts) < points:
        raise pj.JourneyError("the first page's cards are not in two columns: names at %r points" % sorted(lefts))


def check_cards(pdf, names, pj, paper="A4"):
    """Every card holder's name on the printed pages, on `paper`."""
    text = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True).stdout
    missing = [name for name in names if name not in text]
    if missing:
        raise pj.JourneyError("the queue's PDF lacks the names %r" % missing)
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
    if "(%s)" % paper not in info or pdf_pages(pdf) < 2:
        raise pj.JourneyError("the queue's PDF is not the cards on %s:\n%s" % (paper, info))


# The queue that offers A5 alone, and no size of the user's.
A5_ONLY_QUEUE = "cwonlya5"
PAPER_CAPTION = "^打印纸张$"
# 纵向 in 打印机设置 (client pixels), below the printer list.
PRINTER_SETUP_PORTRAIT = (20, 49)
# The queue removed while chosen.
GONE_QUEUE = "cwgone"


def job_media(cups, job):
    """The papers job `job` asked for, as the scheduler keeps the job
    (its control file): ["iso_a4_210x297mm"] for an A4 job."""
    path = Path(cups.folder) / "spool" / ("c%05d" % job)
    end = time.time() + loadscale.scaled(120)  # the scheduler writes its job files a while after a change
    while not path.exists() and time.time() < end:
        time.sleep(0.5)
    control = path.read_bytes()
    return [media for media in ("iso_a4_210x297mm", "iso_a5_148x210mm") if media.encode() in control]


def job_number(job):
    return int(job.rsplit("-", 1)[1])


def paper_question(journey, pj, cups, names):
    """The stock card's A4 sheet to the queue offering A5 alone: the
    question names both papers before anything is sent; Escape sends
    nothing, 是 sends the cards on A4 as the sheet asks."""
    cups.add_paper_queue(A5_ONLY_QUEUE, "A5")
    choose_printer(journey, ["Home", "Down", "Down", "Down"])  # after 财务部打印机, cwa5, cwedges
    jobs = completed(cups)
    journey.menu_entry("alt+f", ("p", "p", "Return"), pj.RANGE_CAPTION)
    take_proposed_range(journey, pj)
    box = journey.wait_window(PAPER_CAPTION)
    pj.shot_window(journey, box, "printer-paper-question.png")
    journey.xdo("windowactivate", "--sync", box, check=False)
    journey.key("Escape")
    journey.wait_gone(PAPER_CAPTION)
    time.sleep(2)
    if completed(cups) != jobs or pending(cups):
        raise pj.JourneyError("a job reached the queue though the paper question was answered by Escape")
    before = set(completed(cups))
    journey.menu_entry("alt+f", ("p", "p", "Return"), pj.RANGE_CAPTION)
    take_proposed_range(journey, pj)
    box = journey.wait_window(PAPER_CAPTION)
    journey.xdo("windowactivate", "--sync", box, check=False)
    journey.key("y")
    journey.wait_gone(PAPER_CAPTION)
    pdf = await_job(journey, pj, cups, A5_ONLY_QUEUE, before)
    check_cards(pdf, names, pj, "A5")  # what a printer with A5 alone prints on
    job = [j for j in completed(cups) if j not in before][0]
    if job_media(cups, job_number(job)) != ["iso_a4_210x297mm"]:
        raise pj.JourneyError("the A4 sheet did not ask %s for A4" % A5_ONLY_QUEUE)


def open_template(journey, pj, path):
    """打开模板 with the path typed; 否 to saving the card before, and the
    note of the table the template binds, when they come."""
    journey.xdo("windowactivate", "--sync", journey.main, check=False)
    journey.popup_opens(lambda: journey.key("alt+f"), "alt+f")
    time.sleep(0.3)
    journey.key("o")  # 打开模板(&Open)
    end = time.time() + loadscale.scaled(60)
    while not journey.windows(pj.OPEN_DIALOG_CAPTION):
        journey.alive()
        if journey.windows("^保存结果$"):
            journey.key("n")
            journey.wait_gone("^保存结果$")
        if time.time() > end:
            raise pj.JourneyError("打开模板 showed no file dialog")
        time.sleep(0.1)
    journey.wait_window(pj.OPEN_DIALOG_CAPTION)
    journey.key("ctrl+a")
    journey.type(str(path))
    journey.key("Return")
    journey.wait_gone(pj.OPEN_DIALOG_CAPTION)
    end = time.time() + loadscale.scaled(10)
    while time.time() < end and not journey.windows(pj.MESSAGE_CAPTION):
        time.sleep(0.1)
    if journey.windows(pj.MESSAGE_CAPTION):
        journey.key("Return")
        journey.wait_gone(pj.MESSAGE_CAPTION)


def saved_by_ctrl_s(journey, pj, template):
    """Ctrl+S in the main window: the template as it stands once the save
    has written it (its time of writing changed)."""
    mtime = template.stat().st_mtime
    journey.xdo("windowactivate", "--sync", journey.main, check=False)
    journey.key("ctrl+s")
    end = time.time() + loadscale.scaled(60)
    while template.stat().st_mtime == mtime:
        journey.alive()
        if time.time() > end:
            raise pj.JourneyError("保存 did not write the template")
        time.sleep(0.2)
    time.sleep(0.5)
    return pj.TemplateFile(template)


def template_page_kept(journey, pj, cups, data, work):
    """A template of a 210 x 148 mm page and PageData70=11, on the stock
    table: 预览 → 打印设置 → 确定 with nothing touched, then the preview's 打印
    to the A4 queue: the job asks for A5 and its pages are 210 x 148 mm;
    保存 keeps 148 and 11, read back by this process."""
    cards = work / "a5cards"
    shutil.copytree(data / "Mode" / "DATA", cards)
    text = (data / "Mode" / "未命名.pmt").read_bytes().decode("gbk")
    for old, new in (("PageData69=297\r\n", "PageData69=148\r\n"), ("PageData70=9\r\n", "PageData70=11\r\n"),
                     ("baseN=Mode\\DATA\\\r\n", "baseN=%s/\r\n" % cards)):
        if old not in text:
            raise pj.JourneyError("the stock template has no %r" % old)
        text = text.replace(old, new)
    template = work / "a5card.pmt"
    template.write_bytes(pj.scramble(text.encode("gbk")))
    os.utime(template, (0, 0))
    open_template(journey, pj, template)
    choose_printer(journey, ["End", "Up"])  # cwsecond, the last queue: it offers every paper
    preview = journey.menu_entry("alt+s", ("Up", "Return"), pj.PRINT_PREVIEW_CAPTION)  # 打印预览
    journey.xdo("windowactivate", "--sync", preview, check=False)
    journey.click(preview, *pj.PREVIEW_SETUP_BUTTON)
    setup = journey.wait_window("^页面设置$")
    pj.shot_window(journey, setup, "page-setup-template-page.png")
    journey.xdo("windowactivate", "--sync", setup, check=False)
    journey.key("Return")  # 确定, nothing touched
    journey.wait_gone("^页面设置$")
    before = set(completed(cups))
    journey.xdo("windowactivate", "--sync", preview, check=False)
    journey.click(preview, *pj.PREVIEW_PRINT_BUTTON)
    take_proposed_range(journey, pj)
    pdf = await_job(journey, pj, cups, "cwsecond", before)
    job = [j for j in completed(cups) if j not in before][0]
    if job_media(cups, job_number(job)) != ["iso_a5_148x210mm"]:
        raise pj.JourneyError("the 210 x 148 mm page did not ask the queue for A5")
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
    size = next(line.split()[2:5] for line in info.splitlines() if line.startswith("Page size:"))
    sides = sorted((float(size[0]), float(size[2])))  # the queue turns a page lying across
    if abs(sides[0] - 419.5) > 2 or abs(sides[1] - 595.3) > 2:
        raise pj.JourneyError("the template's pages are not 210 x 148 mm:\n" + info)
    journey.xdo("windowactivate", "--sync", preview, check=False)
    journey.click(preview, *pj.PREVIEW_CLOSE_BUTTON)
    journey.wait_gone(pj.PRINT_PREVIEW_CAPTION)
    saved = saved_by_ctrl_s(journey, pj, template)
    if (saved.page(69), saved.page(70)) != (148, 11):
        raise pj.JourneyError("保存 wrote PageData69=%d and PageData70=%d, not 148 and 11"
                              % (saved.page(69), saved.page(70)))
    return template


def page_size_mm(pdf):
    """The first page's sides in millimetres, the shorter first (a queue
    turns a page lying across)."""
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True).stdout
    size = next(line.split()[2:5] for line in info.splitlines() if line.startswith("Page size:"))
    return sorted(round(float(v) * 25.4 / 72, 1) for v in (size[0], size[2]))


def name_lefts(pdf):
    """Where the title 姓名 (its first character, a word of its own) of
    each card starts on the first page, in points, left to right."""
    html = subprocess.run(["pdftotext", "-f", "1", "-l", "1", "-bbox", str(pdf), "-"], capture_output=True,
                          text=True).stdout
    return sorted(float(line.split('xMin="')[1].split('"')[0]) for line in html.splitlines()
                  if "<word " in line and ">姓<" in line)


def printed_on(journey, pj, cups, media, sides, what):
    """文件→打印 to cwsecond: the job asks for `media` and its pages are
    `sides` millimetres; the PDF the queue wrote."""
    pdf = print_all(journey, pj, cups, "cwsecond")
    job = max(completed(cups), key=job_number)
    if job_media(cups, job_number(job)) != [media]:
        raise pj.JourneyError("%s: the job asked for %r, not %s" % (what, job_media(cups, job_number(job)), media))
    if any(abs(have - want) > 1.5 for have, want in zip(page_size_mm(pdf), sides)):
        raise pj.JourneyError("%s: pages of %r mm, not %r" % (what, page_size_mm(pdf), sides))
    return pdf


def page_follows_template(journey, pj, cups, data, template):
    """The 210 x 148 mm card sheet (the template left open) shows 横向 in
    打印机设置; 纵向 picked there turns it upright, one column of cards on
    A5 standing. Saved so, the next template opened (the stock card)
    prints on its own A4, and the sheet opened again prints upright on A5."""
    dialog = journey.menu_entry("alt+f", ("Up", "Up", "Return"), SETUP_CAPTION)
    pj.shot_window(journey, dialog, "printer-setup-card-sheet.png")
    journey.xdo("windowactivate", "--sync", dialog, check=False)
    journey.click(dialog, *PRINTER_SETUP_PORTRAIT)
    journey.key("Return")
    journey.wait_gone(SETUP_CAPTION)
    saved = saved_by_ctrl_s(journey, pj, template)
    if (saved.page(69), saved.page(70)) != (210, 11):
        raise pj.JourneyError("the upright sheet was saved with PageData69=%d and PageData70=%d, not 210 and 11"
                              % (saved.page(69), saved.page(70)))
    open_template(journey, pj, data / "Mode" / "未命名.pmt")
    printed_on(journey, pj, cups, "iso_a4_210x297mm", [210, 297], "the stock card after the sheet")
    open_template(journey, pj, template)
    pdf = printed_on(journey, pj, cups, "iso_a5_148x210mm", [148, 210], "the upright sheet opened again")
    lefts = name_lefts(pdf)
    if not lefts or lefts[-1] - lefts[0] > 5:
        raise pj.JourneyError("the upright sheet's cards are not one column: 姓名 at %r points" % lefts)


def gone_queue_marked(journey, pj, cups):
    """A chosen queue removed from the scheduler: 打印机设置, 页面设置 and the
    preview's 打印设置 each show it marked, with a note beside it (each dialog
    grows by the note's line)."""
    cups.add_queue(GONE_QUEUE)
    choose_printer(journey, ["Home", "Down", "Down", "Down"])  # after 财务部打印机, cwa5, cwedges
    def setup():
        return journey.menu_entry("alt+f", ("Up", "Up", "Return"), SETUP_CAPTION), SETUP_CAPTION

    def print_dialog():
        return journey.menu_entry("alt+f", "e", "^打印$"), "^打印$"  # 页面设置(S&etPaper)

    def preview_setup():
        preview = journey.menu_entry("alt+s", ("Up", "Return"), pj.PRINT_PREVIEW_CAPTION)
        journey.xdo("windowactivate", "--sync", preview, check=False)
        journey.click(preview, *pj.PREVIEW_SETUP_BUTTON)
        return journey.wait_window("^页面设置$"), "^页面设置$"

    dialogs = (("printer-setup", setup), ("report-print-dialog", print_dialog), ("preview-page-setup", preview_setup))
    heights = {}
    for removed in (False, True):
        if removed:
            cups.remove(GONE_QUEUE)
        for name, open_dialog in dialogs:
            window, caption = open_dialog()
            heights[name, removed] = journey.geometry(window)[3]
            if removed:
                pj.shot_window(journey, window, "%s-gone-queue.png" % name)
            journey.xdo("windowactivate", "--sync", window, check=False)
            journey.key("Escape")
            journey.wait_gone(caption)
            if name == "preview-page-setup":
                journey.close_window(pj.PRINT_PREVIEW_CAPTION)
    for name, _ in dialogs:
        if heights[name, True] <= heights[name, False]:
            raise pj.JourneyError("%s says nothing of the removed queue (%d pixels high, %d before)"
                                  % (name, heights[name, True], heights[name, False]))
    choose_printer(journey, ["End", "Up"])  # cwsecond again
