"""The card panel's band under the real pointer. A drawing tool's drag never
sizes the card: with 矩形 chosen, the pointer pressed 3 pixels outside the
layout picture's top-left corner (on the card panel's band, inside its
corner handle's zone) and dragged far into the card leaves the card panel,
its picture and everything around it exactly as they were on the screen.
With no tool or 选择 the same drag sizes the card, and every item keeps its
place on the card."""
import importlib

import __main__

# The journey's own module: the running script (so that its main() catches
# the errors raised here), or the module when imported otherwise.
pj = __main__ if hasattr(__main__, "JourneyError") else importlib.import_module("program_journey")

RECTANGLE_TOOL = 3
SELECT_TOOL = 10
# How far outside the picture's corner the press lands, and how far the
# drag goes into the card.
OUTSIDE = 3
DRAG = (200, 150)


def edge_drag_journey(journey, picture):
    """`picture`: the layout picture's top-left corner in the window."""
    tools = journey.drawing_tools()
    journey.click(journey.main, *tools(RECTANGLE_TOOL))
    # The panel's band all round the picture and the picture's first part.
    box = (picture[0] - 15, picture[1] - 15, picture[0] + 450, picture[1] + 200)
    before = journey.grab(box)
    press = (picture[0] - OUTSIDE, picture[1] - OUTSIDE)
    journey.drag(press, (press[0] + DRAG[0], press[1] + DRAG[1]))
    after = journey.grab(box)
    if after.tobytes() != before.tobytes():
        if journey.shots:
            after.save(journey.shots / "edge-drag-changed.png")
        raise pj.JourneyError("a drag of 矩形 from the card's edge changed the card")


# The card's top-left handle dragged into the card and back, as a user
# shrinking the card by mistake and undoing it by hand.
CARD_DRAG = (104, 96)
# Mean difference of two photographs of the same part of a card, in levels.
SAME = 4


def card_band_journey(journey, work):
    """With no tool chosen (as a card opens) and then with 选择, the real
    pointer drags the designed card's top-left handle into the card and
    back: the card shows every item where it was, the photo and the barcode
    too, which the smaller card hid for a while. Dragged in again, Ctrl+Z
    takes the size back and the card looks as it did."""
    design = pj.TemplateFile(work / "Typed" / "card.pmt")
    card = journey.card_box(design)
    items = [(236, 56, 80, 100), (236, 160, 80, 30), (8, 8, 36, 36), (100, 96, 70, 70)]  # photo, barcode, logo, seal
    items += [design.text_box(i) for i in (0, 1, 2, 3)]
    boxes = [pj.inside(card, item) for item in items]
    before = journey.grab(card)
    handle = (card[0] + 3, card[1] + 3)
    inner = (handle[0] + CARD_DRAG[0], handle[1] + CARD_DRAG[1])

    def same(what):
        after = journey.grab(card)
        for item, box in zip(items, boxes):
            if pj.difference(after, before, card, box) > SAME:
                if journey.shots:
                    after.save(journey.shots / "card-band-changed.png")
                raise pj.JourneyError("%s moved the item at %r" % (what, item[:2]))

    for tool in ("no tool", "选择"):
        if tool == "选择":
            journey.click(journey.main, *journey.drawing_tools()(SELECT_TOOL))
        journey.drag(handle, inner)
        if journey.grab(card).tobytes() == before.tobytes():
            raise pj.JourneyError("a drag of the card's handle with %s did not size the card" % tool)
        journey.drag(inner, handle)
        same("the card's handle dragged in and back with %s" % tool)

    journey.drag(handle, inner)
    journey.key("ctrl+z")
    same("Ctrl+Z after the card's size")
