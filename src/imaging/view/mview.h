// TPixMView: a scrolling grid of thumbnails, or one image at a time.
//
// Each image of the list carries its source (a file name or an ID the
// program turns into a bitmap), a background, a frame delay and three
// captions; its pixels, once fetched, live in a store kept in a
// memory-mapped temporary file. Images that painting meets without pixels
// are loaded in the background by up to ThreadPoolSize long-lived loader
// threads (mview_load.cpp).
//
// Every image has a stable id besides its index. The request queue and the
// loaders name images by id, so a load that finishes after the list has
// changed lands in the right image, or nowhere when its image is gone.
// gThreadCS guards the image list, the stores, the queue, the loader list
// and the visible-id snapshot; the GUI thread alone touches the layout,
// the selection and the scroll state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/core/iedefs.h"
#include "imaging/core/ieview.h"
#include "imaging/core/ieviewparams.h"
#include "imaging/core/ievirtual.h"
#include "imaging/view/transition.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdi.h"
#include "platform/controls/stdctrls.h"

class TIEBaseBitmap;
class TIEBitmap;
class TIOParamsVals;
class TPicture;
class TPixIO;
class TPixMIO;
class TPixProc;
class TPixMView;
class TStream;

enum TIEStoreType { ietNormal, ietThumb };
enum TIEMDisplayMode { mdGrid, mdSingle };
enum TIEMStyle { iemsFlat, iemsACD };
enum TIESStyle { iessAround, iessACD };
enum TIEMTextPos { iemtpTop, iemtpBottom, iemtpInfo };
enum TIEWallPaperStyle { iewoNormal, iewoStretch, iewoTile };
enum TIESeek { iskLeft, iskRight, iskUp, iskDown, iskFirst, iskLast, iskPagDown, iskPagUp };

enum : unsigned { mmiScroll = 1u << 0, mmiSelect = 1u << 1 };
using TIEMMouseInteract = unsigned;
enum : unsigned { mkiMoveSelected = 1u << 0 };
using TIEMKeyInteract = unsigned;
enum : unsigned { iemoRegion = 1u << 0 };
using TIEMultiSelectionOptions = unsigned;

using TIEImageIDRequestEvent = std::function<void(TObject* Sender, int ID, TBitmap*& Bitmap)>;
using TIEImageDrawEvent = std::function<void(TObject* Sender, int idx, int Left, int Top, TCanvas* Canvas)>;
using TIEImageSelectEvent = std::function<void(TObject* Sender, int idx)>;
using TIEMProgressEvent = std::function<void(TObject* Sender, int per, int idx)>;
using TMViewChangeEvent = std::function<void(TObject* Sender, int Change)>;

// One caption of an image.
class TIEMText : public TObject {
 public:
  TIEMText(TComponent* owner, TIEMTextPos position);
  ~TIEMText() override;
  TIEMText(const TIEMText&) = delete;
  TIEMText& operator=(const TIEMText&) = delete;

  const std::string& GetCaption() const { return caption_; }
  // Grows the owning view's gaps to make room for the text.
  void SetCaption(const std::string& text);
  TFont* Font;
  TColor Background = clBtnFace;

 private:
  TComponent* owner_;
  TIEMTextPos position_;
  std::string caption_;
};

struct TIEImageInfo {
  PIEVirtualImageInfo Image = nullptr;  // pixels in the image store
  PIEVirtualImageInfo Cache = nullptr;  // scaled copy in the cache store
  // The stored pixels' size, kept here so that painting need not map them.
  int32_t Width = 0, Height = 0;
  int32_t X = 0, Y = 0, Row = 0, Col = 0;
  TColor Background = clBtnFace;
  std::string FileName;
  int32_t ID = -1;
  int32_t DelayTime = 0;
  TIEMText* TopText = nullptr;
  TIEMText* BottomText = nullptr;
  TIEMText* InfoText = nullptr;
  uint64_t Uid = 0;      // stable id, never reused
  bool Corrupt = false;  // its load failed; the pixels are a placeholder
};

class TPixMView : public TIEView {
 public:
  explicit TPixMView(TComponent* Owner);
  ~TPixMView() override;

  // Image list.
  int GetImageCount() const { return int(images_.size()); }
  void InsertImage(int idx);
  void InsertImageEx(int idx);
  int AppendImage();
  void DeleteImage(int idx);
  bool DeleteImageNU(int idx);
  void DeleteSelectedImages();
  // Moves the image; the multi-image components attached to the view move
  // its parameter record with it (the listeners know only inserts and
  // deletes).
  void MoveImage(int idx, int newidx);
  // Deletes every image from the front, each deletion told to the
  // listeners as DeleteImageNU tells it.
  void Clear();
  // The multi-image components whose records MoveImage moves; TPixMIO
  // adds itself while attached.
  void AddRecordKeeper(TPixMIO* mio);
  void RemoveRecordKeeper(TPixMIO* mio);
  int GetLastOp();
  int GetLastOpIdx() const { return lastOpIdx_; }
  // The list change being told to the listeners right now (1 insertion,
  // 2 deletion) and its index; 0 outside that call. Unlike GetLastOp it
  // does not reset, so every listener sees it.
  int GetToldOp() const { return toldOp_; }
  int GetToldOpIdx() const { return toldOpIdx_; }
  void PrepareSpaceFor(int width, int height, int bitcount, int count);

  // Per-image attributes; invalid indexes give 0 (-1 for the ID) and are
  // ignored by setters.
  int GetImageWidth(int idx);
  int GetImageHeight(int idx);
  int GetImageBitCount(int idx);
  int GetImageOriginalWidth(int idx);
  int GetImageOriginalHeight(int idx);
  void SetImageOriginalWidth(int idx, int v);
  void SetImageOriginalHeight(int idx, int v);
  int GetImageX(int idx) const;
  int GetImageY(int idx) const;
  int GetImageRow(int idx) const;
  int GetImageCol(int idx) const;
  void SetImageFileName(int idx, const std::string& name);
  std::string GetImageFileName(int idx);
  void SetImageID(int idx, int id);
  int GetImageID(int idx);
  void SetImageBackground(int idx, TColor c);
  TColor GetImageBackground(int idx);
  void SetImageDelayTime(int idx, int ms);
  int GetImageDelayTime(int idx);
  TIEMText* GetImageTopText(int idx);
  TIEMText* GetImageBottomText(int idx);
  TIEMText* GetImageInfoText(int idx);
  bool GetImageCorrupt(int idx);
  bool HasPixels(int idx);
  // The stable id of an image; 0 for an invalid index.
  uint64_t GetImageUid(int idx);

  // Pixels.
  void SetIEBitmapEx(int idx, TIEBaseBitmap* bitmap);
  void SetImageEx(int idx, TBitmap* bitmap);
  void SetImage(int idx, TBitmap* bitmap);
  void SetImageRect(int idx, TBitmap* bitmap, int x1, int y1, int x2, int y2);
  bool SetImageFromFile(int idx, const std::string& name);
  bool SetImageFromStream(int idx, TStream* stream);
  TBitmap* GetBitmap(int idx);
  void ReleaseBitmap(int idx);
  void CopyToIEBitmap(int idx, TIEBitmap* bitmap);
  TBitmap* GetFBitmap() override { return currentBitmap_; }

  // TIEView: the thumbnails have no alpha channel of their own.
  TIEMask* GetAlphaChannel() override { return nullptr; }
  void SetAlphaChannel(TIEMask*) override {}
  bool GetHasAlphaChannel() override { return false; }
  void RemoveAlphaChannel() override {}
  void LockPaint() override { ++paintLock_; }
  int UnLockPaint() override;
  int NPUnLockPaint() override;
  void SetBackGround(TColor colour) override;

  // Layout and scrolling.
  int32_t GetViewX() const { return viewX_; }
  int32_t GetViewY() const { return viewY_; }
  void SetViewX(int32_t x);
  void SetViewY(int32_t y);
  void SetViewXY(int32_t x, int32_t y);
  void GetMaxViewXY(int32_t& x, int32_t& y);
  int32_t GetMaximumViewX();
  int32_t GetMaximumViewY();
  int ImageAtPos(int x, int y);
  int ImageAtGridPos(int row, int col);
  int InsertingPoint(int x, int y);
  int GetImageVisibility(int idx);
  bool IsVisible(int idx);
  void UpdateCoords();
  void Update() override;
  void CenterSelected();
  void UpdateImage(int idx);
  int Columns();
  int32_t ContentWidth() const { return contentW_; }
  int32_t ContentHeight() const { return contentH_; }

  // Selection.
  int GetSelectedIndex() const { return selectedIndex_; }
  void SetSelectedItem(int idx);
  void SetSelectedItemNU(int idx);
  void Deselect();
  void DeselectNU();
  void UnSelectImage(int idx);
  bool IsSelected(int idx) const;
  void SelectAll();
  void BeginSelectImages();
  void EndSelectImages();
  int GetMultiSelectedImages(int i) const;
  int MultiSelectedImagesCount() const { return int(multiSel_.size()); }
  void SelectAtPos(int x, int y, TShiftState Shift);
  void SelectSeek(TIESeek s);

  // Loading (mview_load.cpp).
  bool ObtainImageNow(int idx);
  bool ObtainImageThreaded(int idx);
  virtual void ClearThreadsAndRequests();
  int QueuedCount();
  int LoaderCount();
  // True while anything is queued or loading, or a finished load has not
  // yet handed its file's parameters to the records.
  bool LoadsPending();

  // Painting and playback (mview_paint.cpp).
  void Paint() override;
  virtual void PaintTo(TCanvas* Canvas);
  void DrawImage(TCanvas* Canvas, TIEImageInfo* info, int idx, bool selected);
  void ClearImageCache(int idx);
  void ClearCache();
  void SetEnableImageCaching(bool v);
  bool GetEnableImageCaching() const { return enableImageCaching_; }
  bool GetPlaying() const { return playing_; }
  void SetPlaying(bool v);
  void PlayFrame();
  void CenterFrame();
  int GetVisibleFrame() const { return visibleFrame_; }
  // Shows frame idx, through TransitionEffect when it is not iettNone.
  void SetVisibleFrame(int idx);
  bool GetTransitionRunning() const;

  // Properties with effects.
  TScrollStyle GetScrollBars() const { return scrollBars_; }
  virtual void SetScrollBars(TScrollStyle s);
  int GetThumbWidth() const { return thumbW_; }
  int GetThumbHeight() const { return thumbH_; }
  void SetThumbWidth(int v);
  void SetThumbHeight(int v);
  int GetHorizBorder() const { return horizBorder_; }
  int GetVertBorder() const { return vertBorder_; }
  void SetHorizBorder(int v);
  void SetVertBorder(int v);
  int GetBottomGap() const { return bottomGap_; }
  int GetUpperGap() const { return upperGap_; }
  void SetBottomGap(int v);
  void SetUpperGap(int v);
  TIEMDisplayMode GetDisplayMode() const { return displayMode_; }
  void SetDisplayMode(TIEMDisplayMode m);
  int GetGridWidth() const { return gridWidth_; }
  void SetGridWidth(int v);
  void SetVisibleSelection(bool v);
  void SetSelectionWidth(int v);
  void SetSelectionColor(TColor c);
  void SetEnableMultiSelect(bool v);
  bool GetEnableMultiSelect() const { return enableMultiSelect_; }
  void SetStyle(TIEMStyle s);
  void SetSelectionStyle(TIESStyle s);
  // Images that cannot be loaded are deleted when painting meets them.
  bool GetRemoveCorrupted() const { return removeCorrupted_; }
  void SetRemoveCorrupted(bool v);
  // Cells are filled with their image's own Background.
  bool GetDrawImageBackground() const { return drawImageBackground_; }
  void SetDrawImageBackground(bool v);
  // The frame drawn round every cell.
  int GetThumbnailsBorderWidth() const { return thumbnailsBorderWidth_; }
  void SetThumbnailsBorderWidth(int v);
  TColor GetThumbnailsBorderColor() const { return thumbnailsBorderColor_; }
  void SetThumbnailsBorderColor(TColor c);
  // How many images the image store keeps mapped at once.
  int GetImageCacheSize() const { return imageCacheSize_; }
  void SetImageCacheSize(int v);
  // The image store, to look at.
  const TIEVirtualDIBList& ImageStore() const { return *store_; }
  // Painted where no cell is; a copy of the picture is kept.
  TPicture* GetWallPaper() { return wallPaper_.get(); }
  void SetWallPaper(TPicture* picture);
  TIEWallPaperStyle GetWallPaperStyle() const { return wallPaperStyle_; }
  void SetWallPaperStyle(TIEWallPaperStyle style);

  // The processing and multi-image components, made on first use, owned by
  // and attached to the view.
  TPixProc* GetPixProc();
  TPixMIO* GetPixMIO();
  void SetOnProgress(TIEProgressEvent event);
  const TIEProgressEvent& GetOnProgress() const { return onProgress_; }

  // Plain properties.
  TIEStoreType StoreType = ietNormal;
  TIEMMouseInteract MouseInteract = mmiSelect;
  TIEMKeyInteract KeyInteract = mkiMoveSelected;
  TIEMultiSelectionOptions MultiSelectionOptions = 0;
  bool VisibleSelection = true;
  int SelectionWidth = 3;
  TColor SelectionColor = TColor(0x0000FF);
  TIEMStyle Style = iemsACD;
  TIESStyle SelectionStyle = iessAround;
  TColor ThumbnailsBackground = clBtnFace;
  int ThreadPoolSize = 5;
  TIETransitionType TransitionEffect = iettNone;
  int TransitionDuration = 1000;
  TResampleFilter ThumbnailResampleFilter = rfFastLinear;
  bool EnableResamplingOnMinor = true;
  bool ScrollBarsAlwaysVisible = false;
  bool LoopPlayback = true;
  TIEScrollBarParams* HorzScrollBarParams;
  TIEScrollBarParams* VertScrollBarParams;

  TMViewChangeEvent OnViewChange;
  TIEImageIDRequestEvent OnImageIDRequest;
  TIEImageDrawEvent OnBeforeImageDraw;
  TIEImageDrawEvent OnImageDraw;
  TIEImageSelectEvent OnImageSelect;
  TIEProgressEvent OnIOProgress;
  TIEMProgressEvent OnDrawProgress;

  // The window timer of playback.
  static constexpr uintptr_t kPlayTimer = 1;

 protected:
  void Dispatch(TMessage& message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  virtual void ViewChange(int Change);

 private:
  struct TLoader;

  TIEImageInfo* Info(int idx) const;
  // An empty image store with ImageCacheSize as its mapping limit.
  std::unique_ptr<TIEVirtualDIBList> NewImageStore() const;
  int IndexOfUid(uint64_t uid) const;
  TIEImageInfo* NewInfo();
  void FreeInfo(TIEImageInfo* info);
  void RefetchCurrent(int idx);
  void ReleaseCurrent();
  void WriteBack(TIEImageInfo* info);
  void SetupScrollBar(int bar, int32_t maxV, int32_t view, int32_t clientSize, double& factor);
  void ScrollMessage(int bar, int code, int pos);
  // Under the lock; `shrink` applies StoreType (loaders have shrunk already).
  int StoreValue(int idx, int32_t (TIEVirtualDIBList::*get)(PIEVirtualImageInfo));
  // The own TPixIO's background, progress and JPEG scale for a load at once.
  void PrepareOwnIO(TColor background);
  void StorePixels(TIEImageInfo* info, TIEBaseBitmap* bitmap, int32_t originalW, int32_t originalH, bool shrink);
  // Draws the wallpaper; true when it covered the whole client area.
  bool PaintWallPaper(TCanvas* Canvas);

  // Loading.
  void AddLoaderThread();
  void WakeLoaders();
  void LoaderBody();
  TLoader* TakeRequest(std::string& name);
  // Under gThreadCS: loads and requests for images out of sight are dropped.
  void CancelHiddenLoads();
  void SweepQueue();
  void RefreshVisibleSnapshot();
  void LoaderFinished(TLoader* loader, TPixIO& io, TIEBitmap& bitmap, bool thrown);
  // On a loader thread: asks the GUI thread, once until it has answered,
  // to take what the loads delivered (LoadsDelivered).
  void PostLoadsDelivered();
  // On the GUI thread: repaints the cells that got pixels and hands over
  // the files' parameters.
  void LoadsDelivered();
  // What a cell paints in the client, its rings around it included.
  TRect CellRect(const TIEImageInfo* info) const;
  // On the GUI thread: what background loads read about their files goes
  // into the multi-image component's records; DropLoadedParams (under the
  // lock) forgets what a load left for an image whose pixels were replaced.
  void DeliverLoadedParams();
  void DropLoadedParams(uint64_t uid);

  std::vector<TIEImageInfo*> images_;
  std::unique_ptr<TIEVirtualDIBList> store_;
  std::unique_ptr<TIEVirtualDIBList> cache_;
  std::vector<int> multiSel_;
  std::unique_ptr<TPixIO> ownIO_;
  std::unique_ptr<TPicture> wallPaper_;
  TIEWallPaperStyle wallPaperStyle_ = iewoNormal;
  TPixProc* pixProc_ = nullptr;  // owned through the component tree
  TPixMIO* pixMIO_ = nullptr;    // owned through the component tree
  std::vector<TPixMIO*> recordKeepers_;
  TIEProgressEvent onProgress_;
  HDRAWDIB drawDib_ = 0;
  uint64_t nextUid_ = 1;

  int32_t viewX_ = 0, viewY_ = 0;
  int32_t contentW_ = 0, contentH_ = 0;
  double hFactor_ = 1.0, vFactor_ = 1.0;
  int selectedIndex_ = -1;
  TBitmap* currentBitmap_ = nullptr;
  int paintLock_ = 0;
  bool updating_ = false;
  bool destroying_ = false;
  bool doubleClick_ = false;
  TPoint downPoint_{0, 0};
  int32_t downViewX_ = 0, downViewY_ = 0;
  int downImage_ = -1, lastMoveImage_ = -1;
  bool multiSelectHeld_ = false;
  bool keepOnReselect_ = false;
  bool batchSelect_ = false;
  bool playing_ = false;
  bool frameStepping_ = false;
  int visibleFrame_ = 0;
  TIEMDisplayMode savedMode_ = mdGrid;
  int savedSelection_ = -1;
  int lastOp_ = 0, lastOpIdx_ = 0;
  int toldOp_ = 0, toldOpIdx_ = 0;
  void TellListChange(int op, int idx);
  bool enableImageCaching_ = true;
  // Made by the first transition; locks the painting while it runs.
  std::unique_ptr<TIETransitionEffects> transition_;

  TScrollStyle scrollBars_ = ssNone;
  int thumbW_ = 100, thumbH_ = 100;
  int horizBorder_ = 4, vertBorder_ = 4;
  int bottomGap_ = 0, upperGap_ = 0;
  TIEMDisplayMode displayMode_ = mdGrid;
  int gridWidth_ = 0;
  bool enableMultiSelect_ = false;
  int imageCacheSize_ = 10;
  bool removeCorrupted_ = false;
  bool drawImageBackground_ = false;
  int thumbnailsBorderWidth_ = 0;
  TColor thumbnailsBorderColor_ = clBtnFace;

  // Background loading; all under gThreadCS but the loaders' wake count
  // and quit flag (under wakeLock_), the delivery flag, an atomic the
  // loaders set, and the threads themselves (the GUI thread's).
  std::deque<uint64_t> queue_;
  std::vector<TLoader*> loaders_;
  std::set<uint64_t> visibleSnapshot_;
  struct TLoadParams {
    TIEStoreType Store = ietNormal;
    int32_t ThumbW = 100, ThumbH = 100;
    TResampleFilter Filter = rfFastLinear;
    int PoolSize = 5;
  } loadParams_;
  std::vector<std::thread> loaderThreads_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  uint64_t wakeCount_ = 0;   // under wakeLock_: requests queued so far
  bool loadersQuit_ = false;  // under wakeLock_
  std::atomic<bool> deliveryPosted_{false};
  // What a posted delivery call reaches: this view, or none once it is
  // being destroyed (both on the GUI thread).
  const std::shared_ptr<TPixMView*> self_ = std::make_shared<TPixMView*>(this);
  // Parameters of finished loads by image id, under gThreadCS, waiting for
  // the GUI thread (the records are the GUI thread's alone).
  std::vector<std::pair<uint64_t, std::unique_ptr<TIOParamsVals>>> loadedParams_;
  // Ids of the images background loads gave pixels since the GUI thread
  // last repainted, under gThreadCS.
  std::vector<uint64_t> deliveredUids_;
};
