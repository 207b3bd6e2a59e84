#include "designer/gesturebounds.h"

#include <algorithm>

namespace {

// The whole item moved: onto the card as far as it fits; one bigger than
// the card keeps its left or top edge on the card's.
TRect MovedOnCard(const TRect& card, const TRect& now) {
  const int left = std::clamp(now.Left, card.Left, std::max(card.Left, card.Right - now.Width()));
  const int top = std::clamp(now.Top, card.Top, std::max(card.Top, card.Bottom - now.Height()));
  return Bounds(left, top, now.Width(), now.Height());
}

// One axis of a resize: the held low or high edge follows the drag up to
// the card's edge (or where it began, when that was off the card), and the
// other edge stays where it began; the least size moves the held edge.
void SizedOnAxis(int cardLow, int cardHigh, int startLow, int startHigh, int nowLow, int nowHigh, bool low,
                 bool high, int least, int& outLow, int& outHigh) {
  outLow = startLow;
  outHigh = startHigh;
  if (low) outLow = std::min(std::max(nowLow, std::min(cardLow, startLow)), startHigh - least);
  if (high) outHigh = std::max(std::min(nowHigh, std::max(cardHigh, startHigh)), startLow + least);
}

}  // namespace

TRect DraggedOnCard(const TRect& card, const TRect& start, const TRect& now, int held, TSize least) {
  if (held == kHeldWhole) return MovedOnCard(card, now);
  TRect out;
  SizedOnAxis(card.Left, card.Right, start.Left, start.Right, now.Left, now.Right, held & kHeldLeft,
              held & kHeldRight, least.cx, out.Left, out.Right);
  SizedOnAxis(card.Top, card.Bottom, start.Top, start.Bottom, now.Top, now.Bottom, held & kHeldTop,
              held & kHeldBottom, least.cy, out.Top, out.Bottom);
  return out;
}

TRect SteppedOnCard(const TRect& card, const TRect& item, int dx, int dy) {
  TRect stepped = item;
  OffsetRect(stepped, dx, dy);
  const bool furtherOff = (dx < 0 && stepped.Left < card.Left) || (dx > 0 && stepped.Right > card.Right) ||
                          (dy < 0 && stepped.Top < card.Top) || (dy > 0 && stepped.Bottom > card.Bottom);
  return furtherOff ? item : stepped;
}

std::string MendTypedBounds(TTypedBounds& typed, const TTypedBounds& has, TSize least, int most) {
  const char* names[] = {"X", "Y", "W", "H"};
  const int lowest[] = {0, 0, int(least.cx), int(least.cy)};
  std::string told;
  for (int i = 0; i < 4; ++i) {
    int& value = typed.values[i];
    if (value == has.values[i]) continue;
    const int taken = std::clamp(value, lowest[i], std::max(lowest[i], most));
    if (taken == value) continue;
    told += std::string(names[i]) + (value < taken ? "不能小于" : "不能大于") + std::to_string(taken) + "，已存为" +
            std::to_string(taken) + "。\n";
    value = taken;
  }
  if (!told.empty()) told.pop_back();
  return told;
}
