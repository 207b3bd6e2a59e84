// The thumbnail view's painting, captions, scaled-copy cache, playback and
// keyboard moves.
#include <algorithm>
#include <cmath>
#include <memory>

#include "imaging/core/iebitmap.h"
#include "imaging/core/iedraw.h"
#include "imaging/proc/ieresample.h"
#include "imaging/view/mview.h"
#include "imaging/view/mview_fit.h"
#include "imaging/view/mview_lock.h"
#include "platform/graphics/graphics.h"
#include "platform/controls/messages.h"
#include "platform/graphics/picture.h"
#include "platform/controls/timers.h"

// Captions ------------------------------------------------------------------------------------------------

TIEMText::TIEMText(TComponent* owner, TIEMTextPos position) : Font(new TFont()), owner_(owner), position_(position) {
  // When the owner is a TPixMView, the caption starts with that view's background and a copy of
  // its font. Otherwise Font keeps the settings of a new TFont and Background keeps its default.
  if (auto* view = dynamic_cast<TPixMView*>(owner)) {
    Background = view->GetBackground();
    Font->Assign(view->GetFont());
  }
}

// Font is created in the constructor and owned by the caption, so it is freed here.
TIEMText::~TIEMText() { delete Font; }

// Measures the text in the caption's own font and widens the view's upper or bottom gap so the
// text fits with a 2-pixel margin, or 4 at the bottom in ACD style. Gaps only ever grow. For
// example, a text height of 13 raises an upper gap of 10 to 15. Empty text changes no gap but is
// still stored.
void TIEMText::SetCaption(const std::string& text) {
  if (auto* view = dynamic_cast<TPixMView*>(owner_); view && !text.empty()) {
    TCanvas* canvas = view->GetCanvas();
    // The view canvas keeps this font afterwards; DrawImage assigns each caption's font again
    // before drawing.
    canvas->Font->Assign(Font);
    const int h = canvas->TextHeight(text);
    if (position_ == iemtpTop && view->GetUpperGap() < h + 2) view->SetUpperGap(h + 2);
    if (position_ == iemtpBottom && view->GetBottomGap() < h + 2)
      view->SetBottomGap(view->Style == iemsACD ? h + 4 : h + 2);
  }
  caption_ = text;
}

// Cache -------------------------------------------------------------------------------------------------------

void TPixMView::ClearImageCache(int idx) {
  // Runs under the same lock that DrawImage holds while it reads and creates info->Cache. An index
  // with no info, or with no scaled copy, is left as it is.
  TIEMViewLock lock;
  if (TIEImageInfo* info = Info(idx); info && info->Cache) {
    cache_->Delete(info->Cache);
    info->Cache = nullptr;
  }
}

// Drops every scaled copy. The next paint rebuilds them one cell at a time in DrawImage, but only
// while caching is enabled.
void TPixMView::ClearCache() {
  TIEMViewLock lock;
  for (TIEImageInfo* info : images_)
    if (info->Cache) {
      cache_->Delete(info->Cache);
      info->Cache = nullptr;
    }
}

// Turning caching off frees all copies and repaints, so cells are drawn from the store. Turning it
// on builds nothing until cells are painted.
void TPixMView::SetEnableImageCaching(bool v) {
  enableImageCaching_ = v;
  if (!v) {
    ClearCache();
    Update();
  }
}

// Painting ------------------------------------------------------------------------------------------------------

void TPixMView::Paint() {
  // A nonzero paintLock_ suppresses drawing entirely.
  if (paintLock_ == 0) PaintTo(GetCanvas());
}

// Sets the cache's mapping limit, draws each visible cell, and starts over whenever a cell that
// cannot be drawn is deleted. It then fills whatever the cells left out of the clip region with
// wallpaper or background.
void TPixMView::PaintTo(TCanvas* Canvas) {
  {
    // Every cell in sight keeps its scaled copy mapped, so that a repaint
    // maps and unmaps nothing; never fewer than a store's usual 10, and
    // never so many that tiny cells use up the process's mappings.
    const int64_t across = GetClientWidth() / std::max(thumbW_ + horizBorder_, 1) + 2;
    // Example: a client area of 800×600 with 120+4 by 90+4 cells gives 800/124+2 = 8 across and
    // 600/94+2 = 8 down, a limit of 64.
    const int64_t down = GetClientHeight() / std::max(thumbH_ + vertBorder_, 1) + 2;
    TIEMViewLock lock;
    cache_->SetMappingLimit(int(std::clamp<int64_t>(across * down, 10, 1024)));
  }
  // Deleting a cell renumbers the images and moves the others, so the loop restarts with a fresh
  // count and fresh coordinates.
  bool restart = true;
  while (restart) {
    restart = false;
    const int n = GetImageCount();
    // In single mode or during playback, only visibleFrame_ is drawn. It is clamped into range
    // first, and becomes 0 when there are no images, in which case count is 0.
    const bool single = displayMode_ == mdSingle || playing_;
    const int count = single && n > 0 ? 1 : n;
    int start = 0;
    if (single) {
      visibleFrame_ = std::clamp(visibleFrame_, 0, std::max(n - 1, 0));
      start = visibleFrame_;
    }
    // idx wraps modulo n, and the loop runs only when count > 0, which implies n > 0. In grid mode
    // start is 0, so the wrap never happens.
    for (int k = 0, idx = start; k < count; ++k, idx = (idx + 1) % n) {
      // Progress is reported only for multi-cell painting: k = 3 of count = 8 reports 37.
      if (OnDrawProgress && count > 1) OnDrawProgress(this, int(std::trunc(double(k) / count * 100)), idx);
      if (!IsVisible(idx)) continue;
      // A cell outside what is being repainted keeps what it shows.
      if (!Canvas->RectVisible(CellRect(Info(idx)))) continue;
      // A cell with pixels is drawable unless it is corrupt and removeCorrupted_ is set. Without
      // pixels, a non-selected cell is queued for a threaded load when a pool exists; otherwise it
      // is loaded at once. If loading fails, the cell is still drawn empty unless removeCorrupted_
      // is set.
      bool drawable;
      if (HasPixels(idx))
        drawable = !(removeCorrupted_ && GetImageCorrupt(idx));
      else
        drawable = (idx != selectedIndex_ && ThreadPoolSize > 0 && ObtainImageThreaded(idx)) ||
                   ObtainImageNow(idx) || !removeCorrupted_;
      if (drawable) {
        // A selected look applies only in grid mode with VisibleSelection on, whether the cell is
        // the single selected index or one of a multi-selection.
        const bool selected = (idx == selectedIndex_ || (enableMultiSelect_ && IsSelected(idx))) &&
                              VisibleSelection && displayMode_ == mdGrid;
        DrawImage(Canvas, Info(idx), idx, selected);
      } else {
        // The cell is removed, the layout recomputed, and painting restarts from the beginning.
        DeleteImageNU(idx);
        UpdateCoords();
        restart = true;
        break;
      }
    }
  }
  // The cells have left themselves out of the clip region: what follows
  // paints only around them.
  if (!PaintWallPaper(Canvas)) {
    // Reached when there is no wallpaper, in normal wallpaper style, or with an unknown style. The
    // fill covers only the parts the clip region still allows.
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = GetBackground();
    Canvas->FillRect(Rect(0, 0, GetClientWidth(), GetClientHeight()));
  }
  // The final 100 is reported with index 0 once the whole pass ends.
  if (OnDrawProgress && GetImageCount() > 1) OnDrawProgress(this, 100, 0);
}

// Returns true only when the wallpaper covered the whole client area. Normal style draws the
// picture once at the origin and removes its rectangle from the clip, then returns false so the
// caller fills the rest.
bool TPixMView::PaintWallPaper(TCanvas* Canvas) {
  TGraphic* graphic = wallPaper_->GetGraphic();
  const int w = wallPaper_->GetWidth(), h = wallPaper_->GetHeight();
  if (!graphic || w < 1 || h < 1) return false;
  const int cw = GetClientWidth(), ch = GetClientHeight();
  switch (wallPaperStyle_) {
    case iewoNormal:
      Canvas->Draw(0, 0, graphic);
      Canvas->ExcludeClipRect(Rect(0, 0, w, h));
      return false;
    case iewoStretch:
      Canvas->StretchDraw(Rect(0, 0, cw, ch), graphic);
      return true;
    case iewoTile:
      // Tiles start at the origin. The last row and column may overhang the client edge and are
      // clipped.
      for (int y = 0; y < ch; y += h)
        for (int x = 0; x < cw; x += w) Canvas->Draw(x, y, graphic);
      return true;
  }
  return false;
}

// Fits the image into the part of the cell between the upper gap and the bottom gap plus the info
// caption, then draws it centred, using a cached scaled copy when one exists or can be made. It
// fills the margins around the picture, then draws the captions, the ACD frames, the selection and
// border rings, and finally excludes the cell from the clip.
void TPixMView::DrawImage(TCanvas* Canvas, TIEImageInfo* info, int idx, bool selected) {
  if (!info) return;
  const int left = info->X - viewX_, top = info->Y - viewY_;
  if (OnBeforeImageDraw) OnBeforeImageDraw(this, idx, left, top, Canvas);
  const bool acdSel = selected && SelectionStyle == iessACD;
  // The height of the info caption in its own font, or 0 when the caption is empty.
  const int infoH = info->InfoText->GetCaption().empty() ? 0 : [&] {
    Canvas->Font->Assign(info->InfoText->Font);
    return Canvas->TextHeight(info->InfoText->GetCaption());
  }();
  // Example: thumbH_ 100, bottom gap 15, upper gap 0 and infoH 13 give 72. The value never drops
  // below 1, even when the gaps exceed the cell.
  const int avail = std::max(thumbH_ - bottomGap_ - upperGap_ - infoH, 1);
  Canvas->Brush->Style = bsSolid;
  int x = left, y = top, w = 0, h = 0;
  TColor fill;
  {
    TIEMViewLock lock;
    // A loader may set the background when it delivers the picture.
    fill = acdSel ? clHighlight : drawImageBackground_ ? info->Background : ThumbnailsBackground;
    if (info->Image) {
      const int W = info->Width, H = info->Height;
      // An image that already fits is drawn at its natural size unless EnableResamplingOnMinor is
      // set. For example, 40×30 in a 120×72 area stays 40×30.
      if (EnableResamplingOnMinor || W > thumbW_ || H > avail)
        IEMFitSize(W, H, thumbW_, avail, w, h);
      else
        w = W, h = H;
      // Continuing the example: x = left + 40, and y = top + upperGap_ + 21.
      x = left + std::abs(thumbW_ - w) / 2;
      y = top + upperGap_ + std::abs(avail - h) / 2;
      if (!info->Cache && enableImageCaching_) {
        // The scaled copy, made once and drawn 1:1 afterwards.
        TIEBitmap full, scaled;
        store_->CopyToIEBitmap(info->Image, &full);
        // There are three routes. A 24-bit image already at the target size is cached as is. A
        // shrinking 1-bit image gets filtered subsampling. Anything else is resampled with the
        // chosen filter (24-bit only) or stretched into a newly allocated 24-bit w×h bitmap.
        if (w == W && h == H && full.GetPixelFormat() == ie24RGB) {
          info->Cache = cache_->AddIEBitmap(&full);  // already the cell's size
        } else if (full.GetPixelFormat() == ie1g && (w < W || h < H)) {
          _SubResample1bitFilteredEx(&full, 0, 0, W - 1, H - 1, &scaled);
        } else {
          scaled.Allocate(w, h, ie24RGB);
          if (full.GetPixelFormat() == ie24RGB && ThumbnailResampleFilter != rfNone)
            _ResampleEx(&full, &scaled, ThumbnailResampleFilter);
          else
            _IEBmpStretchEx(&full, &scaled);
        }
        // The !info->Cache test skips the case already cached above. A scaled result whose size
        // differs from w×h is not cached, and that cell is drawn from the store instead.
        if (!info->Cache && scaled.GetWidth() == w && scaled.GetHeight() == h)
          info->Cache = cache_->AddIEBitmap(&scaled);
      }
      // The cached copy is already w×h and is rendered 1:1. The store renders the full W×H source
      // scaled to w×h.
      if (info->Cache)
        cache_->RenderTo(info->Cache, Canvas, drawDib_, x, y, w, h, 0, 0, w, h);
      else
        store_->RenderTo(info->Image, Canvas, drawDib_, x, y, w, h, 0, 0, W, H);
    }
  }
  // The four rectangles are the strips to the left of, right of, above and below the picture. With
  // the example above, the left strip spans left to left + 40 over the full cell height.
  Canvas->Brush->Color = fill;
  if (w > 0 && h > 0) {
    Canvas->FillRect(Rect(left, top, x, top + thumbH_));
    Canvas->FillRect(Rect(x + w, top, left + thumbW_, top + thumbH_));
    Canvas->FillRect(Rect(x, top, x + w, y));
    Canvas->FillRect(Rect(x, y + h, x + w, top + thumbH_));
  } else {
    // With no image, the whole cell takes the highlight or ThumbnailsBackground; info->Background
    // is not used here.
    Canvas->Brush->Color = acdSel ? clHighlight : ThumbnailsBackground;
    Canvas->FillRect(Rect(left, top, left + thumbW_, top + thumbH_));
  }
  // Set by the bottom caption to its text height plus 3. It shortens the ACD cell frame and places
  // the frame around the caption strip.
  int band = 0;
  // Shared caption setup: the caption's font and background, or highlight colours for a selected
  // cell in ACD selection style.
  auto caption = [&](TIEMText* t, auto&& place) {
    if (t->GetCaption().empty()) return;
    Canvas->Font->Assign(t->Font);
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = acdSel ? clHighlight : t->Background;
    if (acdSel) Canvas->Font->Color = clHighlightText;
    place(t->GetCaption());
  };
  caption(info->TopText, [&](const std::string& s) {
    // Centred horizontally at the top edge of the cell. A text wider than the cell gives a
    // negative offset.
    Canvas->TextOut(left + (thumbW_ - Canvas->TextWidth(s)) / 2, top, s);
  });
  caption(info->InfoText, [&](const std::string& s) {
    // Sits directly above the bottom gap, in the height that infoH reserved from avail.
    Canvas->TextOut(left + (thumbW_ - Canvas->TextWidth(s)) / 2, top + thumbH_ - bottomGap_ - infoH, s);
  });
  caption(info->BottomText, [&](const std::string& s) {
    // The strip spans the full cell width at the bottom and the text is centred with a 1-pixel
    // inset on each side.
    const int t = Canvas->TextHeight(s);
    Canvas->FillRect(Rect(left, top + thumbH_ - t - 1, left + thumbW_, top + thumbH_));
    Canvas->TextOut(left + 1 + (thumbW_ - Canvas->TextWidth(s) - 2) / 2, top + thumbH_ - t - 1, s);
    band = t + 3;
  });
  // ACD style draws a sunken frame around the picture, a raised frame around the cell above the
  // band, and a sunken frame around the band.
  if (Style == iemsACD) {
    if (w > 0 && h > 0) IEDraw3DRect(Canvas, x, y, x + w - 1, y + h - 1, TColor(0x808080), TColor(0xFFFFFF));
    if (bottomGap_ + upperGap_ > 0 || infoH > 0)
      IEDraw3DRect(Canvas, left, top, left + thumbW_ - 1, top + thumbH_ - 1 - band, TColor(0xFFFFFF), clBlack);
    if (band > 0)
      IEDraw3DRect(Canvas, left, top + thumbH_ - band + 2, left + thumbW_ - 1, top + thumbH_ - 1, TColor(0x808080),
                   TColor(0xFFFFFF));
  }
  if (OnImageDraw) OnImageDraw(this, idx, left, top, Canvas);
  // Draws n one-pixel rectangles growing outward from the cell, then excludes the cell plus rings
  // from the clip so the later background fill leaves them intact. When n is 0 the cell itself is
  // still excluded.
  auto rings = [&](int n, TColor colour) {
    Canvas->Pen->Width = 1;
    Canvas->Pen->Color = colour;
    Canvas->Brush->Style = bsClear;
    for (int i = 1; i <= n; ++i) Canvas->Rectangle(left - i, top - i, left + thumbW_ + i, top + thumbH_ + i);
    Canvas->ExcludeClipRect(Rect(left - n, top - n, left + thumbW_ + n, top + thumbH_ + n));
    Canvas->Brush->Style = bsSolid;
  };
  // A focused view uses SelectionWidth rings, an unfocused one a single ring. The border rings are
  // drawn next, in every case.
  if (selected && SelectionStyle == iessAround) rings(Focused() ? SelectionWidth : 1, SelectionColor);
  rings(thumbnailsBorderWidth_, thumbnailsBorderColor_);
}

// Playback ------------------------------------------------------------------------------------------------------

void TPixMView::SetPlaying(bool v) {
  // Starting playback saves the display mode and selection and clears the selection. Stopping
  // restores both after the timer is killed.
  if (v == playing_) return;
  if (v) {
    savedMode_ = displayMode_;
    savedSelection_ = selectedIndex_;
    Deselect();
  }
  playing_ = v;
  // When starting, this shows the first frame and arms the timer. When stopping, it only kills the
  // timer, because playing_ is already false.
  PlayFrame();
  if (!v) {
    KillTimer(this, kPlayTimer);
    SetDisplayMode(savedMode_);
    SetSelectedItem(savedSelection_);
  }
}

void TPixMView::PlayFrame() {
  // The flag blocks reentry, for example from UpdateWindow below. TClear resets it on every return
  // path.
  if (frameStepping_ || destroying_) return;
  frameStepping_ = true;
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{frameStepping_};
  // The timer is killed first so that each step arms at most one new timer, and returning while
  // not playing leaves none running.
  KillTimer(this, kPlayTimer);
  if (!playing_) return;
  // Forces single mode while playing. SetPlaying(false) puts the saved mode back.
  if (displayMode_ != mdSingle) {
    displayMode_ = mdSingle;
    Update();
  }
  const int n = GetImageCount();
  if (n == 0) return;
  visibleFrame_ = std::min(visibleFrame_, n - 1);
  // The delay belongs to the frame being shown and is read before the index advances.
  const int delay = GetImageDelayTime(visibleFrame_);
  // Drawn now, before the frame number moves on: a paint left for later
  // would show the next frame for this one's delay.
  Invalidate();
  UpdateWindow(this);
  // After the last frame, the index wraps to 0 and the bitmap-change events fire. Without
  // LoopPlayback, playing_ is cleared directly and no timer is set.
  if (visibleFrame_ == n - 1) {
    visibleFrame_ = 0;
    CallBitmapChangeEvents();
    if (!LoopPlayback) {
      playing_ = false;
      return;
    }
  } else {
    ++visibleFrame_;
  }
  // Each delay is at least 10 ms, so a delay of 0 becomes 10.
  SetTimer(this, kPlayTimer, uint32_t(std::max(delay, 10)));
}

void TPixMView::CenterFrame() {
  TIEImageInfo* info = Info(visibleFrame_);
  if (!info) return;
  // Example: with a client width of 800 and thumbW_ 120, the view scrolls to X − 340, which
  // centres the cell.
  SetViewXY(info->X - (GetClientWidth() - thumbW_) / 2, info->Y - (GetClientHeight() - thumbH_) / 2);
}

void TPixMView::SetVisibleFrame(int idx) {
  // An unchanged index or one outside 0..count−1 is ignored.
  if (idx == visibleFrame_ || idx < 0 || idx >= GetImageCount()) return;
  if (TransitionEffect == iettNone) {
    visibleFrame_ = idx;
    Update();
    return;
  }
  // The effect object is created once and reused, while its effect, duration and size are
  // refreshed on every call.
  if (!transition_) transition_ = std::make_unique<TIETransitionEffects>(this);
  transition_->Transition = TransitionEffect;
  transition_->Duration = TransitionDuration;
  transition_->SetSizes(thumbW_, thumbH_);
  // The cells exclude themselves from a canvas's clip region: each shot
  // starts and ends unclipped.
  auto shoot = [this](TBitmap* shot) {
    TCanvas* canvas = shot->GetCanvas();
    canvas->SelectClipRegion(nullptr);
    PaintTo(canvas);
    canvas->SelectClipRegion(nullptr);
  };
  // The source shot is painted before visibleFrame_ changes and the target shot after, so each
  // shows one frame.
  shoot(transition_->SourceShot());
  visibleFrame_ = idx;
  shoot(transition_->TargetShot());
  transition_->Run(true);
  // A cell too small to animate changes at once.
  if (!transition_->Running()) Update();
}

// False when no transition object has been made yet.
bool TPixMView::GetTransitionRunning() const { return transition_ && transition_->Running(); }

// Keyboard ------------------------------------------------------------------------------------------------------

void TPixMView::KeyDown(Word& Key, TShiftState Shift) {
  // The base class handles the key first. During playback, selection keys do nothing more.
  TIEView::KeyDown(Key, Shift);
  if (playing_) return;
  // With multi-select on and Shift or Ctrl held, both flags are set for the duration of
  // SelectSeek. TRestore puts back the earlier values on exit.
  const bool held = multiSelectHeld_, keep = keepOnReselect_;
  if (enableMultiSelect_ && (Shift & (ssShift | ssCtrl))) multiSelectHeld_ = keepOnReselect_ = true;
  struct TRestore {
    bool &a, &b;
    bool va, vb;
    ~TRestore() { a = va, b = vb; }
  } restore{multiSelectHeld_, keepOnReselect_, held, keep};
  // Only the navigation keys lead to Update. Key itself is not cleared.
  bool moved = true;
  switch (Key) {
    case VK_PRIOR: SelectSeek(iskPagUp); break;
    case VK_NEXT: SelectSeek(iskPagDown); break;
    case VK_END: SelectSeek(iskLast); break;
    case VK_HOME: SelectSeek(iskFirst); break;
    case VK_LEFT: SelectSeek(iskLeft); break;
    case VK_UP: SelectSeek(iskUp); break;
    case VK_RIGHT: SelectSeek(iskRight); break;
    case VK_DOWN: SelectSeek(iskDown); break;
    default: moved = false;
  }
  if (moved) Update();
}

// Moves the selection, then scrolls the newly selected cell into full view. rows is the number of
// whole cells that fit vertically: (600 − 4) / (4 + 90) = 6.
void TPixMView::SelectSeek(TIESeek s) {
  const int n = GetImageCount();
  if (n == 0) return;
  const int cur = selectedIndex_;
  const int columns = std::max(Columns(), 1);
  const int rows = std::max((GetClientHeight() - vertBorder_) / (vertBorder_ + thumbH_), 1);
  const int cw = GetClientWidth(), ch = GetClientHeight();
  // These re-read selectedIndex_ after SetSelectedItem, because the index actually selected can
  // differ from the one requested.
  auto info = [this] { return Info(selectedIndex_); };
  auto whole = [this] { return GetImageVisibility(selectedIndex_) == 2; };
  // Aligns the cell's bottom edge with the client's bottom, and its right edge as well if the cell
  // is still not fully visible. The up lambda does the same for the top-left corner.
  auto down = [&] {
    if (!info() || whole()) return;
    SetViewY(info()->Y + thumbH_ + vertBorder_ - ch);
    if (!whole()) SetViewX(info()->X + thumbW_ + horizBorder_ - cw);
  };
  auto up = [&] {
    if (!info() || whole()) return;
    SetViewY(info()->Y - vertBorder_);
    if (!whole()) SetViewX(info()->X - horizBorder_);
  };
  switch (s) {
    case iskLeft:
      // With no selection (−1), Left, Up and Page Up do nothing, while Right and Down move forward
      // from −1, so Right selects 0.
      if (cur < 0) return;
      SetSelectedItem(cur - 1);
      if (info() && !whole()) SetViewXY(info()->X - horizBorder_, info()->Y - vertBorder_);
      break;
    case iskRight:
      if (cur < -1) return;
      SetSelectedItem(cur + 1);
      if (info() && !whole())
        SetViewXY(info()->X + thumbW_ + horizBorder_ - cw, info()->Y + thumbH_ + vertBorder_ - ch);
      break;
    case iskUp:
      if (cur < 0) return;
      // With gridWidth_ 0, Up and Down step by one like Left and Right. Otherwise they move a
      // column's worth, clamped to 0 or n − 1.
      SetSelectedItem(gridWidth_ == 0 ? cur - 1 : std::max(cur - columns, 0));
      up();
      break;
    case iskDown:
      if (cur < -1) return;
      SetSelectedItem(gridWidth_ == 0 ? cur + 1 : std::min(cur + columns, n - 1));
      down();
      break;
    case iskFirst:
      SetSelectedItem(0);
      SetViewXY(0, 0);
      break;
    case iskLast:
      SetSelectedItem(n - 1);
      down();
      break;
    case iskPagDown:
      if (cur < -1) return;
      // A page is columns × rows cells: 6 × 6 from index 3 requests 39. Unlike Up and Down, no
      // clamp is applied here.
      SetSelectedItem(cur + columns * rows);
      down();
      break;
    case iskPagUp:
      if (cur < 0) return;
      SetSelectedItem(cur - columns * rows);
      up();
      break;
  }
}
