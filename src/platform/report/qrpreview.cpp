/*
 * Shows one page of an attached report printer, scaled by a zoom in percent and scrolled by the
 * window's own scroll bars. The printer's callbacks and the free notification keep the view in
 * step with pages as they are prepared. Every change of page, zoom, printer or size goes through
 * PagesChanged or UpdateScrollBars, which reset the bars' ranges from the page's zoomed size and
 * repaint. Dispatch and DoMouseWheel only move scroll positions. Paint reads those positions back
 * through PageRect and draws the page's picture at the same dpi that PageSizeAt uses.
 */
#include "platform/report/qrpreview.h"

#include <QPainter>
#include <algorithm>

#include "platform/graphics/fonts.h"

namespace {

// Pixels one click on a scroll arrow moves.
constexpr int kLineStep = 16;

// Any message other than WM_HSCROLL maps to the vertical bar; Dispatch only calls this for the two
// scroll messages.
int BarOf(uint32_t msg) { return msg == WM_HSCROLL ? SB_HORZ : SB_VERT; }

}  // namespace

TQRPreview::TQRPreview(TComponent* AOwner) : TCustomControl(AOwner) {
  // Paint fills every pixel itself.
  ControlStyle |= csOpaque;
}

TQRPreview::~TQRPreview() { Detach(); }

// The printer's callbacks capture this view, so they are cleared before the view stops watching
// the printer.
void TQRPreview::Detach() {
  if (!printer_) return;
  printer_->OnProgress = nullptr;
  printer_->OnPageAvailable = nullptr;
  printer_->RemoveFreeNotification(this);
  printer_ = nullptr;
}

void TQRPreview::SetQRPrinter(TQRPrinter* printer) {
  if (printer == printer_) return;
  Detach();
  printer_ = printer;
  // A new printer always starts at its first page.
  page_ = 1;
  if (printer_) {
    printer_->FreeNotification(this);
    printer_->OnProgress = [this](int percent) {
      if (OnProgressUpdate) OnProgressUpdate(this, percent);
    };
    printer_->OnPageAvailable = [this](int page) {
      PagesChanged();
      if (OnPageAvailable) OnPageAvailable(this, page);
    };
  }
  PagesChanged();
}

// A freed printer is only forgotten, not detached, so its callbacks are not touched while it is
// being destroyed.
void TQRPreview::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == printer_) {
    printer_ = nullptr;
    PagesChanged();
  }
}

std::shared_ptr<const TQRPagePicture> TQRPreview::ShownPage() const {
  return printer_ ? printer_->GetPage(page_) : nullptr;
}

void TQRPreview::SetPageNumber(int page) {
  int count = printer_ ? printer_->PageCount() : 0;
  // Example: with 5 pages, 7 becomes 5; with no pages the bound max(0, 1) keeps page 1.
  page_ = std::clamp(page, 1, std::max(count, 1));
  PagesChanged();
}

void TQRPreview::SetZoom(int zoom) {
  zoom = std::clamp(zoom, MinZoom, MaxZoom);
  if (zoom == zoom_) return;
  // The same spot of the page stays at the view's top-left corner.
  int oldZoom = zoom_;
  zoom_ = zoom;
  // Example: position 300 at 100% becomes 600 at 200%. The bars take their new range first, so the
  // new position is not clipped to the old one.
  int h = int(int64_t(ScrollBar(SB_HORZ).Pos) * zoom / oldZoom);
  int v = int(int64_t(ScrollBar(SB_VERT).Pos) * zoom / oldZoom);
  UpdateScrollBars();
  ScrollTo(SB_HORZ, h);
  ScrollTo(SB_VERT, v);
}

TSize TQRPreview::PageSizeAt(int zoom) const {
  const std::shared_ptr<const TQRPagePicture> page = ShownPage();
  if (!page) return {};
  // As TQRPagePicture::ToImage sizes a page at the zoomed resolution.
  double dpi = ScreenPixelsPerInch() * zoom / 100.0;
  return {int(int64_t(page->PageWidth()) * dpi / page->Resolution()),
          int(int64_t(page->PageHeight()) * dpi / page->Resolution())};
}

int TQRPreview::ZoomThatFits(int room, bool width) const {
  const std::shared_ptr<const TQRPagePicture> page = ShownPage();
  int extent = page ? (width ? page->GetWidth() : page->GetHeight()) : 0;
  if (extent <= 0) return zoom_;
  auto size = [&](int z) { return width ? PageSizeAt(z).cx : PageSizeAt(z).cy; };
  // A first guess from the ratio of room to extent. Example: 800 pixels of room for a 793-pixel
  // page gives 100%, and the loops below nudge it until PageSizeAt fits.
  int zoom = std::clamp(int(int64_t(std::max(room, 0)) * 100 / extent), MinZoom, MaxZoom);
  // The estimate from the page's whole pixels can be one off either way.
  while (zoom > MinZoom && size(zoom) > room) --zoom;
  while (zoom < MaxZoom && size(zoom + 1) <= room) ++zoom;
  return zoom;
}

void TQRPreview::ZoomToFit() {
  if (!ShownPage()) return;
  // The room the client area has without scroll bars.
  int w = GetClientWidth() + (ScrollBar(SB_VERT).Visible ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int h = GetClientHeight() + (ScrollBar(SB_HORZ).Visible ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  // The smaller of the two fits keeps both width and height inside the room.
  SetZoom(std::min(ZoomThatFits(w, true), ZoomThatFits(h, false)));
}

void TQRPreview::ZoomToWidth() {
  if (!ShownPage()) return;
  int w = GetClientWidth() + (ScrollBar(SB_VERT).Visible ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int h = GetClientHeight() + (ScrollBar(SB_HORZ).Visible ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  int zoom = ZoomThatFits(w, true);
  // A page taller than the view brings the vertical bar, which takes its
  // width from the room.
  if (PageSizeAt(zoom).cy > h) zoom = ZoomThatFits(w - GetSystemMetrics(SM_CXVSCROLL), true);
  SetZoom(zoom);
}

TRect TQRPreview::PageRect() const {
  if (!ShownPage()) return {};
  TSize size = PageSizeAt(zoom_);
  int cw = GetClientWidth(), ch = GetClientHeight();
  // Example: an 800-pixel page in a 1000-pixel client area starts at x = 100; a wider page starts
  // left of the edge by the scroll position.
  int x = size.cx <= cw ? (cw - size.cx) / 2 : -ScrollBar(SB_HORZ).Pos;
  int y = size.cy <= ch ? (ch - size.cy) / 2 : -ScrollBar(SB_VERT).Pos;
  return Bounds(x, y, size.cx, size.cy);
}

bool TQRPreview::PageBitmap(TBitmap* bitmap) const {
  if (!printer_) return false;
  // Same dpi as Paint, so the bitmap matches what the view shows.
  return printer_->PageToBitmap(page_, bitmap, ScreenPixelsPerInch() * zoom_ / 100.0);
}

void TQRPreview::PagesChanged() {
  UpdateScrollBars();
  Invalidate();
}

void TQRPreview::UpdateScrollBars() {
  // Showing or hiding one bar resizes the client area, which comes back
  // here through WM_SIZE; the passes below settle both bars instead.
  if (updatingBars_) return;
  updatingBars_ = true;
  TSize size = PageSizeAt(zoom_);
  // One bar appearing shrinks the other side of the client area and may bring the other bar, which
  // changes the first side again; repeated passes read the client size anew each time.
  for (int pass = 0; pass < 3; ++pass) {
    for (int bar : {SB_HORZ, SB_VERT}) {
      SCROLLINFO info;
      info.fMask = SIF_RANGE | SIF_PAGE;
      // The range runs from 0 to size - 1, with nPage as the client extent. Example: a 1200-pixel
      // page in 1000 pixels lets the position reach 200, which shows the far edge.
      info.nMax = std::max((bar == SB_HORZ ? size.cx : size.cy) - 1, 0);
      info.nPage = unsigned(bar == SB_HORZ ? GetClientWidth() : GetClientHeight());
      SetScrollInfo(this, bar, info, true);
    }
  }
  updatingBars_ = false;
  Invalidate();
}

void TQRPreview::ScrollTo(int bar, int pos) {
  // Comparing the bar's position before and after skips a repaint when a scroll at an end leaves
  // it unchanged.
  int old = SetScrollPos(this, bar, pos, true);
  if (ScrollBar(bar).Pos != old) Invalidate();
}

void TQRPreview::Resize() {
  UpdateScrollBars();
  TCustomControl::Resize();
}

void TQRPreview::Dispatch(TMessage& m) {
  if (m.Msg != WM_HSCROLL && m.Msg != WM_VSCROLL) {
    TCustomControl::Dispatch(m);
    return;
  }
  int bar = BarOf(m.Msg);
  const TScrollBarState& s = ScrollBar(bar);
  TWMScroll scroll(m);
  // At least one pixel, so page up and page down always move.
  int page = std::max(int(s.Page), 1);
  switch (scroll.ScrollCode) {
    case SB_LINEUP: ScrollTo(bar, s.Pos - kLineStep); break;
    case SB_LINEDOWN: ScrollTo(bar, s.Pos + kLineStep); break;
    case SB_PAGEUP: ScrollTo(bar, s.Pos - page); break;
    case SB_PAGEDOWN: ScrollTo(bar, s.Pos + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The message carries 16 bits of position; longer bars keep the
      // thumb's place in the track position.
      ScrollTo(bar, s.Max > 0xFFFF ? s.TrackPos : scroll.Pos);
      break;
    case SB_TOP: ScrollTo(bar, s.Min); break;
    case SB_BOTTOM: ScrollTo(bar, s.Max); break;
    default: break;
  }
}

bool TQRPreview::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  // The base handler comes first, so an OnMouseWheel handler that takes the event stops the scroll
  // here.
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  int bar = (shift & ssShift) ? SB_HORZ : SB_VERT;
  // Without a visible bar the wheel is reported as unused.
  if (!ScrollBar(bar).Visible) return false;
  // Each notch of WHEEL_DELTA scrolls three lines. Example: wheelDelta -240 moves the position
  // down by 2 * 3 * 16 = 96 pixels.
  ScrollTo(bar, ScrollBar(bar).Pos - wheelDelta / WHEEL_DELTA * 3 * kLineStep);
  return true;
}

void TQRPreview::Paint() {
  QImage& image = ClientImage();
  if (image.isNull()) return;
  TRect area = PaintRect();
  QPainter painter(&image);
  // Only the area being repainted is filled with the control's Color; the paper is then clipped
  // inside it, filled white, and the page is drawn with its origin at the paper's corner.
  painter.setClipRect(QRect(area.Left, area.Top, area.Width(), area.Height()));
  painter.fillRect(image.rect(), ToQColor(GetColor()));
  const std::shared_ptr<const TQRPagePicture> page = ShownPage();
  if (!page) return;
  TRect r = PageRect();
  QRect paper(r.Left, r.Top, r.Width(), r.Height());
  painter.setClipRect(paper, Qt::IntersectClip);
  painter.fillRect(paper, Qt::white);
  painter.translate(r.Left, r.Top);
  page->Render(painter, ScreenPixelsPerInch() * zoom_ / 100.0);
}
