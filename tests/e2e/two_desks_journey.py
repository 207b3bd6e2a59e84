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
no desk was asked anything.

Then each desk changes what the other changed while it stayed on the row:
A gives the record another class, and B, still on the row in its main
grid, types its own into the 部门 cell: B is asked, the question names the
column 部门 as the grid does (its text copied by Ctrl+C), and 是 stores B's
class. The same in B's card batch window (卡片批量生成), where Escape keeps
A's class. Then A stores a photo into the record by the photo import of
its database editing window, once and then twice in a row, while B's card
batch window stays on the record; each time B sets its own photo by the
window's single picture import, is asked about 图片一, and the file holds
the photo B chose (否, then 是). Both programs end by 文件 退出 and the file
still holds what was chosen. Any crash, hang or error on stderr fails it."""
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


def expected(before, klass=NEW_CLASS):
    after = [dict(record) for record in before]
    after[ROW - 1][NAME_FIELD] = NEW_NAME
    after[ROW - 1][CLASS_FIELD] = klass
    return after


def check_file(dbf, before, pictures, when):
    found = [{k: v.strip() for k, v in record.items()} for record in records(dbf)]
    if found != expected(before):
        raise pj.JourneyError("%s the file holds %r, not A's name and B's class with the rest kept" %
                              (when, found[ROW - 1]))
    if blobs(dbf) != pictures:
        raise pj.JourneyError("%s the records' picture references changed" % when)


def check_final(dbf, final, pictures, when):
    """The texts chosen, B's photo in the record, every other picture as it was."""
    found = [{k: v.strip() for k, v in record.items()} for record in records(dbf)]
    if found != final:
        raise pj.JourneyError("%s the file holds %r, not %r" % (when, found[ROW - 1], final[ROW - 1]))
    if stored_photo_colour(dbf) != (30, 200, 200):
        raise pj.JourneyError("%s the record does not hold B's photo" % when)
    now = blobs(dbf)
    for i, (old, new) in enumerate(zip(pictures, now)):
        kept = {k: v for k, v in new.items() if i != ROW - 1 or k != "PIC"}
        if kept != {k: v for k, v in old.items() if i != ROW - 1 or k != "PIC"}:
            raise pj.JourneyError("%s record %d's picture references changed" % (when, i + 1))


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


QUESTION_CAPTION = "^记录已被另一个程序修改$"
CLASS_TITLE = "部门"  # the 部门 column's title in both grids
PHOTO_TITLE = "图片一"  # picture one, as the picture import names it
BATCH_CAPTION = "卡片批量处理生成器"
# The batch window's grid and its 导入图片 tool button, in client points.
BATCH_GRID_X = 46  # the middle of the name column
BATCH_COLUMN_WIDTH = 68
BATCH_GRID_ROW_Y = 60  # the first record's row
BATCH_IMPORT_BUTTON = (400, 16)
PHOTO_SIZE = (30, 40)


def own_window(desk, caption, timeout=pj.TIMEOUT):
    """A window of `desk`'s program with that caption."""
    end = time.time() + timeout
    while time.time() < end:
        desk.alive()
        found = desk.xdo("search", "--onlyvisible", "--pid", str(desk.program.pid), "--name", caption,
                         check=False).split()
        if found:
            time.sleep(0.3)
            return found[-1]
        time.sleep(0.1)
    raise pj.JourneyError("desk %d showed no window %r" % (desk.program.pid, caption))


def clipboard(desk):
    import tkinter
    root = tkinter.Tk(screenName=desk.display.name)
    root.withdraw()
    try:
        return root.clipboard_get()
    finally:
        root.destroy()


def asked(desk, field_title, *values):
    """Waits for desk's question about a field both desks changed and
    checks that its text, copied by Ctrl+C, names the field by
    `field_title` (not by the file's field name) and holds `values`."""
    window = own_window(desk, QUESTION_CAPTION)
    desk.xdo("windowactivate", "--sync", window, check=False)
    desk.screenshot("two-desks-question.png")
    text = ""
    end = time.time() + pj.TIMEOUT
    while "另一个程序" not in text:
        if time.time() > end:
            raise pj.JourneyError("the question's text never reached the clipboard: %r" % text)
        desk.key("ctrl+c")
        try:
            text = clipboard(desk)
        except Exception:
            text = ""
    if "的字段" + field_title not in text or any(v not in text for v in values):
        raise pj.JourneyError("the question does not name %s with %r: %r" % (field_title, values, text))
    for name in (CLASS_FIELD, "PIC"):
        if name in text:
            raise pj.JourneyError("the question names the file's field %s: %r" % (name, text))
    return window


def answer(desk, window, key):
    desk.xdo("windowactivate", "--sync", window, check=False)
    desk.key(key)
    end = time.time() + pj.TIMEOUT
    while window in desk.all_windows():
        if time.time() > end:
            raise pj.JourneyError("the question did not close")
        time.sleep(0.1)


def record_value(dbf, field):
    try:
        return records(dbf)[ROW - 1][field].strip()
    except (UnicodeDecodeError, ValueError):
        return None  # read while a post was writing


def wait_file(dbf, desks, what, holds):
    end = time.time() + pj.TIMEOUT
    while time.time() < end:
        for desk in desks:
            desk.alive()
        if holds():
            return
        time.sleep(0.2)
    raise pj.JourneyError("the file never held %s" % what)


def class_by_a(desk_a, dbf, klass):
    """A, moved off the record and back (so it was shown what is stored),
    gives it class `klass` in its main grid."""
    desk_a.click_row(ROW + 1)
    desk_a.click_row(ROW)
    desk_a.key(*["Tab"] * CLASS_TABS)
    desk_a.type(klass)
    desk_a.key("Return")
    wait_value(dbf, [desk_a], CLASS_FIELD, klass)
    desk_a.caught_up()


def conflict_in_main_grid(desk_a, desk_b, dbf):
    """B stays on the row with its class; A changes that class; B types
    another into the same cell: asked, 是 keeps B's."""
    class_by_a(desk_a, dbf, "初6(6)班")
    desk_b.front()  # its current cell: the 部门 cell of the row, where it typed before
    desk_b.type("初7(7)班")
    desk_b.key("Return")
    question = asked(desk_b, CLASS_TITLE, "初6(6)班", "初7(7)班")
    answer(desk_b, question, "alt+y")
    wait_file(dbf, [desk_a, desk_b], "B's class 初7(7)班", lambda: record_value(dbf, CLASS_FIELD) == "初7(7)班")
    desk_b.caught_up()
    desk_a.screenshot("two-desks-main-grid.png")


def open_batch_window(desk):
    window = desk.menu_entry("alt+f", ("p", "Return"), BATCH_CAPTION)
    desk.batch = own_window(desk, BATCH_CAPTION)
    desk.xdo("windowactivate", "--sync", desk.batch, check=False)
    time.sleep(0.5)
    return window


def batch_caught_up(desk):
    """Returns once B's program handled the input sent before (see
    Desk.caught_up), its batch window in front again."""
    desk.front()
    desk.caught_up()
    desk.xdo("windowactivate", "--sync", desk.batch, check=False)
    time.sleep(0.3)


def click_batch_cell(desk, column):
    """A click on the current record's cell of `column` (0 the name) in the batch window's grid."""
    desk.xdo("windowactivate", "--sync", desk.batch, check=False)
    desk.click(desk.batch, BATCH_GRID_X + column * BATCH_COLUMN_WIDTH, BATCH_GRID_ROW_Y + (ROW - 1) * GRID_ROW_STEP)


def conflict_in_batch_grid(desk_a, desk_b, dbf):
    """The same in B's card batch window: Escape keeps A's class."""
    click_batch_cell(desk_b, CLASS_TABS)  # B on the 部门 cell, since before A's change
    class_by_a(desk_a, dbf, "初5(5)班")
    desk_b.xdo("windowactivate", "--sync", desk_b.batch, check=False)
    desk_b.type("初8(8)班")
    desk_b.key("Return")
    question = asked(desk_b, CLASS_TITLE, "初5(5)班", "初8(8)班")
    desk_b.screenshot("two-desks-batch-question.png")
    answer(desk_b, question, "Escape")
    time.sleep(1.0)
    if record_value(dbf, CLASS_FIELD) != "初5(5)班":
        raise pj.JourneyError("Escape did not keep A's class: %r" % record_value(dbf, CLASS_FIELD))


def write_photo(path, colour):
    from PIL import Image
    Image.new("RGB", PHOTO_SIZE, colour).save(path)


def stored_photo_colour(dbf):
    import io
    import dbfread
    from PIL import Image
    record = list(dbfread.DBF(str(dbf), encoding="gbk", raw=True, ignore_missing_memofile=True))[ROW - 1]
    return Image.open(io.BytesIO(record["PIC"])).convert("RGB").getpixel((PHOTO_SIZE[0] // 2, PHOTO_SIZE[1] // 2))


def photo_by_a(desk_a, folder, name, colour):
    """A's photo import by name (数据库编辑 设置图片数据) into picture one: the
    folder holds one photo, named after the record."""
    write_photo(folder / (name + ".png"), colour)
    window = desk_a.choose_entry("alt+d", 1, "数据库编辑")
    desk_a.xdo("windowactivate", "--sync", window, check=False)
    desk_a.click(window, *pj.PICTURE_IMPORT_BUTTON)
    for caption in ["^选择$", "^决定之前先看看图片名是否就是姓名$"]:
        own_window(desk_a, caption)
        desk_a.key("Return")  # Yes: a batch, by name
        desk_a.wait_gone(caption)
    chooser = own_window(desk_a, "^选字段$")
    desk_a.xdo("windowactivate", "--sync", chooser, check=False)
    desk_a.click(chooser, *pj.FIELD_CHOOSER_OK)
    desk_a.wait_gone("^选字段$")
    own_window(desk_a, pj.OPEN_DIALOG_CAPTION)
    desk_a.key("ctrl+a")
    desk_a.type(str(folder / (name + ".png")))
    desk_a.key("Return")
    own_window(desk_a, "^选取图片字段$")
    desk_a.key("Return")  # Yes: picture one
    own_window(desk_a, pj.MESSAGE_CAPTION)  # 图片导入结束
    desk_a.key("Return")
    desk_a.close_window("数据库编辑")
    if stored_photo_colour(desk_a.dbf) != colour:
        raise pj.JourneyError("A's photo import did not store its photo")


def photo_by_b(desk_b, path, colour):
    """B's single picture import in its card batch window into picture
    one, posted by Return in the grid."""
    write_photo(path, colour)
    desk_b.xdo("windowactivate", "--sync", desk_b.batch, check=False)
    desk_b.click(desk_b.batch, BATCH_IMPORT_BUTTON[0], BATCH_IMPORT_BUTTON[1])
    own_window(desk_b, "^选择$")
    desk_b.key("n")  # No: one picture into the current record
    own_window(desk_b, pj.OPEN_DIALOG_CAPTION)
    desk_b.key("ctrl+a")
    desk_b.type(str(path))
    desk_b.key("Return")
    own_window(desk_b, "^选取图片字段$")
    desk_b.key("Return")  # Yes: picture one
    desk_b.wait_gone("^选取图片字段$")
    click_batch_cell(desk_b, 0)  # the record, in edit state with B's photo
    desk_b.key("Return")


def photos(desk_a, desk_b, dbf, work):
    """A stores one photo, then two in a row, while B's batch window stays
    on the record showing the one before; each time B sets its own photo
    and is asked. 否 keeps A's first, 是 stores B's second."""
    folder = work / "photos-a"
    folder.mkdir()
    name = NEW_NAME
    click_batch_cell(desk_b, 0)  # B on the record: its card shows the photo
    batch_caught_up(desk_b)
    photo_by_a(desk_a, folder, name, (200, 30, 30))
    photo_by_b(desk_b, work / "b-first.png", (30, 200, 30))
    question = asked(desk_b, PHOTO_TITLE)
    answer(desk_b, question, "Escape")
    time.sleep(1.0)
    if stored_photo_colour(dbf) != (200, 30, 30):
        raise pj.JourneyError("否 did not keep A's photo")
    # B is back on the record as stored: its card shows A's photo.
    for colour in ((30, 30, 200), (200, 200, 30)):
        photo_by_a(desk_a, folder, name, colour)
    photo_by_b(desk_b, work / "b-second.png", (30, 200, 200))
    question = asked(desk_b, PHOTO_TITLE)
    answer(desk_b, question, "alt+y")
    wait_file(dbf, [desk_a, desk_b], "B's photo", lambda: stored_photo_colour(dbf) == (30, 200, 200))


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
        for desk in desks:
            desk.dbf = dbf
        two_desks(*desks, dbf)
        check_file(dbf, before, pictures, "after both posts")
        conflict_in_main_grid(*desks, dbf)
        open_batch_window(desks[1])
        conflict_in_batch_grid(*desks, dbf)
        photos(*desks, dbf, work)
        final = expected(before, "初5(5)班")
        check_final(dbf, final, pictures, "after the questions")
        for desk in desks:
            desk.exit()
        check_final(dbf, final, pictures, "after both programs ended")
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
