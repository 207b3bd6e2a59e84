"""The designer keeps a card maker's work, on the real program: a text dragged
with the mouse and another placed by typing its X and Y, saved from the tool
bar; a further drag saved by the question of 文件 退出; the program started
again shows the card as it was left, and the file read by a reader of its own
holds the new places."""

import os
import sys
import time

# The main tool bar's 保存 and the X and Y position boxes (client pixels).
SAVE_BUTTON = (85, 35)
X_BOX = (25, 445)
Y_BOX = (61, 445)
# Mean difference of two photographs of the same card, in levels.
SAME = 4


def designer_save_journey(journey, program, data, work):
    # The helpers of the journey's own module (the script or its import).
    pj = sys.modules[type(journey).__module__]
    folder = work / "SaveJourney"
    folder.mkdir()
    path = folder / "card.pmt"
    path.write_bytes(pj.scramble(pj.designed_card((data / "Mode" / "未命名.pmt").read_bytes())))
    journey.open_template(path)
    design = pj.TemplateFile(path)
    card = journey.card_box(design)
    height = design.page(10)

    # The name's field text dragged to the lower left of the card.
    name = design.text_box(0)
    name_to = (24, height - 70)
    box = pj.inside(card, name)
    start = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    journey.drag(start, (start[0] + name_to[0] - name[0], start[1] + name_to[1] - name[1]))

    # The sex's field text chosen by a click, its X and Y typed, Enter.
    sex = design.text_box(1)
    box = pj.inside(card, sex)
    journey.click(journey.main, (box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    sex_to = (174, height - 33)
    # The boxes count from the card's corner, which lies 5 pixels inside
    # the card panel's, whose corner the template counts from.
    for (x, y), value in ((X_BOX, sex_to[0] - 5), (Y_BOX, sex_to[1] - 5)):
        journey.click(journey.main, x, y)
        journey.key("ctrl+a")
        journey.type(str(value))
    journey.key("Return")

    # 保存 on the tool bar writes both places.
    os.utime(path, (0, 0))
    journey.click(journey.main, *SAVE_BUTTON)
    end = time.time() + pj.scaled(pj.TIMEOUT)
    while os.stat(path).st_mtime == 0:
        journey.alive()
        if time.time() > end:
            raise pj.JourneyError("the tool bar's 保存 did not save %s" % path)
        time.sleep(0.1)
    saved = pj.TemplateFile(path)
    for index, want in ((0, name_to), (1, sex_to)):
        if saved.text_box(index)[:2] != want:
            raise pj.JourneyError("the tool bar's save placed text %d at %r, not %r"
                                  % (index, saved.text_box(index)[:2], want))

    # The typed text dragged on a little, kept by the exit's save.
    box = pj.inside(card, sex_to + sex[2:])
    start = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    journey.drag(start, (start[0] + 12, start[1]))
    sex_final = (sex_to[0] + 12, sex_to[1])
    left = journey.grab(card)
    journey.exit(save=True)
    saved = pj.TemplateFile(path)
    if saved.text_box(1)[:2] != sex_final:
        raise pj.JourneyError("the exit's save placed the typed text at %r, not %r" % (saved.text_box(1)[:2], sex_final))
    if saved.text_box(0)[:2] != name_to:
        raise pj.JourneyError("the exit's save lost the dragged text's place")
    errors = pj.stderr_errors(journey.program.stderr.read())
    if errors:
        raise pj.JourneyError("stderr:\n" + "\n".join(errors))

    # Started again with the template, the card is the one that was left.
    journey.start(program, data, [path])
    again = journey.grab(card)
    for place, size in ((name_to, name[2:]), (sex_final, sex[2:])):
        moved = pj.inside(card, place + size)
        if pj.difference(again, left, card, moved) > SAME:
            raise pj.JourneyError("the restarted program does not show the text at %r" % (place,))
    if pj.difference(again, left, card, pj.inside(card, name)) > SAME:
        raise pj.JourneyError("the restarted program shows the card otherwise than it was left")
