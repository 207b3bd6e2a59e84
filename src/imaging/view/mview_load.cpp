// Fetching the thumbnail view's images: at once on the GUI thread, or in
// the background by up to ThreadPoolSize long-lived loader threads, each
// with a TPixIO and a decode picture of its own that it keeps from load to
// load.
//
// Requests and loaders name their image by its stable id, never by its
// index, so inserting, deleting or moving images while loads run cannot
// make a load land in another image. The loaders never look at the
// layout: they work from the set of visible ids that the GUI thread
// publishes under gThreadCS. No lock is held while a picture is decoded,
// while a program's callback runs or while a thread is waited for.
#include <algorithm>

#include "imaging/core/iebitmap.h"
#include "imaging/io/pixio.h"
#include "imaging/view/mview.h"
#include "imaging/view/pixmio.h"
#include "imaging/view/mview_fit.h"
#include "imaging/view/mview_lock.h"
#include "platform/runtime/guicalls.h"
#include "platform/runtime/kernel.h"

// One background load, listed in loaders_ while its loader runs it. State
// is read and written under gThreadCS; Cancel is also read by the decode.
struct TPixMView::TLoader {
  uint64_t Target = 0;  // the image's stable id
  int State = 0;        // 0 loading, -2 cancelled
  std::atomic<bool> Cancel{false};
  // What the GUI thread had set when the load started.
  TIEStoreType Store = ietNormal;
  int32_t ThumbW = 1, ThumbH = 1;
  TResampleFilter Filter = rfFastLinear;
  TColor Background = clBtnFace;
};

namespace {

// A failed load still gives its image pixels, so that it is not fetched
// again: a cell-sized picture in the image's background colour.
void FillPlaceholder(TIEBitmap* bitmap, int32_t w, int32_t h, TColor colour) {
  bitmap->Allocate(std::max(w, 1), std::max(h, 1), ie24RGB);
  const uint32_t rgb = ColorToRGB(colour);
  const TRGB px{uint8_t((rgb >> 16) & 0xFF), uint8_t((rgb >> 8) & 0xFF), uint8_t(rgb & 0xFF)};
  for (int y = 0; y < bitmap->GetHeight(); ++y) {
    auto* row = reinterpret_cast<TRGB*>(bitmap->GetScanLine(y));
    std::fill(row, row + bitmap->GetWidth(), px);
  }
}

}  // namespace

// The loaders ----------------------------------------------------------------------------------------------

// On the GUI thread: one more loader while fewer run than the pool allows.
void TPixMView::AddLoaderThread() {
  if (int(loaderThreads_.size()) < ThreadPoolSize) loaderThreads_.emplace_back([this] { LoaderBody(); });
}

void TPixMView::WakeLoaders() {
  {
    std::lock_guard<std::mutex> hold(wakeLock_);
    ++wakeCount_;
  }
  wake_.notify_one();
}

void TPixMView::LoaderBody() {
  TPixIO io(nullptr);
  TIEBitmap bitmap;
  io.SetAttachedIEBitmap(&bitmap);
  TLoader* current = nullptr;
  // A cancelled load stops at its next progress step.
  io.OnProgress = [&io, &current](TObject*, int) {
    if (current && current->Cancel.load()) io.Aborting = true;
  };
  for (;;) {
    uint64_t seen = 0;
    {
      std::lock_guard<std::mutex> hold(wakeLock_);
      if (loadersQuit_) return;
      seen = wakeCount_;
    }
    std::string name;
    current = TakeRequest(name);
    if (!current) {
      // A request queued since `seen` was read has changed the count.
      std::unique_lock<std::mutex> hold(wakeLock_);
      wake_.wait(hold, [&] { return loadersQuit_ || wakeCount_ != seen; });
      continue;
    }
    io.SetReBackground(current->Background);
    io.IOParams->JPEG_Scale = current->Store == ietThumb ? ioJPEG_AUTOCALC : ioJPEG_FULLSIZE;
    io.IOParams->Width = current->ThumbW;
    io.IOParams->Height = current->ThumbH;
    // A failed load must not find the last load's picture.
    bitmap.FreeImage();
    bool thrown = false;
    try {
      io.LoadFromFile(name);
    } catch (...) {
      thrown = true;
    }
    LoaderFinished(current, io, bitmap, thrown);
    current = nullptr;
  }
}

// The next request in sight, listed as a running load; null when none is
// queued or as many loads run as the pool allows.
TPixMView::TLoader* TPixMView::TakeRequest(std::string& name) {
  TIEMViewLock lock;
  SweepQueue();
  while (!queue_.empty() && int(loaders_.size()) < loadParams_.PoolSize) {
    const uint64_t uid = queue_.front();
    queue_.pop_front();
    TIEImageInfo* info = Info(IndexOfUid(uid));
    if (!info || info->Image || info->FileName.empty()) continue;
    auto* loader = new TLoader();
    loader->Target = uid;
    loader->Store = loadParams_.Store;
    loader->ThumbW = loadParams_.ThumbW;
    loader->ThumbH = loadParams_.ThumbH;
    loader->Filter = loadParams_.Filter;
    loader->Background = info->Background;
    loaders_.push_back(loader);
    name = info->FileName;
    return loader;
  }
  return nullptr;
}

// Under the lock: loads of images gone out of sight stop.
void TPixMView::CancelHiddenLoads() {
  for (TLoader* loader : loaders_)
    if (loader->State == 0 && !visibleSnapshot_.count(loader->Target)) {
      loader->State = -2;
      loader->Cancel = true;
    }
}

// Under the lock.
void TPixMView::SweepQueue() {
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [this](uint64_t uid) { return !visibleSnapshot_.count(uid); }),
               queue_.end());
}

// The GUI thread's picture of what is on screen, for the loaders.
void TPixMView::RefreshVisibleSnapshot() {
  std::set<uint64_t> visible;
  const int n = GetImageCount();
  for (int i = 0; i < n; ++i)
    if (IsVisible(i)) visible.insert(images_[size_t(i)]->Uid);
  TIEMViewLock lock;
  visibleSnapshot_.swap(visible);
  loadParams_ = {StoreType, thumbW_, thumbH_, ThumbnailResampleFilter, std::max(ThreadPoolSize, 0)};
  CancelHiddenLoads();
}

// On the loader thread, at the end of its load.
void TPixMView::LoaderFinished(TLoader* loader, TPixIO& io, TIEBitmap& bitmap, bool thrown) {
  bool failed = false;
  std::unique_ptr<TIEBitmap> thumb;
  std::unique_ptr<TIOParamsVals> params;
  if (!loader->Cancel.load()) {
    // The loader's own parameters, copied here: the records they go to
    // belong to the GUI thread.
    params = std::make_unique<TIOParamsVals>(nullptr);
    params->Assign(io.IOParams);
    failed = thrown || io.Aborting || bitmap.GetWidth() < 1 || bitmap.GetHeight() < 1;
    if (failed) {
      thumb = std::make_unique<TIEBitmap>();
      FillPlaceholder(thumb.get(), loader->ThumbW, loader->ThumbH, loader->Background);
    } else if (loader->Store == ietThumb) {
      // Shrunk before the lock is taken.
      thumb.reset(IEMMakeThumbnail(&bitmap, loader->ThumbW, loader->ThumbH, loader->Filter));
    }
  }
  bool delivered = false;
  {
    TIEMViewLock lock;
    TIEImageInfo* info = Info(IndexOfUid(loader->Target));
    // A cancelled load, an image gone or one fetched meanwhile: dropped.
    if (loader->State == 0 && !destroying_ && info && !info->Image) {
      TIEBaseBitmap* result = thumb ? thumb.get() : &bitmap;
      StorePixels(info, result, failed ? 0 : bitmap.GetWidth(), failed ? 0 : bitmap.GetHeight(), false);
      info->Corrupt = failed;
      if (!failed) info->Background = io.GetReBackground();
      if (params) loadedParams_.emplace_back(loader->Target, std::move(params));
      deliveredUids_.push_back(loader->Target);
      delivered = true;
    }
    loaders_.erase(std::remove(loaders_.begin(), loaders_.end(), loader), loaders_.end());
    delete loader;
  }
  if (delivered) PostLoadsDelivered();
}

void TPixMView::PostLoadsDelivered() {
  if (deliveryPosted_.exchange(true)) return;
  GuiCallPost([self = self_] {
    if (TPixMView* view = *self) view->LoadsDelivered();
  });
}

void TPixMView::LoadsDelivered() {
  // Cleared first: a load that ends from here on posts a call of its own.
  deliveryPosted_ = false;
  std::vector<uint64_t> delivered;
  {
    TIEMViewLock lock;
    delivered.swap(deliveredUids_);
  }
  // Only the cells that changed: the others keep what they show.
  for (uint64_t uid : delivered)
    if (const TIEImageInfo* info = Info(IndexOfUid(uid))) {
      const TRect cell = CellRect(info);
      InvalidateRect(&cell, !(ControlStyle & csOpaque));
    }
  DeliverLoadedParams();
}

TRect TPixMView::CellRect(const TIEImageInfo* info) const {
  const int ring = std::max({SelectionWidth, thumbnailsBorderWidth_, 1});
  const int left = info->X - viewX_, top = info->Y - viewY_;
  return {left - ring, top - ring, left + thumbW_ + ring, top + thumbH_ + ring};
}

void TPixMView::DeliverLoadedParams() {
  std::vector<std::pair<uint64_t, std::unique_ptr<TIOParamsVals>>> delivered;
  {
    TIEMViewLock lock;
    delivered.swap(loadedParams_);
  }
  if (delivered.empty()) return;
  // By id: an image moved meanwhile gets its own parameters, one deleted
  // none, and no other image takes them.
  for (auto& [uid, params] : delivered)
    if (TIOParamsVals* record = GetPixMIO()->GetParams(IndexOfUid(uid))) record->Assign(params.get());
}

// Under the lock.
void TPixMView::DropLoadedParams(uint64_t uid) {
  loadedParams_.erase(std::remove_if(loadedParams_.begin(), loadedParams_.end(),
                                     [uid](const auto& entry) { return entry.first == uid; }),
                      loadedParams_.end());
}

// Fetching ---------------------------------------------------------------------------------------------------

bool TPixMView::ObtainImageNow(int idx) {
  uint64_t uid = 0;
  int id = -1;
  std::string name;
  TColor background;
  {
    TIEMViewLock lock;
    TIEImageInfo* info = Info(idx);
    if (!info) return false;
    uid = info->Uid;
    id = info->ID;
    name = info->FileName;
    background = info->Background;
  }
  if (id >= 0 && OnImageIDRequest) {
    TBitmap* bitmap = nullptr;
    OnImageIDRequest(this, id, bitmap);
    const int at = IndexOfUid(uid);
    if (bitmap && at >= 0) SetImageEx(at, bitmap);
    return true;
  }
  if (name.empty()) return true;
  TIEBitmap bitmap;
  ownIO_->SetAttachedIEBitmap(&bitmap);
  PrepareOwnIO(background);
  bool ok = false;
  try {
    ownIO_->LoadFromFile(name);
    ok = !ownIO_->Aborting && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0;
  } catch (const Exception&) {
    ok = false;
  }
  // The image keeps what its file said about it.
  if (TIOParamsVals* record = GetPixMIO()->GetParams(IndexOfUid(uid))) record->Assign(ownIO_->IOParams);
  ownIO_->SetAttachedIEBitmap(nullptr);
  if (!ok) return false;
  {
    TIEMViewLock lock;
    const int at = IndexOfUid(uid);
    TIEImageInfo* info = Info(at);
    if (!info) return false;
    info->Background = ownIO_->GetReBackground();
    DropLoadedParams(uid);  // the record holds this load's parameters
    if (at == selectedIndex_) currentBitmap_ = nullptr;
    StorePixels(info, &bitmap, bitmap.GetWidth(), bitmap.GetHeight(), true);
    info->Corrupt = false;
  }
  RefetchCurrent(IndexOfUid(uid));
  return true;
}

bool TPixMView::ObtainImageThreaded(int idx) {
  DeliverLoadedParams();
  bool result = false, wake = false;
  {
    TIEMViewLock lock;
    TIEImageInfo* info = Info(idx);
    if (info) {
      if (info->Image) {
        result = true;
      } else {
        visibleSnapshot_.insert(info->Uid);  // it is being painted
        SweepQueue();
        const bool queued = std::find(queue_.begin(), queue_.end(), info->Uid) != queue_.end();
        const bool loading = std::any_of(loaders_.begin(), loaders_.end(), [info](TLoader* l) {
          return l->State == 0 && l->Target == info->Uid;
        });
        if (queued || loading) {
          result = true;
        } else if ((info->ID >= 0 && OnImageIDRequest) || info->FileName.empty()) {
          result = false;
        } else {
          queue_.push_back(info->Uid);
          result = wake = true;
        }
      }
    }
  }
  if (wake) {
    AddLoaderThread();
    WakeLoaders();
  }
  return result;
}

void TPixMView::ClearThreadsAndRequests() {
  {
    TIEMViewLock lock;
    queue_.clear();
    for (TLoader* loader : loaders_)
      if (loader->State == 0) {
        loader->State = -2;
        loader->Cancel = true;
      }
  }
  // At most a second for the cancelled loads to stop.
  for (int n = 0; n < 100 && LoaderCount() > 0; ++n) Sleep(10);
}

int TPixMView::QueuedCount() {
  TIEMViewLock lock;
  return int(queue_.size());
}

int TPixMView::LoaderCount() {
  TIEMViewLock lock;
  return int(loaders_.size());
}

bool TPixMView::LoadsPending() {
  TIEMViewLock lock;
  return !queue_.empty() || !loaders_.empty() || !loadedParams_.empty();
}
