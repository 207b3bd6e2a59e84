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

Then each desk changes what the other changed while it stayed on the row.
B stays on the row in its main grid; A gives the record another class;
B types its own into the 部门 cell and presses Return: B is asked, the
question (its text copied by Ctrl+C) names the column 部门 as the grid
does and both values, and 是 stores B's class. The same in B's card batch
window (卡片批量生成), where Escape keeps A's class. Then A stores a photo
into the record by the photo import of its database editing window, once
and then twice in a row, while B's card batch window stays on the record;
each time B sets its own photo by the window's single picture import and
saves: B is asked about 图片一, and the file holds the photo chosen (否
keeps A's, then 是 stores B's). Once more with B on the record by a click
in its main grid, whose untouched edit the import's open dialog drops: A
stores a photo, B sets its own in the card batch window and stores it by
后一条 (保存 follows the navigator's edit button, off while the record is
in edit state): B is asked, and 是 stores B's. Both programs end by 文件
退出 and the file still holds what was chosen. Any crash, hang or error on stderr fails it."""
import io
import shutil
import sys
import tempfile
import time
import traceback
from pathlib import Path

import program_journey as pj
import xclipboard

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

    batch = None  # its card batch window, once open

    def start(self, program, data_dir):
        super().start(program, data_dir)
        self.main = self.own_window(pj.MAIN_TITLE)
        self.front()

    def own_window(self, caption, timeout=pj.TIMEOUT):
        """A window of this desk's program with that caption."""
        return self.wait_window(caption, timeout, pid=self.program.pid)

    def front(self):
        activate(self, self.main)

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
        self.front()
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
            end = time.time() + pj.scaled(pj.TIMEOUT)
            while menu in self.all_windows():
                if time.time() > end:
                    raise pj.JourneyError("the 数据库 menu did not close")
                time.sleep(0.1)
            return


def wait_value(dbf, desks, field, value):
    """Waits until the file's record ROW holds `value` in `field`; a
    message of either desk meanwhile fails the journey."""
    end = time.time() + pj.scaled(pj.TIMEOUT)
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


def check_final(dbf, before, pictures, when):
    """A's name, A's class (B's last question was answered by Escape) and
    B's last photo in the record; every other value as it was."""
    found = [{k: v.strip() for k, v in record.items()} for record in records(dbf)]
    if found != expected(before, "初5(5)班"):
        raise pj.JourneyError("%s the file holds %r" % (when, found[ROW - 1]))
    if stored_photo_colour(dbf) != B_PHOTOS[-1]:
        raise pj.JourneyError("%s the record does not hold B's photo" % when)
    now = blobs(dbf)
    if [p for i, p in enumerate(now) if i != ROW - 1] != [p for i, p in enumerate(pictures) if i != ROW - 1] or \
            {k: v for k, v in now[ROW - 1].items() if k != "PIC"} != \
            {k: v for k, v in pictures[ROW - 1].items() if k != "PIC"}:
        raise pj.JourneyError("%s another picture changed" % when)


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
PHOTO_TITLE = "图片一"  # picture one, as the card batch window names it
BATCH_CAPTION = "卡片批量处理生成器"
# The card batch window's record grid (client points): the middle of the
# name column, a column's width and the first record row's middle.
BATCH_GRID_X = 46
BATCH_COLUMN_WIDTH = 69
BATCH_GRID_ROW_Y = 61
# Its tool bar's 后一条, 保存 and 导入图片 buttons.
BATCH_NEXT_BUTTON = (112, 10)
BATCH_SAVE_BUTTON = (264, 10)
BATCH_IMPORT_BUTTON = (445, 10)
PHOTO_SIZE = (30, 40)
A_PHOTOS = [(200, 30, 30), (30, 30, 200), (200, 200, 30), (200, 30, 200)]
B_PHOTOS = [(30, 200, 30), (30, 200, 200), (120, 200, 30)]


def open_file(desk, path, caption=pj.OPEN_DIALOG_CAPTION):
    """Types `path` into the open (or save) dialog's name box and opens it.
    A slow program may give the dialog the keys only after the first of
    them, so the box is read back (Ctrl+A, Ctrl+C) and typed again until it
    holds the whole path."""
    dialog = desk.own_window(caption)
    for _ in range(3):
        activate(desk, dialog)
        desk.key("ctrl+a")
        desk.type(str(path))
        desk.key("ctrl+a")
        desk.key("ctrl+c")
        if xclipboard.clipboard_text(desk.display.name) == str(path):
            break
    else:
        raise pj.JourneyError("the open dialog's name box never held %s" % path)
    desk.key("Return")
    desk.wait_gone(caption)


def activate(desk, window):
    desk.xdo("windowactivate", "--sync", window, check=False)
    time.sleep(0.2)


def asked(desk, shot, field_title, *values):
    """Waits for desk's question about a field both desks changed and
    checks that its text, copied by Ctrl+C, names the field by
    `field_title` (not by the file's field name) and holds `values`."""
    window = desk.own_window(QUESTION_CAPTION)
    activate(desk, window)
    pj.shot_window(desk, window, shot)
    text = ""
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while "另一个程序" not in text:
        if time.time() > end:
            raise pj.JourneyError("the question's text never reached the clipboard: %r" % text)
        activate(desk, window)
        desk.key("ctrl+c")
        text = xclipboard.clipboard_text(desk.display.name)
    if "的字段" + field_title + "已被另一个程序" not in text or any(v not in text for v in values):
        raise pj.JourneyError("the question does not name %s with %r: %r" % (field_title, values, text))
    for name in (CLASS_FIELD, "PIC"):
        if name in text:
            raise pj.JourneyError("the question names the file's field %s: %r" % (name, text))
    return window


def answer(desk, window, key):
    """Answers the question by `key` and returns once the program has
    handled what followed: a further message fails the journey."""
    activate(desk, window)
    desk.key(key)
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while window in desk.all_windows():
        if time.time() > end:
            raise pj.JourneyError("the question did not close by %s" % key)
        time.sleep(0.1)
    back = desk.batch if desk.batch else desk.main
    desk.caught_up()
    activate(desk, back)


def record_value(dbf, field):
    try:
        return records(dbf)[ROW - 1][field].strip()
    except (UnicodeDecodeError, ValueError):
        return None  # read while a post was writing


def class_by_a(desk_a, dbf, klass):
    """A, moved off the record and back (so it shows what is stored),
    gives it class `klass` in its main grid."""
    desk_a.click_row(ROW + 1)
    desk_a.click_row(ROW)
    desk_a.key("Home")  # the name's column, wherever the click fell
    desk_a.key(*["Tab"] * CLASS_TABS)
    desk_a.type(klass)
    desk_a.key("Return")
    wait_value(dbf, [desk_a], CLASS_FIELD, klass)
    desk_a.caught_up()


def check_class(dbf, klass, when):
    if record_value(dbf, CLASS_FIELD) != klass:
        raise pj.JourneyError("%s the file holds the class %r, not %s" % (when, record_value(dbf, CLASS_FIELD), klass))


def conflict_in_main_grid(desk_a, desk_b, dbf):
    """B stays on the row, in the 部门 cell where it typed before; A changes
    that class; B types another into the cell: asked, 是 keeps B's."""
    class_by_a(desk_a, dbf, "初6(6)班")
    desk_b.front()
    desk_b.type("初7(7)班")
    desk_b.key("Return")
    question = asked(desk_b, "two-desks-main-question.png", CLASS_TITLE, "初6(6)班", "初7(7)班")
    answer(desk_b, question, "alt+y")
    wait_value(dbf, [desk_a, desk_b], CLASS_FIELD, "初7(7)班")


def open_batch_window(desk):
    desk.menu_entry("alt+f", ("p", "Return"), BATCH_CAPTION)
    desk.batch = desk.own_window(BATCH_CAPTION)
    activate(desk, desk.batch)


def click_batch_cell(desk, column):
    """A click on the record's cell of `column` (0 the name) in the card batch window's grid."""
    activate(desk, desk.batch)
    desk.click(desk.batch, BATCH_GRID_X + column * BATCH_COLUMN_WIDTH, BATCH_GRID_ROW_Y + (ROW - 1) * GRID_ROW_STEP)


def conflict_in_batch_grid(desk_a, desk_b, dbf):
    """The same in B's card batch window: Escape keeps A's class."""
    click_batch_cell(desk_b, CLASS_TABS)  # B on the 部门 cell, since before A's change
    desk_b.caught_up()
    class_by_a(desk_a, dbf, "初5(5)班")
    activate(desk_b, desk_b.batch)
    desk_b.type("初8(8)班")
    desk_b.key("Return")
    question = asked(desk_b, "two-desks-batch-question.png", CLASS_TITLE, "初5(5)班", "初8(8)班")
    answer(desk_b, question, "Escape")
    check_class(dbf, "初5(5)班", "after Escape,")


def write_photo(path, colour):
    from PIL import Image
    Image.new("RGB", PHOTO_SIZE, colour).save(path)


def stored_photo_colour(dbf):
    """The middle colour of the record's picture one, None while unreadable."""
    import dbfread
    from PIL import Image
    try:
        record = list(dbfread.DBF(str(dbf), encoding="gbk"))[ROW - 1]
        photo = Image.open(io.BytesIO(record["PIC"] or b"")).convert("RGB")
    except Exception:
        return None  # none yet, or read while a post was writing
    return photo.getpixel((PHOTO_SIZE[0] // 2, PHOTO_SIZE[1] // 2))


def wait_photo(dbf, desks, colour, who):
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while stored_photo_colour(dbf) != colour:
        for desk in desks:
            desk.alive()
        if time.time() > end:
            raise pj.JourneyError("the record never held %s photo: %r" % (who, stored_photo_colour(dbf)))
        time.sleep(0.2)


def import_photos_by_name(desk, photo):
    """数据库编辑 设置图片数据 by name into picture one, the folder chosen by
    one of its photos; returns the message that ends the import (图片导入结束)."""
    window = desk.choose_entry("alt+d", 1, "数据库编辑")
    activate(desk, window)
    desk.click(window, *pj.PICTURE_IMPORT_BUTTON)
    for caption in ["^选择$", "^决定之前先看看图片名是否就是姓名$"]:
        desk.own_window(caption)
        desk.key("Return")  # Yes: a batch, by name
        desk.wait_gone(caption)
    chooser = desk.own_window("^选字段$")
    activate(desk, chooser)
    desk.click(chooser, *pj.FIELD_CHOOSER_OK)
    desk.wait_gone("^选字段$")
    open_file(desk, photo)
    desk.own_window("^选取图片字段$")
    desk.key("Return")  # Yes: picture one
    desk.wait_gone("^选取图片字段$")
    return desk.own_window(pj.MESSAGE_CAPTION)


def photo_by_a(desk_a, dbf, folder, colour):
    """A's photo import by name (数据库编辑 设置图片数据) into picture one: the
    folder holds one photo, named after the record."""
    write_photo(folder / (NEW_NAME + ".png"), colour)
    done = import_photos_by_name(desk_a, folder / (NEW_NAME + ".png"))
    activate(desk_a, done)
    desk_a.key("ctrl+c")
    told = xclipboard.clipboard_text(desk_a.display.name)
    desk_a.key("Return")
    desk_a.wait_gone(pj.MESSAGE_CAPTION)
    desk_a.close_window("数据库编辑")
    wait_photo(dbf, [desk_a], colour, "A's (the import said %r)" % told)


def photo_by_b(desk_b, path, colour, store=BATCH_SAVE_BUTTON):
    """B's single picture import in its card batch window into picture
    one of the record it is on, then `store` (保存, or 后一条 which posts
    the record on its way)."""
    write_photo(path, colour)
    activate(desk_b, desk_b.batch)
    desk_b.click(desk_b.batch, *BATCH_IMPORT_BUTTON)
    desk_b.own_window("^选择$")
    desk_b.key("n")  # No: one picture into the current record
    desk_b.wait_gone("^选择$")
    open_file(desk_b, path)
    desk_b.own_window("^选取图片字段$")
    desk_b.key("Return")  # Yes: picture one
    desk_b.wait_gone("^选取图片字段$")
    activate(desk_b, desk_b.batch)
    desk_b.click(desk_b.batch, *store)


def photos(desk_a, desk_b, dbf, work):
    """A stores one photo, then two in a row, while B's batch window stays
    on the record; each time B sets its own photo and is asked: 否 keeps
    A's first, 是 stores B's second."""
    folder = work / "photos-a"
    folder.mkdir()
    click_batch_cell(desk_b, 0)  # B on the record: its card shows the photo
    desk_b.caught_up()
    photo_by_a(desk_a, dbf, folder, A_PHOTOS[0])
    photo_by_b(desk_b, work / "b-first.png", B_PHOTOS[0])
    answer(desk_b, asked(desk_b, "two-desks-photo-question.png", PHOTO_TITLE), "alt+n")
    if stored_photo_colour(dbf) != A_PHOTOS[0]:
        raise pj.JourneyError("否 did not keep A's photo: %r" % (stored_photo_colour(dbf),))
    for colour in A_PHOTOS[1:]:
        photo_by_a(desk_a, dbf, folder, colour)
    photo_by_b(desk_b, work / "b-second.png", B_PHOTOS[1])
    answer(desk_b, asked(desk_b, "two-desks-photos-question.png", PHOTO_TITLE), "alt+y")
    wait_photo(dbf, [desk_a, desk_b], B_PHOTOS[1], "B's")
    # B on the record by its main grid: a window of the import takes the
    # focus from the grid, which drops the edit its click began.
    desk_b.click_row(ROW)
    desk_b.caught_up()
    photo_by_a(desk_a, dbf, folder, A_PHOTOS[3])
    photo_by_b(desk_b, work / "b-third.png", B_PHOTOS[2], BATCH_NEXT_BUTTON)
    answer(desk_b, asked(desk_b, "two-desks-grid-photo-question.png", PHOTO_TITLE), "alt+y")
    wait_photo(dbf, [desk_a, desk_b], B_PHOTOS[2], "B's")


def place_apart(desk_a, desk_b):
    """A at the top left, B at the bottom right below A's grid: both grids
    and their records in sight."""
    desk_a.xdo("windowmove", "--sync", desk_a.main, "0", "0", check=False)
    screen_w, screen_h = map(int, desk_a.xdo("getdisplaygeometry").split())
    x, y, w, h = desk_b.geometry(desk_b.main)
    desk_b.xdo("windowmove", "--sync", desk_b.main, str(max(screen_w - w, 0)), str(max(screen_h - h, 0)),
               check=False)


def run(prefix, prepare, walk, ended=lambda dbf: None):
    """A journey of two desks on one shared copy of the stock table, from the
    command line: `prepare(dbf)` readies the table before both programs start
    and choose it, `walk(desk_a, desk_b, dbf, work)` is the journey, and
    `ended(dbf)` checks the file once both programs have ended by 文件 退出."""
    program, source = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    shots = Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
    work = Path(tempfile.mkdtemp(prefix=prefix))
    display = None
    desks = []
    try:
        data_a, display, env = pj.private_program(work, source)
        data_b = work / "desk-b" / "data"  # the program finds its folder by this name
        shutil.copytree(data_a, data_b)
        shared = work / "shared"
        shutil.copytree(data_a / "Mode" / "DATA", shared)
        dbf = shared / "data.DBF"
        prepare(dbf)
        for data in (data_a, data_b):
            desk = Desk(display, env, shots)
            desks.append(desk)
            desk.start(program, data)
            desk.choose_table(dbf)
        place_apart(*desks)
        walk(*desks, dbf, work)
        for desk in desks:
            desk.exit()
        ended(dbf)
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


def main():
    before, pictures = [], []

    def prepare(dbf):
        before.extend({k: v.strip() for k, v in record.items()} for record in records(dbf))
        pictures.extend(blobs(dbf))

    def walk(desk_a, desk_b, dbf, work):
        two_desks(desk_a, desk_b, dbf)
        check_file(dbf, before, pictures, "after both posts")
        conflict_in_main_grid(desk_a, desk_b, dbf)
        open_batch_window(desk_b)
        conflict_in_batch_grid(desk_a, desk_b, dbf)
        photos(desk_a, desk_b, dbf, work)
        check_final(dbf, before, pictures, "after the questions")

    return run("cw-two-desks-", prepare, walk,
               lambda dbf: check_final(dbf, before, pictures, "after both programs ended"))


if __name__ == "__main__":
    sys.exit(main())
