#!/usr/bin/python3
"""Two desks on one shared card-holder table, by real X input on one
virtual display:

  two_desks_journey.py PROGRAM SOURCE_DIR [SCREENSHOT_DIR]

Two programs (desk A and desk B, each with a data folder of its own)
choose one copy of the stock table by 选用数据库. B clicks a record's row in
its record grid (the click puts the record in edit state); A renames that
record in its grid and Return posts it; then B types a class into the 部门
column and presses Return. The file, read with an independent dBASE
reader, holds A's name and B's class, and every other value as it was;
no desk was asked anything. Both programs end by 文件 退出 and the file
still holds both. Any crash, hang or error on stderr fails it."""
import shutil
import sys
import tempfile
import time
import traceback
from pathlib import Path

import program_journey as pj

ROW = 2  # the stock table's second record, 李四
NEW_NAME = "周改名"
NEW_CLASS = "初9(9)班"
NAME_FIELD = "AAAA"
CLASS_FIELD = "CCCC"  # captioned 部门 by the start-up template
CLASS_TABS = 2  # from the name's column to the 部门 column
GRID_ROW_STEP = 25  # the grid's row height and its line
TEXT_FIELDS = {c * 4 for c in "ABCDEFGHIJKLM"}


def records(dbf):
    """Every record's text values, read by an independent reader."""
    import dbfread
    table = dbfread.DBF(str(dbf), encoding="gbk", char_decode_errors="strict", ignore_missing_memofile=True)
    return [{k: v for k, v in record.items() if isinstance(v, str)} for record in table]


def blobs(dbf):
    """The picture columns' bytes of every record, as stored in the table."""
    import dbfread
    table = dbfread.DBF(str(dbf), encoding="gbk", raw=True, ignore_missing_memofile=True)
    return [{k: v for k, v in record.items() if k not in TEXT_FIELDS} for record in table]


class Desk(pj.Journey):
    """One program of the two: its own main window, found by its process."""

    def start(self, program, data_dir):
        super().start(program, data_dir)
        end = time.time() + pj.TIMEOUT
        while time.time() < end:
            self.alive()
            found = self.xdo("search", "--onlyvisible", "--pid", str(self.program.pid),
                             "--name", pj.MAIN_TITLE, check=False).split()
            if found:
                self.main = found[-1]
                self.front()
                return
            time.sleep(0.1)
        raise pj.JourneyError("no main window of program %d" % self.program.pid)

    def front(self):
        self.xdo("windowactivate", "--sync", self.main, check=False)
        time.sleep(0.2)

    def choose_table(self, dbf):
        super().choose_table(dbf)
        self.wait_gone(pj.MESSAGE_CAPTION)  # 当前数库目录为…

    def click_row(self, row):
        """A click on the name cell of the grid's `row`-th record row."""
        self.front()
        x, y = self.grid_cell()
        self.click(self.main, x, y + (row - 1) * GRID_ROW_STEP)

    def caught_up(self):
        """Returns once the program has handled the input sent before: a
        menu opened by a key sent after it shows (X input comes in order).
        A message shown by then fails the journey."""
        for attempt in range(3):
            last = attempt == 2
            try:
                menu = self.popup_opens(lambda: self.key("alt+d"), "Alt+D",
                                        timeout=pj.TIMEOUT if last else pj.RETRY_WAIT)
            except pj.JourneyError:
                if last:
                    raise
                self.front()
                continue
            if self.windows(pj.MESSAGE_CAPTION):
                raise pj.JourneyError("a desk was asked or told something")
            self.key("Escape")
            end = time.time() + pj.TIMEOUT
            while menu in self.all_windows():
                if time.time() > end:
                    raise pj.JourneyError("the 数据库 menu did not close")
                time.sleep(0.1)
            return


def wait_value(dbf, desks, field, value):
    """Waits until the file's record ROW holds `value` in `field`; a
    message of either desk meanwhile fails the journey."""
    end = time.time() + pj.TIMEOUT
    while time.time() < end:
        for desk in desks:
            desk.alive()
        if desks[0].windows(pj.MESSAGE_CAPTION):
            raise pj.JourneyError("a desk was asked or told something while %s took %s" % (field, value))
        try:
            if records(dbf)[ROW - 1][field].strip() == value:
                return
        except (UnicodeDecodeError, ValueError):
            pass  # read while a post was writing: read again
        time.sleep(0.2)
    raise pj.JourneyError("the file's record %d never held %s in %s: %r" % (ROW, value, field, records(dbf)[ROW - 1]))


def expected(before):
    after = [dict(record) for record in before]
    after[ROW - 1][NAME_FIELD] = NEW_NAME
    after[ROW - 1][CLASS_FIELD] = NEW_CLASS
    return after


def check_file(dbf, before, pictures, when):
    found = [{k: v.strip() for k, v in record.items()} for record in records(dbf)]
    if found != expected(before):
        raise pj.JourneyError("%s the file holds %r, not A's name and B's class with the rest kept" %
                              (when, found[ROW - 1]))
    if blobs(dbf) != pictures:
        raise pj.JourneyError("%s the records' picture references changed" % when)


def two_desks(desk_a, desk_b, dbf):
    desk_b.click_row(ROW)  # B on the record, in edit state
    desk_b.caught_up()
    desk_a.click_row(ROW)
    desk_a.type(NEW_NAME)
    desk_a.key("Return")
    wait_value(dbf, [desk_a, desk_b], NAME_FIELD, NEW_NAME)
    desk_b.front()
    desk_b.key(*["Tab"] * CLASS_TABS)
    desk_b.type(NEW_CLASS)
    desk_b.key("Return")
    wait_value(dbf, [desk_a, desk_b], CLASS_FIELD, NEW_CLASS)
    desk_b.caught_up()  # a word B had after its post would show by now
    desk_a.screenshot("two-desks.png")


def place_apart(desk_a, desk_b):
    """A at the top left, B at the bottom right below A's grid: both grids
    and their records in sight."""
    desk_a.xdo("windowmove", "--sync", desk_a.main, "0", "0", check=False)
    screen_w, screen_h = map(int, desk_a.xdo("getdisplaygeometry").split())
    x, y, w, h = desk_b.geometry(desk_b.main)
    desk_b.xdo("windowmove", "--sync", desk_b.main, str(max(screen_w - w, 0)), str(max(screen_h - h, 0)),
               check=False)


def main():
    program, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    shots = Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
    work = Path(tempfile.mkdtemp(prefix="cw-two-desks-"))
    display = None
    desks = []
    try:
        data_a, display, env = pj.private_program(work, source)
        data_b = work / "desk-b" / "data"  # the program finds its folder by this name
        shutil.copytree(data_a, data_b)
        shared = work / "shared"
        shutil.copytree(data_a / "Mode" / "DATA", shared)
        dbf = shared / "data.DBF"
        before = [{k: v.strip() for k, v in record.items()} for record in records(dbf)]
        pictures = blobs(dbf)
        for data in (data_a, data_b):
            desk = Desk(display, env, shots)
            desks.append(desk)
            desk.start(program, data)
            desk.choose_table(dbf)
        place_apart(*desks)
        two_desks(*desks, dbf)
        check_file(dbf, before, pictures, "after both posts")
        for desk in desks:
            desk.exit()
        check_file(dbf, before, pictures, "after both programs ended")
        for name, desk in zip("AB", desks):
            errors = pj.stderr_errors(desk.program.stderr.read())
            if errors:
                raise pj.JourneyError("desk %s's stderr:\n%s" % (name, "\n".join(errors)))
        print("journey passed")
        return 0
    except pj.JourneyError as e:
        print("journey failed:", e)
        traceback.print_exc()
        for desk in desks:
            pj.journey_failed(desk, display)
        return 1
    finally:
        for desk in desks:
            if desk.program and desk.program.poll() is None:
                desk.program.kill()
                desk.program.wait()
        if display:
            display.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
