"""The finish a user expects of the program's windows, by real X input.

- `questions_declined_by_escape`: with the design changed, 文件 新建模板
  asks 保存结果 and 文件 退出 asks 退出; Escape answers each as 取消 or 否:
  no wizard, no save, the program keeps running.
- `card_pictures_counted`: 逐张生成卡图 counts its cards in a progress
  window whose title carries the count; the message that says it is done
  comes over the window's last count, "n/n", and Return ends both."""
import importlib
import re
import time

import __main__

# The journey's own module: the running script (so that its main() catches
# the errors raised here), or the module when imported otherwise.
pj = __main__ if hasattr(__main__, "JourneyError") else importlib.import_module("program_journey")

WIZARD_CAPTION = "^新建模板:"
CARD_PICTURES_JOB = "批量生成卡图"


def questions_declined_by_escape(journey):
    """Escape on 保存结果 (新建模板 of a changed design) and on 退出."""
    for entry, caption in (("n", "^保存结果$"), ("c", "^退出$")):  # 新建模板(&New), 退出(&Close)
        question = journey.menu_entry("alt+f", entry, caption)
        journey.xdo("windowactivate", "--sync", question, check=False)
        journey.key("Escape")
        journey.wait_gone(caption)
        # Nothing follows the declined question: no wizard, and no end.
        time.sleep(1.0)
        journey.alive()
        if journey.windows(WIZARD_CAPTION):
            raise pj.JourneyError("Escape on %s went on to the new-template wizard" % caption)
    journey.xdo("windowactivate", "--sync", journey.main, check=False)


def card_pictures_counted(journey, count):
    """The progress window of 逐张生成卡图 until its message, answered."""
    pattern = re.compile("^%s (\\d+)/(\\d+)$" % CARD_PICTURES_JOB)
    seen = []
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while not journey.windows(pj.MESSAGE_CAPTION):
        journey.alive()
        if time.time() > end:
            raise pj.JourneyError("逐张生成卡图 said nothing at its end")
        for window in journey.windows("^" + CARD_PICTURES_JOB + " "):
            title = journey.xdo("getwindowname", window, check=False)
            if title and (not seen or seen[-1] != title):
                seen.append(title)
        time.sleep(0.05)
    windows = journey.windows("^%s %d/%d$" % (CARD_PICTURES_JOB, count, count))
    if not windows:
        raise pj.JourneyError("the progress window did not reach %d/%d before the message (saw %r)" %
                              (count, count, seen))
    counts = [int(m.group(1)) for m in map(pattern.match, seen) if m]
    if counts != sorted(counts):
        raise pj.JourneyError("the progress count went back: %r" % seen)
    journey.screenshot("progress-window.png")
    message = journey.wait_window(pj.MESSAGE_CAPTION)
    journey.xdo("windowactivate", "--sync", message, check=False)
    journey.key("Return")
    journey.wait_gone(pj.MESSAGE_CAPTION)
    journey.wait_gone("^" + CARD_PICTURES_JOB + " ")
