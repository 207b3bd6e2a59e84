// The window manager's calls over the control model: scroll bars, capture,
// focus, invalidation and the sizes of the platform's parts.
#include "platform/controls/controls.h"
#include "platform/graphics/fonts.h"

// Fixed part sizes in pixels, with the screen size asked for live. An unknown index gives 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return ScreenWidth();
    case SM_CYSCREEN: return ScreenHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
  }
}

namespace {

bool IsWindowBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// Highest position the thumb reaches: the page's last unit rests on Max.
int MaxPos(const TScrollBarState& s) {
  // With Min 0, Max 99 and Page 10 the highest position is 99-9 = 90. Page 0 allows Max itself. A
  // page wider than the range floors the result at Min.
  int page = s.Page > 0 ? int(s.Page) - 1 : 0;
  return std::max(s.Min, s.Max - page);
}

// A bar that can scroll shows itself; one that cannot hides, or stays
// disabled when asked to.
void ShowIfScrollable(HWND window, int bar, bool disableNoScroll) {
  TScrollBarState& s = window->ScrollBar(bar);
  // The page must fit inside Max-Min, computed in 64 bits to avoid overflow. Min 0, Max 99, Page
  // 100 is not scrollable.
  bool scrollable = s.Max > s.Min && (s.Page == 0 || int64_t(s.Page) <= int64_t(s.Max) - s.Min);
  if (scrollable) {
    window->ShowScrollBarNow(bar, true);
  } else if (disableNoScroll) {
    s.Disabled = ESB_DISABLE_BOTH;
    window->ShowScrollBarNow(bar, true);
  } else {
    window->ShowScrollBarNow(bar, false);
  }
}

}  // namespace

int SetScrollInfo(HWND window, int bar, const SCROLLINFO& info, bool redraw) {
  if (!IsWindow(window) || !IsWindowBar(bar)) return 0;
  TScrollBarState& s = window->ScrollBar(bar);
  // A Max below Min is raised to Min, and the page is capped at the range size Max-Min+1. The
  // position is clamped on every call, so changing only the range or page can move it. Visibility
  // is reconsidered only when the range or page changes. The new position is returned.
  if (info.fMask & SIF_RANGE) {
    s.Min = info.nMin;
    s.Max = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) {
    int64_t span = int64_t(s.Max) - s.Min + 1;
    s.Page = unsigned(std::min<int64_t>(info.nPage, span));
  }
  if (info.fMask & SIF_POS) s.Pos = info.nPos;
  s.Pos = std::clamp(s.Pos, s.Min, MaxPos(s));
  if (info.fMask & (SIF_RANGE | SIF_PAGE)) ShowIfScrollable(window, bar, info.fMask & SIF_DISABLENOSCROLL);
  window->ScrollBarChanged(bar);
  return s.Pos;
}

bool GetScrollInfo(HWND window, int bar, SCROLLINFO& info) {
  if (!IsWindow(window) || !IsWindowBar(bar)) return false;
  const TScrollBarState& s = window->ScrollBar(bar);
  // Only the fields named in fMask are filled. The others keep what the caller put there.
  if (info.fMask & SIF_RANGE) {
    info.nMin = s.Min;
    info.nMax = s.Max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = s.Page;
  if (info.fMask & SIF_POS) info.nPos = s.Pos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = s.TrackPos;
  return true;
}

bool ShowScrollBar(HWND window, int bar, bool show) {
  if (!IsWindow(window) || !(IsWindowBar(bar) || bar == SB_BOTH)) return false;
  window->ShowScrollBarNow(bar, show);
  return true;
}

bool EnableScrollBar(HWND window, int bar, unsigned arrows) {
  if (!IsWindow(window)) return false;
  // Only the disable bits are kept. A bar other than SB_HORZ, SB_VERT or SB_BOTH changes nothing,
  // yet the call still returns true.
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != b && bar != SB_BOTH) continue;
    window->ScrollBar(b).Disabled = arrows & ESB_DISABLE_BOTH;
    window->ScrollBarChanged(b);
  }
  return true;
}

bool SetScrollRange(HWND window, int bar, int minPos, int maxPos, bool redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = minPos;
  info.nMax = maxPos;
  if (!IsWindow(window) || !IsWindowBar(bar)) return false;
  SetScrollInfo(window, bar, info, redraw);
  return true;
}

// Returns the old position. The new one is clamped by SetScrollInfo.
int SetScrollPos(HWND window, int bar, int pos, bool redraw) {
  if (!IsWindow(window) || !IsWindowBar(bar)) return 0;
  int old = window->ScrollBar(bar).Pos;
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(window, bar, info, redraw);
  return old;
}

int GetScrollPos(HWND window, int bar) {
  if (!IsWindow(window) || !IsWindowBar(bar)) return 0;
  return window->ScrollBar(bar).Pos;
}

bool InvalidateRect(HWND window, const TRect* rect, bool erase) {
  if (!IsWindow(window)) return false;
  window->InvalidateRect(rect, erase);
  return true;
}

bool UpdateWindow(HWND window) {
  if (!IsWindow(window)) return false;
  window->TWinControl::Update();
  return true;
}

HWND SetCapture(HWND window) {
  // Returns the previous capture window.
  HWND old = GetCapture();
  SetCaptureControl(window);
  return old;
}

bool ReleaseCapture() {
  SetCaptureControl(nullptr);
  return true;
}

HWND GetCapture() {
  // A graphic control holding the capture is reported as its parent window.
  TControl* c = GetCaptureControl();
  if (!c) return nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(c)) return w;
  return c->GetParent();
}

HWND GetFocus() { return GetFocusedControl(); }

HWND SetFocus(HWND window) {
  // A null window clears the focus, and a handle that is not a window is ignored. Unlike
  // TWinControl::SetFocus, there is no CanFocus check here. Returns the previously focused window.
  HWND old = GetFocusedControl();
  if (!window || IsWindow(window)) SetFocusedControl(window);
  return old;
}

LRESULT SendMessage(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  // A handle that is not a window gets 0.
  if (!IsWindow(window)) return 0;
  return window->Perform(msg, wParam, lParam);
}

bool IsWindowVisible(HWND window) { return IsWindow(window) && window->Showing(); }
