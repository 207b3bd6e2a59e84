/*
 * Implements the pieces the standard controls share: an item list that reports each insert, delete
 * and change to its control through the Inserted, Deleted and Changed callbacks; parsing of &
 * accelerators in captions; and the classic drawing steps. Frame3D, FillSolid and DrawCaption draw
 * through a TCanvas, and PaintGroupFrame combines all three. The two glyph painters instead draw
 * anti-aliased paths straight onto a QImage, clipped to their rectangle. ClaimNavigationKeys and
 * ShowsRealWindows are small checks used by message handling and by code that opens popups.
 */
#include "platform/controls/ctrlparts.h"

#include <algorithm>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cctype>

// TItemStrings -----------------------------------------------------------------------

void TItemStrings::Check(int index) const {
  // Valid indexes run from 0 to Count() - 1; Insert checks its own range because it also accepts
  // Count() to append.
  if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

void TItemStrings::Notify() {
  // Changed is optional; an unset callback makes every change silent.
  if (Changed) Changed();
}

std::string TItemStrings::Get(int index) const {
  Check(index);
  return items_[size_t(index)].text;
}

void TItemStrings::Put(int index, const std::string& s) {
  Check(index);
  // In a sorted list the entry is removed and re-added, so its index can change and listeners see
  // a Deleted and an Inserted. The object, state and selection are copied over to the new slot.
  if (sorted_) {
    // A sorted list keeps its order: the entry moves to its new place.
    Item kept = items_[size_t(index)];
    Delete(index);
    // Add places the new text by sort order and returns the slot it took, which may differ from
    // `index`.
    int at = Add(s);
    kept.text = s;
    items_[size_t(at)] = kept;
    return;
  }
  items_[size_t(index)].text = s;
  Notify();
}

TObject* TItemStrings::GetObject(int index) const {
  Check(index);
  return items_[size_t(index)].object;
}

void TItemStrings::PutObject(int index, TObject* object) {
  Check(index);
  items_[size_t(index)].object = object;
}

int TItemStrings::GetState(int index) const {
  Check(index);
  return items_[size_t(index)].state;
}

void TItemStrings::SetState(int index, int state) {
  Check(index);
  items_[size_t(index)].state = state;
}

bool TItemStrings::GetSelected(int index) const {
  Check(index);
  return items_[size_t(index)].selected;
}

void TItemStrings::SetSelected(int index, bool selected) {
  Check(index);
  items_[size_t(index)].selected = selected;
}

void TItemStrings::Insert(int index, const std::string& s) {
  if (index < 0 || index > Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
  // The new item starts with no object, state 0 and not selected.
  items_.insert(items_.begin() + index, Item{s});
  if (Inserted) Inserted(index);
  Notify();
}

int TItemStrings::Add(const std::string& s) {
  int index = Count();
  if (sorted_) {
    // upper_bound with a case-insensitive compare puts a new entry after any entries equal to it.
    // With "apple" and "Banana" stored, adding "banana" lands at index 2.
    auto at = std::upper_bound(items_.begin(), items_.end(), s,
                               [](const std::string& a, const Item& b) { return CompareText(a, b.text) < 0; });
    index = int(at - items_.begin());
  }
  Insert(index, s);
  return index;
}

void TItemStrings::Delete(int index) {
  Check(index);
  items_.erase(items_.begin() + index);
  if (Deleted) Deleted(index);
  Notify();
}

void TItemStrings::Clear() {
  // Items are popped from the end, so each index passed to Deleted is the current last one and
  // stays valid for a listener that removes matching rows. Changed is told once, even when the
  // list was already empty.
  while (!items_.empty()) {
    int last = Count() - 1;
    items_.pop_back();
    if (Deleted) Deleted(last);
  }
  Notify();
}

void TItemStrings::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  sorted_ = sorted;
  // Turning sorting off keeps the current order and notifies no one; only turning it on reorders.
  if (!sorted) return;
  // stable_sort keeps entries whose text compares equal in their existing order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return CompareText(a.text, b.text) < 0; });
  Notify();
}

// Accelerators --------------------------------------------------------------------------

std::string StripHotkey(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // An & followed by another character is dropped and that character kept, so "&&" gives one "&"
    // and "&File" gives "File". A lone trailing & is dropped.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    else if (caption[i] == '&') continue;
    out += caption[i];
  }
  return out;
}

char HotkeyOf(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // A doubled & is a literal, so the scan skips both characters. In "&&x&File" the accelerator
    // is F.
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(caption[i + 1]);
    // Only a plain ASCII letter is upper-cased and returned; a byte of a multi-byte character
    // gives no accelerator.
    return c < 0x80 ? char(std::toupper(c)) : 0;
  }
  return 0;
}

// Drawing -------------------------------------------------------------------------------

void Frame3D(TCanvas* canvas, TRect& r, TColor topLeft, TColor bottomRight, int width) {
  for (int i = 0; i < width; ++i) {
    // Right and Bottom are exclusive, so each ring is drawn one pixel in from them. With r =
    // (0,0,10,10) and width 1, the lines run along x = 0 and 9 and y = 0 and 9, and r ends as
    // (1,1,9,9).
    --r.Right;
    --r.Bottom;
    canvas->Pen->Color = topLeft;
    canvas->Pen->Style = psSolid;
    canvas->Pen->Width = 1;
    canvas->Pen->Mode = pmCopy;
    canvas->Polyline({{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}});
    canvas->Pen->Color = bottomRight;
    // The end point at Left - 1 makes the bottom edge reach the Left column, since Polyline leaves
    // out its last point.
    canvas->Polyline({{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left - 1, r.Bottom}});
    ++r.Left;
    ++r.Top;
  }
}

void DrawCaption(TCanvas* canvas, const TRect& r, const std::string& text, TAlignment alignment, bool enabled) {
  std::string shown = StripHotkey(text);
  if (shown.empty()) return;
  TSize size = canvas->TextExtent(shown);
  int x = r.Left;
  // A centred 40-pixel text in a 100-pixel-wide r starts at Left + 30.
  if (alignment == taCenter) x = r.Left + (r.Width() - size.cx) / 2;
  if (alignment == taRightJustify) x = r.Right - size.cx;
  int y = r.Top + (r.Height() - size.cy) / 2;
  canvas->BkMode = TRANSPARENT;
  TColor keep = canvas->Font->Color;
  // The font colour is swapped only for the call and then restored, so the canvas keeps its colour
  // for later drawing.
  if (!enabled) canvas->Font->Color = clGrayText;
  canvas->TextRect(r, x, y, shown);
  canvas->Font->Color = keep;
}

void DrawArrowGlyph(QImage& image, const TRect& r, TArrowDirection direction, bool enabled) {
  const bool vertical = direction == adUp || direction == adDown;
  // Across and along the arrow's way: the base is twice the depth, about
  // half the button's smaller side wide.
  const double across = vertical ? r.Width() : r.Height(), along = vertical ? r.Height() : r.Width();
  // For a 16 by 16 up arrow: base = max(3, min(8, 14.4) + 1) = 9 and depth = 4.5, so the tip sits
  // 2.25 above the centre and the 9-wide base 2.25 below it.
  const double base = std::max(3.0, std::min(across * 0.5, along * 0.9) + 1.0);
  const double depth = base / 2;
  // The tip lies `depth / 2` ahead of the centre, the base as far behind.
  const double ahead = (direction == adUp || direction == adLeft) ? -depth / 2 : depth / 2;
  const QPointF centre(r.Left + r.Width() / 2.0, r.Top + r.Height() / 2.0);
  // `at` maps a forward and a sideways offset to image coordinates, so one path serves all four
  // directions.
  auto at = [&](double forward, double side) {
    return centre + (vertical ? QPointF(side, forward) : QPointF(forward, side));
  };
  QPainterPath path;
  path.moveTo(at(ahead, 0));
  path.lineTo(at(-ahead, -base / 2));
  path.lineTo(at(-ahead, base / 2));
  path.closeSubpath();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
  painter.fillPath(path, ToQColor(enabled ? clBtnText : clGrayText));
}

void DrawCheckGlyph(QImage& image, const TRect& r, TColor color) {
  // A short stroke down to the foot, a long one up to the right; inside a
  // 13-pixel box it spans the inner 7 pixels, as the platform's tick does.
  const double unit = std::min(r.Width(), r.Height()) / 13.0;
  const QPointF origin(r.Left + (r.Width() - 13 * unit) / 2, r.Top + (r.Height() - 13 * unit) / 2);
  QPainterPath path;
  path.moveTo(origin + QPointF(3.5, 6.5) * unit);
  path.lineTo(origin + QPointF(5.5, 8.8) * unit);
  path.lineTo(origin + QPointF(9.8, 4.0) * unit);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
  painter.setPen(QPen(ToQColor(color), 1.9 * unit, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter.drawPath(path);
}

void FillSolid(TCanvas* canvas, const TRect& r, TColor color) {
  canvas->Brush->Style = bsSolid;
  canvas->Brush->Color = color;
  canvas->FillRect(r);
}

void PaintGroupFrame(TCanvas* canvas, const TRect& client, const std::string& caption, TColor color, bool enabled) {
  FillSolid(canvas, client, color);
  int h = canvas->TextHeight("0");
  // The frame starts half a text line down, so its top edge runs through the middle of the
  // caption.
  TRect frame = Rect(0, h / 2, client.Right, client.Bottom);
  Frame3D(canvas, frame, clBtnShadow, clBtnHighlight, 1);
  std::string shown = StripHotkey(caption);
  if (shown.empty()) return;
  // Filling the caption's box with the background cuts the top line where the text goes. The width
  // is measured on the stripped text, and DrawCaption strips the caption again.
  TRect cap = Bounds(8, 0, canvas->TextWidth(shown), h);
  FillSolid(canvas, cap, color);
  DrawCaption(canvas, cap, caption, taLeftJustify, enabled);
}

bool ClaimNavigationKeys(TMessage& m) {
  // Only key codes from VK_PRIOR through VK_DOWN are claimed, and Result 1 tells the sender the
  // control wants them.
  if (m.Msg != CM_WANTSPECIALKEY || m.WParam < WPARAM(VK_PRIOR) || m.WParam > WPARAM(VK_DOWN)) return false;
  m.Result = 1;
  return true;
}

bool ShowsRealWindows() {
  // The application instance is checked first so platformName is asked only when an application
  // exists.
  return QGuiApplication::instance() && QGuiApplication::platformName() != "offscreen" &&
         QGuiApplication::platformName() != "minimal";
}
