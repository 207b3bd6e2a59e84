// Where a gesture of the design surface leaves an item: each gesture
// changes exactly what it names. A move keeps the item on the card as
// far as its size allows; a resize moves only the edges held, stopped at
// the card's edge; an arrow key steps once its own way, or not at all
// where the step would take the item further off the card. An edge that
// already lay off the card when the gesture began may stay there, never
// go further.
#pragma once

#include <string>

#include "platform/graphics/wintypes.h"

// The edges a drag holds, as the drag state counts them: 1 the whole item,
// else the sum of 2 left, 4 right, 8 top and 16 bottom.
enum : int { kHeldWhole = 1, kHeldLeft = 2, kHeldRight = 4, kHeldTop = 8, kHeldBottom = 16 };

// The item dragged from `start` to `now` with `held` edges, on `card`;
// a resize keeps the item at least `least` wide and high in the direction
// it sizes.
TRect DraggedOnCard(const TRect& card, const TRect& start, const TRect& now, int held, TSize least);

// The item one step of (dx, dy) on, or where it is when the step would
// take it further off the card.
TRect SteppedOnCard(const TRect& card, const TRect& item, int dx, int dy);

// Bounds typed into the X, Y, W and H boxes (X and Y counted from the
// card's corner) are taken as typed, except a new value the item cannot
// take: a place below 0, a size below `least`, anything past `most`.
// Those become the nearest value it can take; a value the item `has`
// already stays. The text tells the user which (empty when every value
// was taken as typed).
struct TTypedBounds {
  int values[4];  // X, Y, W, H
};
std::string MendTypedBounds(TTypedBounds& typed, const TTypedBounds& has, TSize least, int most);
