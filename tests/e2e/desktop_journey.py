"""The program on a desktop as a new user meets it, part of the end-to-end
journey (program_journey.py runs it): installed with its data folder beside
the program file and started from a shell in another folder with a template
named relatively; the wizard closed by Escape; F1 on a desktop without a
browser shows the help in a window of the program; a print with no printer
asks for the PDF file's name and folder in Qt's file dialog, in Chinese, and
writes the file there; the launcher and the icon the program installed for
itself and its template files.
"""
import os
import shutil
import sys
import time
import xml.etree.ElementTree as ElementTree

# The journey's own module (program_journey.py, usually running as the
# script), found when the journey calls in: it imports this module first.
pj = None

WIZARD_CAPTION = "^新建模板:"
HELP_NOTE = "最新的帮助请到Cardwright的主页下载。"
HELP_CAPTION = "^Cardwright 帮助$"
# The print's note that no print system answers, before the file is asked for.
NO_PRINT_SYSTEM_CAPTION = "^打印$"
PRINT_FILE_CAPTION = "^打印到文件$"
# What Qt says on stderr when the desktop has no program to open a page.
NO_LAUNCHER = "Unable to detect a launcher"


def install(program, source, work):
    """The program file with its data folder beside it, as an installation
    has them; the program finds that folder wherever it is started from."""
    app = work / "app"
    app.mkdir()
    installed = app / "cardwright"
    try:
        os.link(program, installed)
    except OSError:
        shutil.copy2(program, installed)
    shutil.copytree(source / "data", app / "data")
    return installed, app / "data"


def desktop_env(env, work):
    """No printer (the printing system is out of reach), no program for
    web pages (an empty PATH), and no file named by the test hook."""
    nothing = work / "no-programs"
    nothing.mkdir()
    desktop = dict(env, PATH=str(nothing), CUPS_SERVER=str(work / "no-cups.sock"))
    desktop.pop("CW_PRINTER_PDF", None)
    return desktop


def start_from_shell(journey, program, shell, template):
    """`cardwright cards/员工卡.pmt` in the shell's folder; 是否新建 answered
    Yes, and the wizard that opens closed by Escape."""
    journey.program = pj.subprocess.Popen([str(program), template], cwd=shell, env=journey.env,
                                          stdout=pj.subprocess.PIPE, stderr=pj.subprocess.PIPE, text=True)
    journey.wait_window("是否新建")
    journey.key("y")
    journey.wait_gone("是否新建")
    wizard = journey.wait_window(WIZARD_CAPTION)
    journey.xdo("windowactivate", "--sync", wizard, check=False)
    journey.key("Escape")
    journey.wait_gone(WIZARD_CAPTION)
    journey.main = journey.wait_window(pj.MAIN_TITLE)
    journey.xdo("windowactivate", "--sync", journey.main, check=False)


def help_window(journey):
    """F1 with no browser: the note, then the help pages in the program's
    own window, closed by its frame."""
    journey.key("F1")
    note = journey.wait_window(pj.MESSAGE_CAPTION)
    journey.xdo("windowactivate", "--sync", note, check=False)
    journey.key("Return")
    journey.wait_gone(pj.MESSAGE_CAPTION)
    window = journey.wait_window(HELP_CAPTION)
    pj.shot_window(journey, window, "help-window.png")
    journey.close_by_frame(window, HELP_CAPTION)
    if journey.windows(pj.MESSAGE_CAPTION):
        raise pj.JourneyError("F1 without a browser still reported that the help cannot be opened")


def print_to_chosen_file(journey, target, names):
    """文件 打印 of page 1 with no print system running: a message says so,
    then the file dialog asks where, proposing the template's name; the
    path typed there receives the cards."""
    journey.xdo("windowactivate", "--sync", journey.main, check=False)
    journey.popup_opens(lambda: journey.key("alt+f"), "Alt+F")
    journey.key("p", "p", "Return")  # the second entry marked P: 打印(&Print)
    pj.answer_range(journey, 1, 1)
    note = journey.wait_window(NO_PRINT_SYSTEM_CAPTION)
    pj.shot_window(journey, note, "print-system-not-running.png")
    journey.xdo("windowactivate", "--sync", note, check=False)
    journey.key("Return")
    journey.wait_gone(NO_PRINT_SYSTEM_CAPTION)
    dialog = journey.wait_window(PRINT_FILE_CAPTION)
    time.sleep(1.0)  # the folder's listing fills in
    pj.shot_window(journey, dialog, "print-to-file-dialog.png")
    journey.xdo("windowactivate", "--sync", dialog, check=False)
    journey.key("ctrl+a")
    journey.type(str(target))
    journey.key("Return")
    journey.wait_gone(PRINT_FILE_CAPTION)
    pj.check_printed(journey, target, names)


def desktop_files(home):
    """The launcher in the desktop's menu with its categories and icon, the
    icon itself, and the template type showing the same icon."""
    share = home / ".local" / "share"
    entry = (share / "applications" / "cardwright.desktop").read_text(encoding="utf-8")
    for line in ("Icon=cardwright", "Categories=Graphics;Office;"):
        if line not in entry.splitlines():
            raise pj.JourneyError("the launcher lacks %r:\n%s" % (line, entry))
    icon = share / "icons" / "hicolor" / "scalable" / "apps" / "cardwright.svg"
    root = ElementTree.parse(icon).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg" or not len(root):
        raise pj.JourneyError("the installed icon is no SVG picture")
    package = share / "mime" / "packages" / "cardwright-filetype-cardwrightfile.xml"
    if '<icon name="cardwright"/>' not in package.read_text(encoding="utf-8"):
        raise pj.JourneyError("the template file type shows no icon")
    launcher = (share / "applications" / "cardwright-filetype-cardwrightfile.desktop").read_text(encoding="utf-8")
    if "Icon=cardwright" not in launcher.splitlines():
        raise pj.JourneyError("the template type's launcher has no icon")


def desktop_journey(display, env, program, source, work, shots):
    global pj
    main = sys.modules["__main__"]
    pj = main if hasattr(main, "Journey") else __import__("program_journey")
    installed, data = install(program, source, work)
    shell = work / "shell"
    (shell / "cards").mkdir(parents=True)
    template = shell / "cards" / "员工卡.pmt"
    template.write_bytes(pj.scramble((data / "Mode" / "未命名.pmt").read_bytes()))
    os.utime(template, (0, 0))
    journey = pj.Journey(display, desktop_env(env, work), shots)
    start_from_shell(journey, installed, shell, "cards/员工卡.pmt")
    help_window(journey)
    out = work / "printed"
    out.mkdir()
    print_to_chosen_file(journey, out / "cards.pdf", pj.read_names(data / "Mode" / "DATA" / "data.DBF"))
    # The name's text framed by a click and nudged: a change the close offers to save.
    view = pj.DesignJourney(display, journey.env, shots)
    view.program, view.main = journey.program, journey.main
    design = pj.TemplateFile(template)
    name = pj.inside(view.card_box(design), design.text_box(0))
    journey.click(journey.main, (name[0] + name[2]) // 2, (name[1] + name[3]) // 2)
    journey.key("Right")
    journey.exit(save=True)
    # The template saved at the close is the one named on the command line.
    if template.stat().st_mtime == 0:
        raise pj.JourneyError("the template named relatively was not the one opened and saved")
    desktop_files(work / "home")
    errors = [line for line in pj.stderr_errors(journey.program.stderr.read()) if NO_LAUNCHER not in line]
    if errors:
        raise pj.JourneyError("stderr:\n" + "\n".join(errors))
