#!/usr/bin/python3
"""A school office's round trip through 批量建立数据库 while another desk
works on the same table, by real X input on one virtual display:

  text_update_journey.py PROGRAM SOURCE_DIR [SCREENSHOT_DIR]

Twenty students, each with a photo of their own colour (imported by desk
A's photo import by name) and a number of this year's, 1 to 20. Desk A
fills the text columns by 从库导出 and corrects a name, a class beside the
student B deletes, and a class B changes too. Meanwhile desk B, in its
record grid, renames one student, changes another's class, changes the
class A changes, appends a new student and deletes the fifth. A's 文本批量
入库 → 否 writes A's corrections, and its closing message names the
deleted student's line and the line whose record B changed, with what B
changed (nothing of that line is written, nothing asked). The file, read
with an independent dBASE reader with every photo decoded: each student
keeps their own photo, A's corrections are in their records, B's changes
and B's new student stay, the deleted student stays deleted. Then A
exports again and a stray Return in the class column stops the update,
naming the column and the line, with the file's bytes unchanged. Then,
each after a fresh 从库导出: three sexes corrected in place are written; a
new student typed below the names while his sex is put in at line 5 is
asked about, the question showing what it would write onto whom, and
Escape writes nothing; 19 numbers typed over the 地址 column of 20 stop
the update naming the column's length; a Return at the start of the last
name stops it with no question; a column file saved by A, a student
deleted by a plain dBASE writer, the file opened at desk B (which reaches
the shared folder by another path) puts the corrected class on its own
student and names the deleted one's line, and the same file without its
record keys (as an older build saved it) is stopped, naming the first
line that no longer lines up; a refill for a new year (new names, the
classes and numbers as before) leaves the 地址 typed for the tenth line
unwritten and names it with what changed, and the columns saved before
that refill without their record keys are asked about (each new student
would take last year's name) and Escape writes nothing. Any crash, hang
or error on stderr fails it."""
import io
import struct
import sys
import time

import program_journey as pj
import table_files
import two_desks_journey as td
import xclipboard

NAMES = ["张伟伟", "王伟伟", "李伟伟", "刘伟伟", "陈伟伟", "杨伟伟", "黄伟伟", "赵伟伟", "吴伟伟", "周伟伟",
         "徐伟伟", "孙伟伟", "马伟伟", "朱伟伟", "胡伟伟", "郭伟伟", "何伟伟", "高伟伟", "林伟伟", "罗伟伟"]
PHOTO_SIZE = (30, 40)
TEXT_CAPTION = "^批量导入文本$"
# The text import window's tool bar (client points) and its first column.
EXPORT_BUTTON = (339, 13)     # 从库导出
IMPORT_BUTTON = (149, 13)      # 文本批量入库
COLUMN_X = 45                 # column 0 (AAAA); column c at COLUMN_X + c * 90
COLUMN_WIDTH = 90
LINE_Y = 62                   # the middle of a column's first line
LINE_HEIGHT = 13
FIELD = 60                    # the width of each text field in a record
SEX_COLUMN, CLASS_COLUMN, NUMBER_COLUMN, ADDRESS_COLUMN = 1, 2, 4, 5
COLUMNS_QUESTION = "^各栏对不上$"
NOT_THEIRS_QUESTION = "^各行对不上数据表中的记录$"


def klass(i):
    return "初一(%d)班" % (i + 1)


def colour(i):
    return (40 + i * 11 % 200, 60 + i * 37 % 180, 30 + i * 73 % 210)


def sex(i):
    return "女" if i % 3 == 1 else "男"


def write_students(dbf):
    """A copy of the stock table holding the twenty students: AAAA their
    name, BBBB their sex, CCCC their class, EEEE their number this year,
    no pictures yet."""
    table_files.write_records(dbf, [[(1, name), (1 + FIELD, sex(i)), (1 + 2 * FIELD, klass(i)),
                                     (1 + NUMBER_COLUMN * FIELD, str(i + 1))]
                                    for i, name in enumerate(NAMES)])


def owner_of(photo):
    """The student whose colour the decoded photo has (the program stores
    it as JPEG: the nearest colour, within a small distance)."""
    from PIL import Image
    pixel = Image.open(io.BytesIO(photo)).convert("RGB").getpixel((PHOTO_SIZE[0] // 2, PHOTO_SIZE[1] // 2))
    distance, name = min((sum(abs(a - b) for a, b in zip(pixel, colour(i))), n) for i, n in enumerate(NAMES))
    return name if distance < 24 else "?"


def stored(dbf):
    """Every live record: name, class and whose photo (by its colour)."""
    import dbfread
    table_files.whole_memo_values()
    out = []
    for record in dbfread.DBF(str(dbf), encoding="gbk", char_decode_errors="strict"):
        owner = owner_of(record["PIC"]) if record["PIC"] else None
        out.append(((record["AAAA"] or "").strip(), (record["CCCC"] or "").strip(), owner))
    return out


def import_photos(desk, dbf, folder):
    """A's 数据库编辑 设置图片数据 by name into picture one, from a folder
    holding each student's photo under their name."""
    from PIL import Image
    folder.mkdir()
    for i, name in enumerate(NAMES):
        Image.new("RGB", PHOTO_SIZE, colour(i)).save(folder / (name + ".png"))
    done = td.import_photos_by_name(desk, folder / (NAMES[0] + ".png"))
    td.activate(desk, done)
    desk.key("Return")
    desk.wait_gone(pj.MESSAGE_CAPTION)
    desk.close_window("数据库编辑")
    expected = [(n, klass(i), n) for i, n in enumerate(NAMES)]
    if stored(dbf) != expected:
        raise pj.JourneyError("the photos did not go to their students: %r" % stored(dbf))


def edit_line(desk, window, column, line, text):
    """Replaces line `line` (0-based) of a text column by typing."""
    td.activate(desk, window)
    desk.click(window, COLUMN_X + column * COLUMN_WIDTH, LINE_Y + line * LINE_HEIGHT)
    desk.key("Home", "shift+End")
    desk.type(text)


def grid_change(desk, row, tabs, text):
    """B types `text` into the cell `tabs` columns right of the name of
    grid row `row`, and posts it by Return."""
    desk.click_row(row)
    desk.key("Home", *["Tab"] * tabs)
    desk.type(text)
    desk.key("Return")
    desk.caught_up()


def b_works(desk, dbf):
    """B renames 黄伟伟, changes 赵伟伟's class and 吴伟伟's (A changes it
    too), appends 新同学 and deletes 陈伟伟, the fifth."""
    grid_change(desk, 7, 0, "黄新名")
    grid_change(desk, 8, td.CLASS_TABS, "初二(8)班")
    grid_change(desk, 9, td.CLASS_TABS, "初二(9)班")
    desk.click_row(1)
    desk.key("ctrl+End", "Down", "Home")  # past the last record: a new one, at its name
    desk.type("新同学")
    desk.key("Return")
    desk.caught_up()
    desk.click_row(5)
    desk.key("ctrl+Delete")
    desk.own_window("^确认$")
    desk.key("Return")  # OK
    desk.wait_gone("^确认$")
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while True:
        try:
            now = stored(dbf)
            if len(now) == len(NAMES) and now[4][0] == "杨伟伟":
                return
        except (UnicodeDecodeError, ValueError, OSError):
            now = None  # read while a post was writing
        if time.time() > end:
            raise pj.JourneyError("B's changes did not reach the file: %r" % now)
        time.sleep(0.2)


def copied_text(desk, window):
    td.activate(desk, window)
    desk.key("ctrl+c")
    return xclipboard.clipboard_text(desk.display.name)


def import_update(desk, window):
    """文本批量入库: OK, then 否 (update, not 清空 first)."""
    td.activate(desk, window)
    desk.click(window, *IMPORT_BUTTON)
    for caption, key in (("^注意$", "Return"), ("^决定前想清楚是否需要清空旧数据$", "alt+n")):
        question = desk.own_window(caption)
        td.activate(desk, question)
        desk.key(key)
        desk.wait_gone(caption)


def message_text(desk, part):
    """The text of the message box now shown, once it holds `part`."""
    done = desk.own_window(pj.MESSAGE_CAPTION)
    told = ""
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while part not in told:
        if time.time() > end:
            raise pj.JourneyError("the message never said %r: %r" % (part, told))
        told = copied_text(desk, done)
    return done, told


def stray_return(desk_a, dbf):
    """After a fresh 从库导出, a stray Return at the start of line 11 of the
    class column: 文本批量入库 → 否 stops naming the column and the line,
    and the file keeps its bytes."""
    window = desk_a.own_window(TEXT_CAPTION)
    td.activate(desk_a, window)
    desk_a.click(window, *EXPORT_BUTTON)
    before = dbf.read_bytes()
    desk_a.click(window, COLUMN_X + 2 * COLUMN_WIDTH, LINE_Y + 10 * LINE_HEIGHT)
    desk_a.key("Home", "Return")
    import_update(desk_a, window)
    done, _ = message_text(desk_a, "“%s”栏第11行有一格被插入或删除" % td.CLASS_TITLE)
    pj.shot_window(desk_a, done, "text-update-stray-return.png")
    desk_a.key("Return")
    desk_a.wait_gone(pj.MESSAGE_CAPTION)
    if dbf.read_bytes() != before:
        raise pj.JourneyError("the update wrote after a stray Return in one column")


def round_trip(desk_a, desk_b, dbf, work):
    import_photos(desk_a, dbf, work / "photos")
    window = desk_a.choose_entry("alt+d", 0, "批量导入文本")
    td.activate(desk_a, window)
    desk_a.click(window, *EXPORT_BUTTON)
    # A's corrections: 王伟伟's name, 杨伟伟's class (right after the
    # student B deletes) and 吴伟伟's class, which B changes too.
    edit_line(desk_a, window, 0, 1, "王卫卫")
    edit_line(desk_a, window, 2, 5, "初三(6)班")
    edit_line(desk_a, window, 2, 8, "初三(9)班")
    desk_a.screenshot("text-update-columns.png")
    b_works(desk_b, dbf)
    import_update(desk_a, window)
    done, told = message_text(desk_a, "入库完毕")
    pj.shot_window(desk_a, done, "text-update-done.png")
    for part in ("更新了 2 条记录，新加了 0 条，16 条没有改动；1 行没有写入", "0 处保留了另一个程序改过的值",
                 "没有写入的行：第5行（陈伟伟）。",
                 "第9行（吴伟伟）：另一处把%s从初一(9)班改成了初二(9)班" % td.CLASS_TITLE):
        if part not in told:
            raise pj.JourneyError("the closing message lacks %r: %r" % (part, told))
    desk_a.key("Return")
    desk_a.wait_gone(pj.MESSAGE_CAPTION)


def expected_file():
    rows = [(n, klass(i), n) for i, n in enumerate(NAMES)]
    rows[1] = ("王卫卫", klass(1), "王伟伟")        # A's name
    rows[5] = ("杨伟伟", "初三(6)班", "杨伟伟")     # A's class, beside the deleted student
    rows[6] = ("黄新名", klass(6), "黄伟伟")        # B's name
    rows[7] = ("赵伟伟", "初二(8)班", "赵伟伟")     # B's class
    rows[8] = ("吴伟伟", "初二(9)班", "吴伟伟")     # both changed it: B's stays, A's line named
    del rows[4]                                     # B deleted 陈伟伟
    rows.append(("新同学", "", None))               # B's new student
    return rows


def sexes(dbf):
    return column(dbf, SEX_COLUMN)


def column(dbf, c):
    import dbfread
    return [(record[chr(ord("A") + c) * 4] or "").strip() for record in dbfread.DBF(str(dbf), encoding="gbk")]


def live_records(dbf):
    """(offset of each live record's first byte, its name) in file order."""
    data = dbf.read_bytes()
    header, length = struct.unpack_from("<HH", data, 8)
    count = struct.unpack_from("<I", data, 4)[0]
    out = []
    for i in range(count):
        at = header + i * length
        if data[at:at + 1] != b"*":
            out.append((at, data[at + 1:at + 1 + FIELD].decode("gbk").strip()))
    return out


def patch(dbf, changes):
    """Another program writes bytes into the table in place, taking no lock:
    (offset, bytes) pairs."""
    with open(dbf, "r+b") as f:
        for at, data in changes:
            f.seek(at)
            f.write(data)


def export(desk, window):
    td.activate(desk, window)
    desk.click(window, *EXPORT_BUTTON)
    time.sleep(0.5)


def memo_file(desk, window, downs, caption, path):
    """The text import window's 文件 menu: the entry `downs` below 打开,
    its file dialog given `path`."""
    td.activate(desk, window)
    desk.popup_opens(lambda: desk.key("alt+f"), "文件")
    desk.key(*["Down"] * downs, "Return")
    td.open_file(desk, path, caption)


def told_and_closed(desk, part, shot):
    done, told = message_text(desk, part)
    pj.shot_window(desk, done, shot)
    desk.key("Return")
    desk.wait_gone(pj.MESSAGE_CAPTION)
    return told


def stopped(desk, window, dbf, part, shot):
    """文本批量入库 → 否 stops saying `part`, the file's bytes unchanged."""
    before = dbf.read_bytes()
    import_update(desk, window)
    told_and_closed(desk, part, shot)
    if dbf.read_bytes() != before:
        raise pj.JourneyError("the update wrote though it said %r" % part)


def check_rows(dbf, expected, when):
    if stored(dbf) != expected:
        raise pj.JourneyError("after %s the file holds %r, not %r" % (when, stored(dbf), expected))


def sexes_corrected(desk_a, dbf):
    """三 性别 corrected in place after 从库导出 (女, 男, 女 over 男, 女, 男):
    written, nothing else changed."""
    window = desk_a.own_window(TEXT_CAPTION)
    export(desk_a, window)
    rows = stored(dbf)
    for line, text in enumerate(("女", "男", "女")):
        edit_line(desk_a, window, SEX_COLUMN, line, text)
    import_update(desk_a, window)
    told_and_closed(desk_a, "入库完毕：更新了 3 条记录", "text-update-sexes.png")
    if sexes(dbf)[:4] != ["女", "男", "女", sex(3)]:
        raise pj.JourneyError("the corrected sexes are not stored: %r" % sexes(dbf))
    check_rows(dbf, rows, "the sexes corrected")


def sex_inserted(desk_a, dbf):
    """A new student typed below the last name while his 性别 is put in at
    line 5 (the sexes below it run one line off): asked, the question
    showing what it would write onto whom; Escape writes nothing."""
    window = desk_a.own_window(TEXT_CAPTION)
    export(desk_a, window)
    rows, before_sexes = stored(dbf), sexes(dbf)
    td.activate(desk_a, window)
    desk_a.click(window, COLUMN_X, LINE_Y + (len(rows) - 1) * LINE_HEIGHT)
    desk_a.key("End", "Return")
    desk_a.type("新同学二")
    desk_a.click(window, COLUMN_X + SEX_COLUMN * COLUMN_WIDTH, LINE_Y + 4 * LINE_HEIGHT)
    desk_a.key("Home")
    desk_a.type("女")
    desk_a.key("Return")
    before = dbf.read_bytes()
    import_update(desk_a, window)
    question = desk_a.own_window(COLUMNS_QUESTION)
    told = ""
    end = time.time() + pj.TIMEOUT
    while "要这样写入吗" not in told:
        if time.time() > end:
            raise pj.JourneyError("the question never showed: %r" % told)
        told = copied_text(desk_a, question)
    pj.shot_window(desk_a, question, "text-update-sex-inserted.png")
    # The first line whose sex the shifted column would change, as shown.
    after = before_sexes[:4] + ["女"] + before_sexes[4:]
    first = next(i for i in range(len(rows)) if after[i] != before_sexes[i])
    shown = "第%d行 %s：" % (first + 1, rows[first][0])
    line = [text for text in told.splitlines() if text.startswith(shown)]
    shown += "… %s → %s" % (before_sexes[first] or "空", after[first])
    if "第5行起" not in told or not line or not line[0].endswith(shown.split("…")[1]) or "会改动" not in told:
        raise pj.JourneyError("the question does not show what it would write (%r): %r" % (shown, told))
    desk_a.key("Escape")
    desk_a.wait_gone(COLUMNS_QUESTION)
    if dbf.read_bytes() != before:
        raise pj.JourneyError("Escape at the question wrote the shifted sexes")
    check_rows(dbf, rows, "the sex put in at line 5")


def column_pasted_short(desk_a, dbf):
    """19 numbers typed over the empty 地址 column of 20 (one student's
    blank left out): stopped, naming the column and its length."""
    window = desk_a.own_window(TEXT_CAPTION)
    export(desk_a, window)
    td.activate(desk_a, window)
    desk_a.click(window, COLUMN_X + ADDRESS_COLUMN * COLUMN_WIDTH, LINE_Y)
    desk_a.key("ctrl+a")
    numbers = [str(n) for n in range(1, 21) if n != 7]
    for n in numbers:
        desk_a.type(n)
        if n != numbers[-1]:
            desk_a.key("Return")
    stopped(desk_a, window, dbf, "栏现有 19 行（从库导出时每栏 20 行）", "text-update-short-column.png")


def return_at_last_name(desk_a, dbf):
    """A Return at the start of the last name: the column is a line longer,
    so no trade explains it; stopped, no question asked."""
    window = desk_a.own_window(TEXT_CAPTION)
    export(desk_a, window)
    td.activate(desk_a, window)
    desk_a.click(window, COLUMN_X, LINE_Y + 19 * LINE_HEIGHT)
    desk_a.key("Home", "Return")
    stopped(desk_a, window, dbf, "栏第20行有一格被插入或删除", "text-update-last-return.png")


def file_at_other_desk(desk_a, desk_b, dbf, work):
    """A column file saved by A after 从库导出 and a class corrected; a plain
    dBASE writer deletes the fifth student; desk B, which reaches the shared
    folder by another path, opens the file and updates: the class goes to
    its own student, the deleted student's line is named."""
    window = desk_a.own_window(TEXT_CAPTION)
    export(desk_a, window)
    edit_line(desk_a, window, CLASS_COLUMN, 9, "初三(10)班")
    path = work / "a.mem"
    memo_file(desk_a, window, 2, "^另存为$", path)
    rows = stored(dbf)
    at, name = live_records(dbf)[4]
    patch(dbf, [(at, b"*")])
    link = work / "b-share"
    link.symlink_to(dbf.parent, target_is_directory=True)
    desk_b.choose_table(link / dbf.name)
    window_b = desk_b.choose_entry("alt+d", 0, "批量导入文本")
    memo_file(desk_b, window_b, 0, pj.OPEN_DIALOG_CAPTION, path)
    import_update(desk_b, window_b)
    told = told_and_closed(desk_b, "入库完毕", "text-update-other-desk.png")
    for part in ("更新了 1 条记录", "1 行没有写入", "没有写入的行：第5行（%s）" % name):
        if part not in told:
            raise pj.JourneyError("the closing message lacks %r: %r" % (part, told))
    rows[9] = (rows[9][0], "初三(10)班", rows[9][2])
    del rows[4]
    check_rows(dbf, rows, "the file opened at the other desk")
    # The same file as a build that kept no record keys saved it: by place,
    # the lines from the fifth on belong to the records after them.
    keyless(path, work / "keyless.mem")
    memo_file(desk_b, window_b, 0, pj.OPEN_DIALOG_CAPTION, work / "keyless.mem")
    stopped(desk_b, window_b, dbf, "从第5行起，各行对不上数据表中的记录", "text-update-keyless.png")
    check_rows(dbf, rows, "the keyless file opened after the deletion")


def refilled(desk_a, dbf, work):
    """After 从库导出 and an 地址 typed for the tenth student (the only one of
    his class), another program refills the table for a new year: new
    names, the classes and the numbers 1 to 20 as before. The line is not
    written and is named with what changed; no student holds another's
    text."""
    window = desk_a.own_window(TEXT_CAPTION)
    export(desk_a, window)
    edit_line(desk_a, window, ADDRESS_COLUMN, 9, "5栋10")
    memo_file(desk_a, window, 2, "^另存为$", work / "before-refill.mem")
    rows = stored(dbf)
    records = live_records(dbf)
    names = ["新生%d" % (n + 1) for n in range(len(records))]
    patch(dbf, [(at + 1, name.encode("gbk").ljust(FIELD)) for (at, _), name in zip(records, names)])
    import_update(desk_a, window)
    told = told_and_closed(desk_a, "入库完毕", "text-update-refilled.png")
    if "另有 1 行没有写入" not in told or "第10行（%s）：另一处把" % records[9][1] not in told \
            or "改成了新生10" not in told:
        raise pj.JourneyError("the refilled record's line is not named with what changed: %r" % told)
    check_rows(dbf, [(n, k, p) for n, (_, k, p) in zip(names, rows)], "the refill")
    if any(column(dbf, ADDRESS_COLUMN)):
        raise pj.JourneyError("an 地址 was written onto a new student: %r" % column(dbf, ADDRESS_COLUMN))


def keyless(path, to):
    """The column file as a build that kept no record keys saved it."""
    to.write_bytes(b"".join(line for line in path.read_bytes().splitlines(keepends=True)
                            if not line.startswith((b"From", b"LineCount"))))


def keyless_after_refill(desk_a, dbf, work):
    """The columns saved before the refill, without their record keys,
    opened after it: by place every new student would take last year's
    name. Asked, each line shown with the record it would go onto; Escape
    writes nothing."""
    path = work / "refill-keyless.mem"
    keyless(work / "before-refill.mem", path)
    window = desk_a.own_window(TEXT_CAPTION)
    memo_file(desk_a, window, 0, pj.OPEN_DIALOG_CAPTION, path)
    rows, before = stored(dbf), dbf.read_bytes()
    import_update(desk_a, window)
    question = desk_a.own_window(NOT_THEIRS_QUESTION)
    pj.shot_window(desk_a, question, "text-update-keyless-refill.png")
    desk_a.key("Escape")
    desk_a.wait_gone(NOT_THEIRS_QUESTION)
    if dbf.read_bytes() != before:
        raise pj.JourneyError("Escape at the question wrote last year's lines onto the new students")
    check_rows(dbf, rows, "the keyless file opened after the refill")


def main():
    def walk(desk_a, desk_b, dbf, work):
        round_trip(desk_a, desk_b, dbf, work)
        if stored(dbf) != expected_file():
            raise pj.JourneyError("the file holds %r" % stored(dbf))
        stray_return(desk_a, dbf)
        sexes_corrected(desk_a, dbf)
        sex_inserted(desk_a, dbf)
        column_pasted_short(desk_a, dbf)
        return_at_last_name(desk_a, dbf)
        file_at_other_desk(desk_a, desk_b, dbf, work)
        refilled(desk_a, dbf, work)
        keyless_after_refill(desk_a, dbf, work)

    return td.run("cw-text-update-", write_students, walk)


if __name__ == "__main__":
    sys.exit(main())
