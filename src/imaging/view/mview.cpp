// The thumbnail view's life, its image list, the images' attributes and
// pixels, and the selection.
#include "imaging/view/mview.h"

#include <algorithm>
#include <cmath>

#include "imaging/core/iebitmap.h"
#include "imaging/core/iedrawdib.h"
#include "imaging/io/pixio.h"
#include "imaging/proc/pixproc.h"
#include "imaging/proc/ieresample.h"
#include "imaging/view/pixmio.h"
#include "imaging/view/mview_fit.h"
#include "imaging/view/mview_lock.h"
#include "platform/runtime/classes.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/picture.h"
#include "platform/controls/timers.h"

// Fitting --------------------------------------------------------------------------------------

bool IEMFitSize(int32_t w, int32_t h, int32_t boxW, int32_t boxH, int32_t& outW, int32_t& outH) {
  // A picture with no area cannot be scaled, so the box's own size is handed back and false tells
  // the caller that nothing was fitted.
  if (w <= 0 || h <= 0) {
    outW = boxW;
    outH = boxH;
    return false;
  }
  // The smaller ratio lets both sides fit, and it can be above 1, so small pictures are enlarged.
  // For example, 400x200 into a 100x100 box gives ratios 0.5 and 0.25, so the scale is 0.25 and
  // the result is 100x50.
  const double scale = std::min(double(boxH) / h, double(boxW) / w);
  // Truncation can reach 0 for thin pictures. For example, 1000x1 into 100x100 has a scale of 0.1,
  // so the height truncates to 0 and is raised to 1.
  outW = std::max<int32_t>(int32_t(std::trunc(w * scale)), 1);
  outH = std::max<int32_t>(int32_t(std::trunc(h * scale)), 1);
  return true;
}

// Returns a new 24-bit RGB bitmap owned by the caller, or nullptr when the fitted size equals the
// source size.
TIEBitmap* IEMMakeThumbnail(TIEBaseBitmap* bitmap, int32_t boxW, int32_t boxH, TResampleFilter filter) {
  int32_t w = 0, h = 0;
  // Box sides are raised to at least 1 so the scale can never be zero.
  IEMFitSize(bitmap->GetWidth(), bitmap->GetHeight(), std::max(boxW, 1), std::max(boxH, 1), w, h);
  // For example, 100x50 in a 100x100 box fits at scale 1, so no copy is made and the caller uses
  // the source as it is.
  if (w == bitmap->GetWidth() && h == bitmap->GetHeight()) return nullptr;
  auto* thumb = new TIEBitmap();
  thumb->Allocate(w, h, ie24RGB);
  // 1-bit sources take the filtered 1-bit subsampling over the whole picture. Other formats
  // besides 24-bit, or no filter, take a plain stretch. Only 24-bit with a filter is resampled.
  if (bitmap->GetPixelFormat() == ie1g)
    _SubResample1bitFilteredEx(bitmap, 0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1, thumb);
  else if (filter == rfNone || bitmap->GetPixelFormat() != ie24RGB)
    _IEBmpStretchEx(bitmap, thumb);
  else
    _ResampleEx(bitmap, thumb, filter);
  return thumb;
}

// Life -----------------------------------------------------------------------------------------

TPixMView::TPixMView(TComponent* Owner) : TIEView(Owner) {
  // Both scroll bar parameter objects are raw allocations deleted at the end of the destructor.
  HorzScrollBarParams = new TIEScrollBarParams();
  VertScrollBarParams = new TIEScrollBarParams();
  SetBounds(GetLeft(), GetTop(), 180, 90);
  TabStop = true;
  // The draw handle is opened first here and closed near the end of the destructor, after
  // everything that may draw is gone.
  drawDib_ = IEDrawDibOpen();
  ownIO_ = std::make_unique<TPixIO>(nullptr);
  wallPaper_ = std::make_unique<TPicture>();
  // Going through NewImageStore gives the store the current imageCacheSize_ as its mapping limit.
  store_ = NewImageStore();
  cache_ = std::make_unique<TIEVirtualDIBList>();
}

// Teardown order matters: the selection is written back, then queued work is cleared, then loaders
// are stopped and joined. Only after that are pixMIO_, the timers and the images freed, followed
// by the stores that the image entries point into.
TPixMView::~TPixMView() {
  *self_ = nullptr;  // delivery calls still queued find no view
  DeselectNU();
  // The member is cleared before Free so that it never holds an object being freed.
  if (TPixProc* proc = pixProc_) {
    pixProc_ = nullptr;
    proc->Free();
  }
  ClearThreadsAndRequests();
  {
    // The flag is set under wakeLock_, the mutex paired with wake_, so a loader cannot check it
    // and then sleep past the notification.
    std::lock_guard<std::mutex> hold(wakeLock_);
    loadersQuit_ = true;
  }
  // Every loader is woken so that each one sees loadersQuit_ and ends, letting the joins below
  // return.
  wake_.notify_all();
  // A load still running was cancelled above and stores nothing.
  for (std::thread& loader : loaderThreads_) loader.join();
  // pixMIO_ is freed only after all loader threads have been joined.
  if (TPixMIO* mio = pixMIO_) {
    pixMIO_ = nullptr;
    mio->Free();
  }
  KillTimersOf(this);
  {
    // Each entry is freed under the lock before images_ is emptied, since FreeInfo deletes its
    // pixels and cache from store_ and cache_, which are reset below.
    TIEMViewLock lock;
    for (int i = GetImageCount() - 1; i >= 0; --i) FreeInfo(images_[size_t(i)]);
    images_.clear();
  }
  destroying_ = true;
  multiSel_.clear();
  store_.reset();
  cache_.reset();
  ownIO_.reset();
  IEDrawDibClose(drawDib_);
  delete HorzScrollBarParams;
  delete VertScrollBarParams;
}

// Gives a fresh store carrying the current mapping limit; it is used both at construction and by
// Clear.
std::unique_ptr<TIEVirtualDIBList> TPixMView::NewImageStore() const {
  auto store = std::make_unique<TIEVirtualDIBList>();
  store->SetMappingLimit(imageCacheSize_);
  return store;
}

// The value is kept for stores made later by NewImageStore and is also applied to the live store.
void TPixMView::SetImageCacheSize(int v) {
  TIEMViewLock lock;
  imageCacheSize_ = v;
  store_->SetMappingLimit(v);
}

// Bounds-checked lookup: out-of-range indexes give nullptr, which every attribute getter below
// turns into a default value.
TIEImageInfo* TPixMView::Info(int idx) const {
  return idx >= 0 && idx < int(images_.size()) ? images_[size_t(idx)] : nullptr;
}

// Linear search for the image holding the uid, or -1 if there is none. The uid stays with its
// entry when indexes shift through inserts, deletes and moves.
int TPixMView::IndexOfUid(uint64_t uid) const {
  for (size_t i = 0; i < images_.size(); ++i)
    if (images_[i]->Uid == uid) return int(i);
  return -1;
}

// Each entry takes the next value of nextUid_ and the view's current background. It owns three
// text objects, which FreeInfo deletes.
TIEImageInfo* TPixMView::NewInfo() {
  auto* info = new TIEImageInfo();
  info->Background = GetBackground();
  info->Uid = nextUid_++;
  info->TopText = new TIEMText(this, iemtpTop);
  info->BottomText = new TIEMText(this, iemtpBottom);
  info->InfoText = new TIEMText(this, iemtpInfo);
  return info;
}

// Under the lock.
void TPixMView::FreeInfo(TIEImageInfo* info) {
  // The caller removes the entry from images_ around this call. Here its store and cache entries
  // are deleted before the entry itself.
  if (info->Image) store_->Delete(info->Image);
  if (info->Cache) cache_->Delete(info->Cache);
  delete info->TopText;
  delete info->BottomText;
  delete info->InfoText;
  delete info;
}

// Image list --------------------------------------------------------------------------------------

void TPixMView::InsertImageEx(int idx) {
  // Playback is stopped before the list changes.
  SetPlaying(false);
  {
    TIEMViewLock lock;
    TIEImageInfo* info = NewInfo();
    // A negative index inserts at the front, and an index at or past the count appends.
    if (idx < 0) idx = 0;
    if (idx >= GetImageCount())
      images_.push_back(info);
    else
      images_.insert(images_.begin() + idx, info);
  }
  // Indexes at and after idx moved up by one.
  for (int& s : multiSel_)
    if (s >= idx) ++s;
  // A selectedIndex_ of -1 is never shifted, since idx is at least 0 here.
  if (selectedIndex_ >= idx) ++selectedIndex_;
  // lastOp_ 1 marks an insert at lastOpIdx_, read once through GetLastOp.
  lastOp_ = 1;
  lastOpIdx_ = idx;
  TellListChange(1, idx);
  Update();
}

void TPixMView::InsertImage(int idx) {
  SetPlaying(false);
  // For example, index 10 with 3 images is clamped to 3, so the new image is appended and then
  // selected.
  const int at = std::clamp(idx, 0, GetImageCount());
  InsertImageEx(at);
  SetSelectedItemNU(at);
  lastOpIdx_ = at;
  Update();
}

int TPixMView::AppendImage() {
  InsertImage(GetImageCount());
  // The new image is the last one, because InsertImage clamps and appends at the count.
  return GetImageCount() - 1;
}

void TPixMView::DeleteImage(int idx) {
  if (DeleteImageNU(idx)) Update();
}

// Returns false and does nothing for a bad index. It never repaints; DeleteImage and the batch
// callers do that.
bool TPixMView::DeleteImageNU(int idx) {
  if (idx < 0 || idx >= GetImageCount()) return false;
  SetPlaying(false);
  // The old selection is kept before DeselectNU sets selectedIndex_ to -1, so it can be restored
  // afterwards.
  const int old = selectedIndex_;
  DeselectNU();
  // The multi-selection is dropped entirely rather than renumbered.
  multiSel_.clear();
  {
    TIEMViewLock lock;
    TIEImageInfo* info = images_[size_t(idx)];
    // A load still running for it must not store anywhere.
    queue_.erase(std::remove(queue_.begin(), queue_.end(), info->Uid), queue_.end());
    DropLoadedParams(info->Uid);  // a finished load's parameters have no image now
    visibleSnapshot_.erase(info->Uid);
    images_.erase(images_.begin() + idx);
    FreeInfo(info);
  }
  const int n = GetImageCount();
  // Reselection follows the old image. For example, with old=2, deleting index 0 selects 1.
  // Deleting index 2 with 3 images left selects the next image at 2. Deleting the last image at 4
  // selects the new last, 3. An empty list leaves nothing selected.
  if (old >= 0 && n > 0) {
    if (idx < old)
      SetSelectedItemNU(old - 1);
    else if (idx > old || old < n)
      SetSelectedItemNU(old);
    else
      SetSelectedItemNU(n - 1);
  }
  // lastOp_ 2 marks a delete at lastOpIdx_.
  lastOp_ = 2;
  lastOpIdx_ = idx;
  TellListChange(2, idx);
  return true;
}

void TPixMView::DeleteSelectedImages() {
  // A copy is used because each DeleteImageNU clears multiSel_. It is sorted, has duplicates
  // removed and is deleted from the highest index down, so lower indexes stay valid: {3,1,3}
  // deletes 3 and then 1.
  std::vector<int> sel = multiSel_;
  std::sort(sel.begin(), sel.end());
  sel.erase(std::unique(sel.begin(), sel.end()), sel.end());
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) DeleteImageNU(*it);
  Update();
}

void TPixMView::MoveImage(int idx, int newidx) {
  // A newidx past the end is accepted and means append.
  if (idx < 0 || idx >= GetImageCount() || newidx < 0 || idx == newidx) return;
  SetPlaying(false);
  const int old = selectedIndex_;
  DeselectNU();
  multiSel_.clear();
  {
    TIEMViewLock lock;
    TIEImageInfo* info = images_[size_t(idx)];
    images_.erase(images_.begin() + idx);
    if (newidx >= int(images_.size()))
      images_.push_back(info);
    else
      images_.insert(images_.begin() + newidx, info);
  }
  // For example, moving index 1 to 9 among 5 images appends it at 4, and at=min(9,4)=4 is what the
  // keepers and the selection are given.
  const int at = std::min(newidx, GetImageCount() - 1);
  // A keeper may detach itself meanwhile: walk a copy.
  const std::vector<TPixMIO*> keepers = recordKeepers_;
  for (TPixMIO* mio : keepers) mio->MoveIOParam(idx, at);
  // Only the moved image's selection follows it; any other selection is restored as the same index
  // number.
  SetSelectedItemNU(old == idx ? at : old);
  Update();
}

void TPixMView::AddRecordKeeper(TPixMIO* mio) {
  // Null and already-registered keepers are ignored.
  if (mio && std::find(recordKeepers_.begin(), recordKeepers_.end(), mio) == recordKeepers_.end())
    recordKeepers_.push_back(mio);
}

void TPixMView::RemoveRecordKeeper(TPixMIO* mio) {
  // Removing a keeper that is not registered changes nothing.
  recordKeepers_.erase(std::remove(recordKeepers_.begin(), recordKeepers_.end(), mio), recordKeepers_.end());
}

void TPixMView::Clear() {
  Deselect();
  ClearThreadsAndRequests();
  while (GetImageCount() > 0) DeleteImageNU(0);
  {
    TIEMViewLock lock;
    visibleSnapshot_.clear();
    // The stores are replaced under the lock once every entry pointing into them has been freed.
    store_ = NewImageStore();
    cache_ = std::make_unique<TIEVirtualDIBList>();
  }
  multiSel_.clear();
  Update();
}

// A listener may change the list again: the outer change is told on to
// the listeners after it.
void TPixMView::TellListChange(int op, int idx) {
  // The enclosing change is saved and restored, so after a listener's nested change returns,
  // toldOp_ and toldOpIdx_ again describe the change still being told.
  const int outerOp = toldOp_, outerIdx = toldOpIdx_;
  toldOp_ = op;
  toldOpIdx_ = idx;
  CallBitmapChangeEvents();
  toldOp_ = outerOp;
  toldOpIdx_ = outerIdx;
}

// Read-and-reset: a second call returns 0 until the next insert or delete.
int TPixMView::GetLastOp() {
  const int op = lastOp_;
  lastOp_ = 0;
  return op;
}

void TPixMView::PrepareSpaceFor(int width, int height, int bitcount, int count) {
  TIEMViewLock lock;
  store_->PrepareSpaceFor(width, height, bitcount, count);
}

// Attributes ------------------------------------------------------------------------------------

// A value the store keeps for a fetched image; 0 otherwise.
int TPixMView::StoreValue(int idx, int32_t (TIEVirtualDIBList::*get)(PIEVirtualImageInfo)) {
  // Calls the given store getter through a member pointer. An image without fetched pixels gives
  // 0.
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info && info->Image ? (store_.get()->*get)(info->Image) : 0;
}

int TPixMView::GetImageWidth(int idx) { return StoreValue(idx, &TIEVirtualDIBList::GetImageWidth); }
int TPixMView::GetImageHeight(int idx) { return StoreValue(idx, &TIEVirtualDIBList::GetImageHeight); }
int TPixMView::GetImageBitCount(int idx) { return StoreValue(idx, &TIEVirtualDIBList::GetImageBitCount); }

int TPixMView::GetImageOriginalWidth(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info && info->Image ? info->Image->OriginalWidth : 0;
}

int TPixMView::GetImageOriginalHeight(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info && info->Image ? info->Image->OriginalHeight : 0;
}

void TPixMView::SetImageOriginalWidth(int idx, int v) {
  TIEMViewLock lock;
  if (TIEImageInfo* info = Info(idx); info && info->Image) store_->SetImageOriginalWidth(info->Image, v);
}

void TPixMView::SetImageOriginalHeight(int idx, int v) {
  TIEMViewLock lock;
  if (TIEImageInfo* info = Info(idx); info && info->Image) store_->SetImageOriginalHeight(info->Image, v);
}

// These four read layout fields without the lock; out-of-range indexes give 0.
int TPixMView::GetImageX(int idx) const { return Info(idx) ? Info(idx)->X : 0; }
int TPixMView::GetImageY(int idx) const { return Info(idx) ? Info(idx)->Y : 0; }
int TPixMView::GetImageRow(int idx) const { return Info(idx) ? Info(idx)->Row : 0; }
int TPixMView::GetImageCol(int idx) const { return Info(idx) ? Info(idx)->Col : 0; }

void TPixMView::SetImageFileName(int idx, const std::string& name) {
  TIEMViewLock lock;
  if (TIEImageInfo* info = Info(idx)) {
    info->FileName = name;
    // A file name and an ID are exclusive: setting the name sets the ID to -1, and SetImageID
    // clears the name.
    info->ID = -1;
  }
}

std::string TPixMView::GetImageFileName(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info ? info->FileName : std::string();
}

void TPixMView::SetImageID(int idx, int id) {
  TIEMViewLock lock;
  if (TIEImageInfo* info = Info(idx)) {
    info->ID = id;
    info->FileName.clear();
  }
}

int TPixMView::GetImageID(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info ? info->ID : -1;
}

void TPixMView::SetImageBackground(int idx, TColor c) {
  {
    TIEMViewLock lock;
    TIEImageInfo* info = Info(idx);
    // A bad index returns before Update, so there is no repaint.
    if (!info) return;
    info->Background = c;
  }
  Update();
}

TColor TPixMView::GetImageBackground(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info ? info->Background : TColor(0);
}

void TPixMView::SetImageDelayTime(int idx, int ms) {
  TIEMViewLock lock;
  if (TIEImageInfo* info = Info(idx)) info->DelayTime = ms;
}

int TPixMView::GetImageDelayTime(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info ? info->DelayTime : 0;
}

// The returned texts belong to the entry and are deleted with it by FreeInfo; the lookup takes no
// lock.
TIEMText* TPixMView::GetImageTopText(int idx) { return Info(idx) ? Info(idx)->TopText : nullptr; }
TIEMText* TPixMView::GetImageBottomText(int idx) { return Info(idx) ? Info(idx)->BottomText : nullptr; }
TIEMText* TPixMView::GetImageInfoText(int idx) { return Info(idx) ? Info(idx)->InfoText : nullptr; }

bool TPixMView::GetImageCorrupt(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info && info->Corrupt;
}

// True only once the store holds pixels for the image. GetBitmap and CopyToIEBitmap load the image
// first when this is false.
bool TPixMView::HasPixels(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info && info->Image;
}

uint64_t TPixMView::GetImageUid(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info ? info->Uid : 0;
}

// Pixels ---------------------------------------------------------------------------------------------

// Under the lock: replaces the image's pixels (shrunk first with ietThumb).
void TPixMView::StorePixels(TIEImageInfo* info, TIEBaseBitmap* bitmap, int32_t originalW, int32_t originalH,
                            bool shrink) {
  // The old pixels and cache entry go first, so the entry never points at deleted store items.
  if (info->Image) {
    store_->ReleaseBitmapByImage(info->Image, false);
    store_->Delete(info->Image);
    info->Image = nullptr;
  }
  if (info->Cache) {
    cache_->Delete(info->Cache);
    info->Cache = nullptr;
  }
  std::unique_ptr<TIEBitmap> thumb;
  // A thumbnail is made only when shrinking is asked for and StoreType is ietThumb. A null result
  // (the size already fits) stores the bitmap itself, and the unique_ptr frees any thumbnail on
  // return.
  if (shrink && StoreType == ietThumb) thumb.reset(IEMMakeThumbnail(bitmap, thumbW_, thumbH_, ThumbnailResampleFilter));
  TIEBaseBitmap* stored = thumb ? thumb.get() : bitmap;
  info->Image = store_->AddIEBitmap(stored);
  // If the store returns no image, the size fields are 0.
  info->Width = info->Image ? stored->GetWidth() : 0;
  info->Height = info->Image ? stored->GetHeight() : 0;
  if (info->Image) {
    // The original size comes from the caller, not from the stored, possibly shrunk, pixels.
    store_->SetImageOriginalWidth(info->Image, originalW);
    store_->SetImageOriginalHeight(info->Image, originalH);
  }
}

void TPixMView::SetIEBitmapEx(int idx, TIEBaseBitmap* bitmap) {
  {
    TIEMViewLock lock;
    TIEImageInfo* info = Info(idx);
    if (!info || !bitmap) return;
    // currentBitmap_ belongs to the pixels about to be replaced, so it is dropped here and fetched
    // again by RefetchCurrent after the lock is left.
    if (idx == selectedIndex_) currentBitmap_ = nullptr;
    DropLoadedParams(info->Uid);  // new pixels: a finished load's parameters are stale
    // The bitmap's own size is recorded as the original size, and ietThumb shrinking applies.
    StorePixels(info, bitmap, bitmap->GetWidth(), bitmap->GetHeight(), true);
    info->Corrupt = false;
  }
  RefetchCurrent(idx);
}

// Only the selected image has a current bitmap to refresh. If the image has no pixels, it is left
// null.
void TPixMView::RefetchCurrent(int idx) {
  if (idx != selectedIndex_) return;
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  currentBitmap_ = info && info->Image ? store_->GetBitmap(info->Image) : nullptr;
}

void TPixMView::SetImageEx(int idx, TBitmap* bitmap) {
  if (!bitmap) return;
  TIEBitmap wrapper;
  // The TBitmap is wrapped in a stack TIEBitmap that lasts only for this call.
  wrapper.EncapsulateTBitmap(bitmap);
  SetIEBitmapEx(idx, &wrapper);
}

void TPixMView::SetImage(int idx, TBitmap* bitmap) {
  SetImageEx(idx, bitmap);
  Update();
}

void TPixMView::SetImageRect(int idx, TBitmap* bitmap, int x1, int y1, int x2, int y2) {
  if (!bitmap || bitmap->GetWidth() < 1 || bitmap->GetHeight() < 1) return;
  {
    TIEMViewLock lock;
    TIEImageInfo* info = Info(idx);
    if (!info) return;
    const int mx = bitmap->GetWidth() - 1, my = bitmap->GetHeight() - 1;
    // Corners are clamped into the bitmap and ordered. For example, on a 200-wide bitmap, x1=-5
    // and x2=300 give columns 0..199 (width 200), and x1=150 with x2=20 swap to 20..150 (width
    // 131).
    x1 = std::clamp(x1, 0, mx);
    x2 = std::clamp(x2, 0, mx);
    y1 = std::clamp(y1, 0, my);
    y2 = std::clamp(y2, 0, my);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (idx == selectedIndex_) currentBitmap_ = nullptr;
    if (info->Image) {
      store_->ReleaseBitmapByImage(info->Image, false);
      store_->Delete(info->Image);
    }
    if (info->Cache) cache_->Delete(info->Cache);
    info->Cache = nullptr;
    // The rectangle is stored without thumbnail shrinking. The whole bitmap's size is recorded as
    // the original size.
    info->Image = store_->AddBitmapRect(bitmap, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    info->Width = info->Image ? x2 - x1 + 1 : 0;
    info->Height = info->Image ? y2 - y1 + 1 : 0;
    if (info->Image) {
      store_->SetImageOriginalWidth(info->Image, bitmap->GetWidth());
      store_->SetImageOriginalHeight(info->Image, bitmap->GetHeight());
    }
  }
  RefetchCurrent(idx);
  Update();
}

bool TPixMView::SetImageFromFile(int idx, const std::string& name) {
  if (!Info(idx)) return false;
  try {
    // An open or read failure raises an exception, which becomes false.
    TFileStream stream(name, fmOpenRead | fmShareDenyWrite);
    return SetImageFromStream(idx, &stream);
  } catch (const Exception&) {
    return false;
  }
}

bool TPixMView::SetImageFromStream(int idx, TStream* stream) {
  if (!Info(idx) || !stream) return false;
  TBitmap bitmap;
  // A 24-bit 1x1 target gives the loader a pf24bit bitmap to load into. ownIO_ stays attached to
  // it only until the detach below.
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(1, 1);
  ownIO_->SetAttachedBitmap(&bitmap);
  // In ietThumb mode, PrepareOwnIO asks the loader to fit the thumbnail size.
  PrepareOwnIO(GetImageBackground(idx));
  bool ok = false;
  try {
    ownIO_->LoadFromStream(stream);
    // An aborted load counts as failure even when no exception was thrown.
    ok = !ownIO_->Aborting;
  } catch (const Exception&) {
    ok = false;
  }
  // The image keeps what its file said about it.
  if (TIOParamsVals* record = GetPixMIO()->GetParams(idx)) record->Assign(ownIO_->IOParams);
  ownIO_->SetAttachedBitmap(nullptr);
  if (ok) {
    {
      TIEMViewLock lock;
      // The image's background becomes the one the loader reports.
      if (TIEImageInfo* info = Info(idx)) info->Background = ownIO_->GetReBackground();
    }
    SetImageEx(idx, &bitmap);
  }
  Update();
  return ok;
}

// Loads the image first if it has no pixels. The returned bitmap is handed out by the store;
// ReleaseBitmap or ReleaseCurrent writes it back.
TBitmap* TPixMView::GetBitmap(int idx) {
  if (!Info(idx)) return nullptr;
  if (!HasPixels(idx)) ObtainImageNow(idx);
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  return info && info->Image ? store_->GetBitmap(info->Image) : nullptr;
}

void TPixMView::ReleaseBitmap(int idx) {
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  if (!info || !info->Image) return;
  // WriteBack stores any edits and updates the size, and the cache entry, which may no longer
  // match, is deleted.
  WriteBack(info);
  if (info->Cache) {
    cache_->Delete(info->Cache);
    info->Cache = nullptr;
  }
}

void TPixMView::CopyToIEBitmap(int idx, TIEBitmap* bitmap) {
  if (!Info(idx) || !bitmap) return;
  if (!HasPixels(idx)) ObtainImageNow(idx);
  TIEMViewLock lock;
  TIEImageInfo* info = Info(idx);
  if (info && info->Image) store_->CopyToIEBitmap(info->Image, bitmap);
}

void TPixMView::PrepareOwnIO(TColor background) {
  ownIO_->SetReBackground(background);
  ownIO_->OnProgress = OnIOProgress;
  // Thumbnail mode lets JPEG decoding pick a reduced scale for the thumbW_ x thumbH_ target;
  // otherwise full size is decoded.
  ownIO_->IOParams->JPEG_Scale = StoreType == ietThumb ? ioJPEG_AUTOCALC : ioJPEG_FULLSIZE;
  ownIO_->IOParams->Width = thumbW_;
  ownIO_->IOParams->Height = thumbH_;
}

// Selection ---------------------------------------------------------------------------------------------

// Under the lock: a handed-out bitmap goes back, perhaps edited to
// another size.
void TPixMView::WriteBack(TIEImageInfo* info) {
  // The size is read again after the write-back, since the handed-out bitmap may have been edited
  // to another size.
  store_->ReleaseBitmapByImage(info->Image, true);
  info->Width = store_->GetImageWidth(info->Image);
  info->Height = store_->GetImageHeight(info->Image);
}

void TPixMView::ReleaseCurrent() {
  if (selectedIndex_ < 0) return;
  TIEMViewLock lock;
  if (TIEImageInfo* info = Info(selectedIndex_)) {
    // A write-back happens only when a bitmap was actually handed out for the selection.
    if (info->Image && currentBitmap_) WriteBack(info);
    if (info->Cache) {
      cache_->Delete(info->Cache);
      info->Cache = nullptr;
    }
  }
  currentBitmap_ = nullptr;
}

void TPixMView::SetSelectedItemNU(int idx) {
  // During playback, or for a bad index, the selection does not change.
  if (playing_ || idx < 0 || idx >= GetImageCount()) return;
  ReleaseCurrent();
  // With multi-select off, only selectedIndex_ changes. Without the multi-select key held, the
  // list becomes just {idx}.
  if (enableMultiSelect_) {
    if (!multiSelectHeld_) {
      multiSel_.clear();
    } else if (!batchSelect_) {
      // When held, picking an already-selected image removes it. For example, with {2,5} and 2
      // picked, the result is {5} with nothing current, or {5,2} with 2 current when
      // keepOnReselect_ is set.
      auto it = std::find(multiSel_.begin(), multiSel_.end(), idx);
      if (it != multiSel_.end()) {
        multiSel_.erase(it);
        if (!keepOnReselect_) {
          selectedIndex_ = -1;
          return;
        }
      }
    }
    multiSel_.push_back(idx);
  }
  // In a batch, indexes are only collected, duplicates included, and nothing becomes current until
  // EndSelectImages.
  if (batchSelect_) {
    selectedIndex_ = -1;
    return;
  }
  selectedIndex_ = idx;
  // GetBitmap may load the image now.
  currentBitmap_ = GetBitmap(idx);
}

void TPixMView::SetSelectedItem(int idx) {
  if (playing_) return;
  SetSelectedItemNU(idx);
  if (batchSelect_) return;
  Update();
  // The event gets selectedIndex_, which is -1 when the pick removed an image from the selection.
  if (OnImageSelect) OnImageSelect(this, selectedIndex_);
}

void TPixMView::DeselectNU() {
  ReleaseCurrent();
  selectedIndex_ = -1;
  // With multi-select off, multiSel_ is left as it is.
  if (enableMultiSelect_) multiSel_.clear();
}

void TPixMView::Deselect() {
  DeselectNU();
  Update();
}

void TPixMView::UnSelectImage(int idx) {
  if (!Info(idx)) return;
  if (idx == selectedIndex_) {
    ReleaseCurrent();
    selectedIndex_ = -1;
  }
  multiSel_.erase(std::remove(multiSel_.begin(), multiSel_.end(), idx), multiSel_.end());
  Update();
}

bool TPixMView::IsSelected(int idx) const {
  return std::find(multiSel_.begin(), multiSel_.end(), idx) != multiSel_.end();
}

void TPixMView::SelectAll() {
  if (!enableMultiSelect_) return;
  DeselectNU();
  const int n = GetImageCount();
  // Indexes 0..n-2 are added directly. The last is selected with the key treated as held, so it is
  // appended instead of clearing the list. For example, n=3 gives {0,1,2} with 2 current.
  for (int i = 0; i + 1 < n; ++i) multiSel_.push_back(i);
  const bool held = multiSelectHeld_;
  multiSelectHeld_ = true;
  if (n > 0) SetSelectedItemNU(n - 1);
  multiSelectHeld_ = held;
  Update();
}

void TPixMView::BeginSelectImages() {
  DeselectNU();
  // Until EndSelectImages, each SetSelectedItemNU only appends to multiSel_.
  batchSelect_ = true;
  multiSelectHeld_ = true;
}

void TPixMView::EndSelectImages() {
  batchSelect_ = false;
  multiSelectHeld_ = false;
  if (!multiSel_.empty()) {
    // The last index collected becomes current, if it still names an image.
    const int last = multiSel_.back();
    if (Info(last)) {
      selectedIndex_ = last;
      currentBitmap_ = GetBitmap(last);
    }
  }
  Update();
}

int TPixMView::GetMultiSelectedImages(int i) const {
  // -1 for positions outside the multi-selection.
  return i >= 0 && i < int(multiSel_.size()) ? multiSel_[size_t(i)] : -1;
}

// Properties -----------------------------------------------------------------------------------------

void TPixMView::SetBackGround(TColor colour) {
  TIEView::SetBackGround(colour);
  Update();
}

int TPixMView::UnLockPaint() {
  // The counter never goes below 0. A repaint follows whenever it is 0 afterwards, including when
  // it was already 0.
  if (paintLock_ > 0) --paintLock_;
  if (paintLock_ == 0) Update();
  return paintLock_;
}

int TPixMView::NPUnLockPaint() {
  // Same as UnLockPaint, but with no repaint.
  if (paintLock_ > 0) --paintLock_;
  return paintLock_;
}

void TPixMView::SetThumbWidth(int v) {
  // Sizes are kept at least 1, and the cache is cleared because it holds renderings made at the
  // old size.
  thumbW_ = std::max(v, 1);
  ClearCache();
  Update();
}

void TPixMView::SetThumbHeight(int v) {
  thumbH_ = std::max(v, 1);
  ClearCache();
  Update();
}

void TPixMView::SetHorizBorder(int v) {
  horizBorder_ = std::max(v, 0);
  Update();
}

void TPixMView::SetVertBorder(int v) {
  vertBorder_ = std::max(v, 0);
  Update();
}

void TPixMView::SetBottomGap(int v) {
  bottomGap_ = std::max(v, 0);
  Update();
}

void TPixMView::SetUpperGap(int v) {
  upperGap_ = std::max(v, 0);
  Update();
}

void TPixMView::SetDisplayMode(TIEMDisplayMode m) {
  // During playback the mode is only saved and displayMode_ keeps its value.
  if (playing_) {
    savedMode_ = m;
    return;
  }
  displayMode_ = m;
  Update();
}

void TPixMView::SetGridWidth(int v) {
  // Values below -1 are raised to -1.
  gridWidth_ = std::max(v, -1);
  Update();
}

void TPixMView::SetVisibleSelection(bool v) {
  VisibleSelection = v;
  Update();
}

void TPixMView::SetSelectionWidth(int v) {
  SelectionWidth = v;
  Update();
}

void TPixMView::SetSelectionColor(TColor c) {
  SelectionColor = c;
  Update();
}

void TPixMView::SetEnableMultiSelect(bool v) {
  if (v == enableMultiSelect_) return;
  enableMultiSelect_ = v;
  Update();
}

void TPixMView::SetStyle(TIEMStyle s) {
  if (s == Style) return;
  Style = s;
  Update();
}

void TPixMView::SetRemoveCorrupted(bool v) {
  removeCorrupted_ = v;
  Update();
}

void TPixMView::SetDrawImageBackground(bool v) {
  drawImageBackground_ = v;
  Update();
}

void TPixMView::SetThumbnailsBorderWidth(int v) {
  if (v == thumbnailsBorderWidth_) return;
  thumbnailsBorderWidth_ = v;
  Update();
}

void TPixMView::SetThumbnailsBorderColor(TColor c) {
  if (c == thumbnailsBorderColor_) return;
  thumbnailsBorderColor_ = c;
  Update();
}

void TPixMView::SetSelectionStyle(TIESStyle s) {
  if (s == SelectionStyle) return;
  SelectionStyle = s;
  Update();
}

void TPixMView::SetWallPaper(TPicture* picture) {
  // A null picture empties the wallpaper; otherwise the picture's content is assigned into the
  // view's own TPicture.
  if (picture)
    wallPaper_->Assign(picture);
  else
    wallPaper_->SetGraphic(nullptr);
  Update();
}

void TPixMView::SetWallPaperStyle(TIEWallPaperStyle style) {
  if (style == wallPaperStyle_) return;
  wallPaperStyle_ = style;
  Update();
}

// Components -----------------------------------------------------------------------------------------

TPixProc* TPixMView::GetPixProc() {
  // Created on first use, attached to this view, and given the current progress handler. The
  // destructor frees it.
  if (!pixProc_) {
    pixProc_ = new TPixProc(this);
    pixProc_->SetAttachedPix(this);
    pixProc_->OnProgress = onProgress_;
  }
  return pixProc_;
}

TPixMIO* TPixMView::GetPixMIO() {
  // Created on first use like GetPixProc. SetImageFromStream reaches it too, so it may exist
  // before any explicit call.
  if (!pixMIO_) {
    pixMIO_ = new TPixMIO(this);
    pixMIO_->SetAttachedMView(this);
    pixMIO_->OnProgress = onProgress_;
  }
  return pixMIO_;
}

void TPixMView::SetOnProgress(TIEProgressEvent event) {
  // Existing components are updated here. Ones created later take onProgress_ when they are made.
  onProgress_ = std::move(event);
  if (pixProc_) pixProc_->OnProgress = onProgress_;
  if (pixMIO_) pixMIO_->OnProgress = onProgress_;
}
