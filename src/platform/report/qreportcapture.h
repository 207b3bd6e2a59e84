// What a printable draws on a report canvas, caught and kept as drawings of
// a page: plain picture copies as pictures, level text as text, and the
// rest as the ink drawn (qreportpage.h). The report printer keeps one for
// its Canvas; each thread that prepares cards keeps one of its own, so
// they share nothing but the picture store, which locks.
#pragma once

#include <memory>

#include "platform/graphics/canvas.h"
#include "platform/report/qreportpage.h"

class TQRCapture {
 public:
  TQRCapture(int dpi, TQRPictureStore& store);
  ~TQRCapture();
  TQRCapture(const TQRCapture&) = delete;
  TQRCapture& operator=(const TQRCapture&) = delete;

  // The canvas; it draws into the capture area, with the area's corner at
  // the page pixel given to Begin.
  TCanvas* Canvas() const { return canvas_; }
  // Draws into `area` (page pixels) and keeps what is drawn on `page`
  // (nothing kept while it is nullptr).
  void Begin(const TRect& area, TQRPagePicture* page);
  // Keeps the ink drawn so far, so that a drawing added next lies over it.
  void Flush();
  // Keeps what is left and stops catching.
  void End();
  bool Capturing() const { return capturing_; }
  const TRect& Area() const { return area_; }
  TQRPagePicture* Page() const { return page_; }

 private:
  class TTarget;
  TTarget* target_;  // owned by canvas_
  TCanvas* const canvas_;
  TQRPictureStore& store_;
  TQRPagePicture* page_ = nullptr;
  TRect area_{};
  bool capturing_ = false;
};
