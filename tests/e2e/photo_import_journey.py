#!/usr/bin/python3
"""The photo import of a school office, by real X input on a virtual display:

  photo_import_journey.py PROGRAM SOURCE_DIR [SCREENSHOT_DIR]

A table of 6,000 students (written straight into a copy of the stock
table) and a folder of their photos named after them. 数据库编辑 设置图片数据
imports the folder by name into picture one: the progress window counts the
records in its title, Escape there stops the run, and the message over it
is answered; the records before the stop hold their photos and those after
none (read back with an independent dBASE reader and decoded). A second
run goes to its end and every student holds the photo of the name. Any
crash, hang or error on stderr fails it."""
import re
import shutil
import signal
import sys
import tempfile
import time
import traceback
from pathlib import Path

import program_journey as pj
import table_files

STUDENTS = 6000
IMPORT_JOB = "导入图片"
PHOTO_SIZE = (30, 40)


def student(i):
    return "学生%04d" % i


def colour(i):
    return (40 + i * 7 % 200, 60 + i * 13 % 180, 30 + i * 29 % 210)


def write_students(dbf, count):
    """Replaces the records of a copy of the stock table with `count` students:
    AAAA their name in GBK, every other column blank, no pictures."""
    table_files.write_records(dbf, [[(1, student(i))] for i in range(1, count + 1)])


def write_photos(folder, count):
    from PIL import Image
    folder.mkdir()
    for i in range(1, count + 1):
        Image.new("RGB", PHOTO_SIZE, colour(i)).save(folder / (student(i) + ".png"))


def stored_photos(dbf):
    """Per record: None without a photo, else the colour in its middle."""
    import io
    import dbfread
    from PIL import Image
    table_files.whole_memo_values()
    found = []
    for record in dbfread.DBF(str(dbf), encoding="gbk", char_decode_errors="strict"):
        data = record.get("PIC")
        if not data:
            found.append(None)
            continue
        photo = Image.open(io.BytesIO(data)).convert("RGB")
        if photo.size != PHOTO_SIZE:
            raise pj.JourneyError("%s holds a photo of %r" % (record["AAAA"], photo.size))
        found.append(photo.getpixel((PHOTO_SIZE[0] // 2, PHOTO_SIZE[1] // 2)))
    return found


def start_import(journey, photos):
    """设置图片数据 in 数据库编辑, by name into picture one, the field chooser
    confirmed on the name field and the folder chosen by one of its photos."""
    window = journey.choose_entry("alt+d", 1, "数据库编辑")
    journey.xdo("windowactivate", "--sync", window, check=False)
    journey.click(window, *pj.PICTURE_IMPORT_BUTTON)
    for caption in ["^选择$", "^决定之前先看看图片名是否就是姓名$"]:
        journey.wait_window(caption)
        journey.key("Return")  # Yes: a batch, by name
        journey.wait_gone(caption)
    chooser = journey.wait_window("^选字段$")
    journey.xdo("windowactivate", "--sync", chooser, check=False)
    journey.click(chooser, *pj.FIELD_CHOOSER_OK)
    journey.wait_gone("^选字段$")
    journey.wait_window(pj.OPEN_DIALOG_CAPTION)
    journey.key("ctrl+a")
    journey.type(str(photos / (student(1) + ".png")))
    journey.key("Return")
    journey.wait_gone(pj.OPEN_DIALOG_CAPTION)
    journey.wait_window("^选取图片字段$")
    journey.key("Return")  # Yes: picture one
    journey.wait_gone("^选取图片字段$")


def import_window(journey, at_least):
    """The import's progress window once its title counts `at_least` records:
    the window and the count."""
    pattern = re.compile("^%s (\\d+)/%d$" % (IMPORT_JOB, STUDENTS))
    end = time.time() + pj.scaled(pj.TIMEOUT * 3)
    while time.time() < end:
        journey.alive()
        for window in journey.windows("^" + IMPORT_JOB + " "):
            match = pattern.match(journey.xdo("getwindowname", window, check=False))
            if match and int(match.group(1)) >= at_least:
                return window, int(match.group(1))
        if journey.windows(pj.MESSAGE_CAPTION):
            raise pj.JourneyError("the import ended before its window counted %d records" % at_least)
        time.sleep(0.05)
    raise pj.JourneyError("no progress window of the import counted %d records" % at_least)


def answer_message(journey, shot=None):
    message = journey.wait_window(pj.MESSAGE_CAPTION, timeout=pj.TIMEOUT * 5)
    if shot:
        journey.screenshot(shot)
    journey.xdo("windowactivate", "--sync", message, check=False)
    journey.key("Return")
    journey.wait_gone(pj.MESSAGE_CAPTION)
    journey.wait_gone("^" + IMPORT_JOB + " ")


def stopped_once(journey, dbf, photos):
    start_import(journey, photos)
    # A fast machine imports the rest before a key sent now arrives: the
    # program is held from the moment its window counts, while its window
    # is made active and Escape waits in its queue, so the stop lands at its
    # next look at the events, whatever the machine's speed.
    window, seen = import_window(journey, 1)
    journey.program.send_signal(signal.SIGSTOP)
    try:
        journey.xdo("windowactivate", window, check=False)
        journey.screenshot("photo-import-progress.png")
        journey.xdo("key", "Escape")
    finally:
        journey.program.send_signal(signal.SIGCONT)
    answer_message(journey, "photo-import-stopped.png")
    found = stored_photos(dbf)
    done = sum(1 for c in found if c is not None)
    if not seen <= done < STUDENTS:
        raise pj.JourneyError("Escape left %d of %d photos stored (the window had counted %d)" %
                              (done, STUDENTS, seen))
    if found[:done] != [colour(i) for i in range(1, done + 1)] or any(found[done:]):
        raise pj.JourneyError("the photos stored before the stop are not the first records' own")
    journey.close_window("数据库编辑")


def to_the_end(journey, dbf, photos):
    start_import(journey, photos)
    answer_message(journey)
    found = stored_photos(dbf)
    if found != [colour(i) for i in range(1, STUDENTS + 1)]:
        missing = sum(1 for i, c in enumerate(found, 1) if c != colour(i))
        raise pj.JourneyError("%d of %d students lack their photo after the whole run" % (missing, STUDENTS))
    journey.close_window("数据库编辑")


def main():
    program, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    shots = Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
    work = Path(tempfile.mkdtemp(prefix="cw-photo-journey-"))
    display = None
    journey = None
    try:
        data, display, env = pj.private_program(work, source)
        school = work / "school"
        shutil.copytree(data / "Mode" / "DATA", school)
        write_students(school / "data.DBF", STUDENTS)
        photos = work / "photos"
        write_photos(photos, STUDENTS)
        journey = pj.Journey(display, env, shots)
        journey.start(program, data)
        journey.choose_table(school / "data.DBF")
        stopped_once(journey, school / "data.DBF", photos)
        to_the_end(journey, school / "data.DBF", photos)
        journey.exit()
        errors = pj.stderr_errors(journey.program.stderr.read())
        if errors:
            raise pj.JourneyError("stderr:\n" + "\n".join(errors))
        print("journey passed")
        return 0
    except pj.JourneyError as e:
        print("journey failed:", e)
        traceback.print_exc()
        if journey:
            pj.journey_failed(journey, display)
        return 1
    finally:
        if display:
            display.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
