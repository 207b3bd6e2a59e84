"""A drawing tool's drag never sizes the card: with 矩形 chosen, the real
pointer pressed 3 pixels outside the layout picture's top-left corner (on
the card panel's band, inside its corner handle's zone) and dragged far
into the card leaves the card panel, its picture and everything around it
exactly as they were on the screen."""
import importlib

import __main__

# The journey's own module: the running script (so that its main() catches
# the errors raised here), or the module when imported otherwise.
pj = __main__ if hasattr(__main__, "JourneyError") else importlib.import_module("program_journey")

RECTANGLE_TOOL = 3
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
