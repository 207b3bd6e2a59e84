#include "imaging/io/imscan.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>

#include "imaging/core/iebitmap.h"
#include "imaging/io/imscancaps.h"
#include "imaging/io/ioparams.h"
#include "imaging/proc/iecolordepth.h"
#include "platform/controls/forms.h"
#include "platform/runtime/guicalls.h"
#include "platform/devices/sane.h"
#include "platform/devices/saneoptionsdialog.h"
#include "platform/devices/saneprogress.h"
#include "platform/devices/sanereader.h"
#include "platform/controls/timers.h"

namespace {

TIETWLastRun gLastRun;

// Rows handed over at once: about this many bytes, at least one row.
constexpr int32_t kStripBytes = 64 * 1024;

bool Load(TIETWainShared* shared) {
  if (!shared) return false;
  if (!shared->Loaded) shared->Loaded = SaneStart();
  return shared->Loaded;
}

// What the user sees: the model, and the device name that tells two of the
// same model apart, cut to the 33 characters a product name holds.
std::string ProductNameOf(const TSaneDevice& d) {
  std::string name = d.Model.empty() ? d.Name : d.Model + " (" + d.Name + ")";
  return name.substr(0, 33);
}

std::vector<TIETWIdentity> Sources() {
  std::vector<TIETWIdentity> list;
  for (const TSaneDevice& d : SaneDevices()) {
    TIETWIdentity id;
    id.Id = static_cast<int32_t>(list.size()) + 1;
    id.ProductName = ProductNameOf(d);
    id.Manufacturer = d.Vendor.substr(0, 33);
    id.ProductFamily = d.Type.substr(0, 33);
    id.Device = d.Name;
    if (!id.ProductName.empty()) list.push_back(id);
  }
  return list;
}

// One exchange with one source, from opening the library to closing the
// source; the destructor closes whatever is still open.
class TSession {
 public:
  explicit TSession(TIETWainShared* shared) : shared_(shared) {}
  ~TSession() { Close(); }

  void SetState(TIETWState s) {
    gLastRun.FinalState = state_ = s;
    gLastRun.HighestState = std::max(gLastRun.HighestState, s);
  }
  TIETWState State() const { return state_; }
  void Fail(int step, int code) {
    if (gLastRun.Failure.Step == 0) gLastRun.Failure = {step, code};
  }

  bool OpenManager() {
    if (!Load(shared_)) return false;
    SetState(twsLoaded);
    SetState(twsManagerOpen);
    return true;
  }

  // An empty name opens the first source.
  bool OpenSource(const std::string& productName) {
    std::vector<TIETWIdentity> list = Sources();
    auto it = std::find_if(list.begin(), list.end(), [&](const TIETWIdentity& id) {
      return productName.empty() || id.ProductName == productName;
    });
    if (it == list.end() || !Scanner.Open(it->Device)) {
      Fail(4, srFailed);
      return false;
    }
    SetState(twsSourceOpen);
    return true;
  }

  void Close() {
    if (state_ >= twsTransferReady) Scanner.Cancel();
    if (state_ >= twsSourceOpen) Scanner.Close();
    if (state_ > twsLoaded) SetState(twsLoaded);
  }

  TSaneHandle Scanner;

 private:
  TIETWainShared* shared_;
  TIETWState state_ = twsNothing;
};

std::string SelectedName(TIETWainParams* params) { return params->GetSourceName(params->SelectedSource); }

bool Failed(const std::string& why) {
  if (gLastRun.Message.empty()) gLastRun.Message = why;
  return false;
}

bool StopAsked(TProgressRec* progress) {
  if (progress && progress->Aborting && *progress->Aborting) return true;
  // The application's end request is left standing for its own loop.
  return Application && Application->Terminated();
}

void Report(TProgressRec* progress, int64_t rowsDone, int64_t lines) {
  if (!progress || !progress->OnProgress || lines <= 0) return;
  progress->OnProgress(progress->Sender, static_cast<int>(std::min<int64_t>(rowsDone, lines) * 100 / lines));
}

// The resolution the scan will have; read before it starts, as scanners
// answer no questions while they scan.
void ReadResolution(TSaneHandle& scanner, TIOParamsVals* io) {
  if (!io) return;
  double x = 0, y = 0;
  if (!scanner.GetNumber("x-resolution", x)) scanner.GetNumber("resolution", x);
  if (!scanner.GetNumber("y-resolution", y)) y = x;
  io->DPIX = static_cast<int32_t>(x + 0.5);
  io->DPIY = static_cast<int32_t>(y + 0.5);
}

void FillParams(TIOParamsVals* io, const TSaneFrame& f, int bpp, int32_t height) {
  if (!io) return;
  io->BitsPerSample = bpp == 1 ? 1 : 8;
  io->SamplesPerPixel = bpp == 1 || f.Format == sfGray ? 1 : 3;
  io->Width = f.PixelsPerLine;
  io->Height = height;
  io->SetColorMap(nullptr, 0);
  io->FileName.clear();  // scanners give no caption
}

// What the user sees of a scan while it runs: the progress window, when
// the source shows its indicators, with its cancel button. The window
// lives on the GUI thread whatever thread scans.
class TScanWatch {
 public:
  explicit TScanWatch(bool window) : shown_(window) {
    if (!shown_) return;
    GuiCallSend([state = state_] {
      state->Window = new TSaneProgressWindow(nullptr);
      state->Window->OnCancel = [state] { state->Cancel = true; };
      state->Window->Show();
    });
  }
  ~TScanWatch() {
    if (shown_) GuiCallSend([state = state_] {
      delete state->Window;
      state->Window = nullptr;
    });
  }
  TScanWatch(const TScanWatch&) = delete;
  TScanWatch& operator=(const TScanWatch&) = delete;

  void Show(int64_t done, int64_t total, int frame, int frames) {
    if (!shown_) return;
    auto show = [state = state_, done, total, frame, frames] {
      if (state->Window) state->Window->ShowBytes(done, total, frame, frames);
    };
    if (IsGuiThread())
      show();
    else
      GuiCallPost(show);
  }
  bool Cancelled() const { return state_->Cancel; }

 private:
  struct TState {
    TSaneProgressWindow* Window = nullptr;  // the GUI thread's alone
    std::atomic<bool> Cancel{false};
  };
  std::shared_ptr<TState> state_ = std::make_shared<TState>();
  const bool shown_;
};

// Lets the GUI thread's messages through while it waits for the scanner.
void LetMessagesThrough() {
  if (!IsGuiThread()) return;
  GuiCallsRun();
  if (Application) Application->ProcessMessages();
}

// Takes one frame of a started scan, reading it on a thread of its own, and
// hands each strip of whole rows to `store`. `frames` is 3 for the frames
// of a three-pass scan.
bool ReadFrame(TSession& s, const TSaneFrame& f, int frame, int frames, TProgressRec* progress, TScanWatch& watch,
               const std::function<bool(const uint8_t*, int32_t rows, int32_t top)>& store) {
  const int32_t rowsPerStrip = std::max<int32_t>(1, kStripBytes / f.BytesPerLine);
  std::vector<uint8_t> buffer(static_cast<size_t>(rowsPerStrip) * static_cast<size_t>(f.BytesPerLine));
  const int64_t total = f.Lines > 0 ? int64_t(f.Lines) * f.BytesPerLine : 0;
  const bool onGui = IsGuiThread();
  int64_t rowsDone = 0, bytes = 0;
  size_t filled = 0;

  // Hands the whole rows in the buffer over as one strip.
  auto handOver = [&]() {
    const int32_t rows = static_cast<int32_t>(filled / static_cast<size_t>(f.BytesPerLine));
    if (rows == 0) return true;
    if (rowsDone > INT32_MAX) return Failed("扫描的图像太长");
    if (!store(buffer.data(), rows, static_cast<int32_t>(rowsDone))) return false;
    const size_t used = static_cast<size_t>(rows) * static_cast<size_t>(f.BytesPerLine);
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(used), buffer.begin() + static_cast<std::ptrdiff_t>(filled),
              buffer.begin());
    filled -= used;
    rowsDone += rows;
    if (f.Lines > 0) Report(progress, int64_t(frame - 1) * f.Lines + rowsDone, int64_t(frames) * f.Lines);
    return true;
  };

  TSaneReader reader(s.Scanner);
  for (;;) {
    int32_t got = 0;
    TSaneResult r = reader.Take(buffer.data() + filled, static_cast<int32_t>(buffer.size() - filled), got,
                                onGui ? 10 : 100);
    filled += static_cast<size_t>(got);
    bytes += got;
    if (got > 0) watch.Show(bytes, total, frame, frames);
    // A cancel pressed meanwhile wins, even over the last bytes.
    if (StopAsked(progress) || watch.Cancelled()) {
      reader.Cancel();
      gLastRun.Cancelled = watch.Cancelled();
      return false;
    }
    if (r == srEof) return handOver();
    if (r != srOk) {
      s.SetState(r == srCancelled ? twsTransferring : twsTransferReady);
      if (r == srCancelled || watch.Cancelled()) {
        gLastRun.Cancelled = true;
        return false;
      }
      return Failed("扫描仪读取图像失败");
    }
    if (filled == buffer.size() && !handOver()) return false;
    if (StopAsked(progress) || watch.Cancelled()) {
      reader.Cancel();
      gLastRun.Cancelled = watch.Cancelled();
      return false;
    }
    LetMessagesThrough();
  }
}

// Takes one picture from a started scan into `bitmap`: one frame, or the
// red, green and blue frames of a three-pass scan. True when all of it
// arrived.
bool TransferOne(TSession& s, TIEBitmap* bitmap, TIOParamsVals* io, TProgressRec* progress, TScanWatch& watch) {
  TSaneFrame f;
  if (!s.Scanner.Parameters(f)) return Failed("扫描仪没有给出图像参数");
  std::string why;
  const int bpp = IETW_FrameStripBits(f, why);
  if (!bpp) return Failed(why);
  if (f.Lines == 0) return Failed("扫描仪送来的图像没有行");
  const bool threePass = f.Format == sfRed || f.Format == sfGreen || f.Format == sfBlue;
  const int frames = threePass ? 3 : 1;
  const bool unknownSize = f.Lines < 0;
  const TSaneFrame first = f;
  gLastRun.Vanilla = bpp == 1;  // one-bit scans mark black with a set bit
  const TIEPixelFormat format = bpp == 1 ? ie1g : ie24RGB;
  if (!unknownSize) bitmap->Allocate(f.PixelsPerLine, f.Lines, format);
  FillParams(io, f, bpp, unknownSize ? 0 : f.Lines);
  TIETWStripList kept(IETW_MaxUnknownSizeBytes);
  int64_t height = 0;
  s.SetState(twsTransferring);
  for (int frame = 1;; ++frame) {
    if (frame > 1) {
      // The next frame of a three-pass scan: one colour of the same size.
      if (s.Scanner.Start() != srOk || !s.Scanner.Parameters(f)) return Failed("扫描仪没有送来下一遍的图像");
      const bool sameShape = f.PixelsPerLine == first.PixelsPerLine && f.Lines == first.Lines &&
                             f.Depth == first.Depth && (f.Format == sfRed || f.Format == sfGreen || f.Format == sfBlue);
      if (!sameShape || !IETW_FrameStripBits(f, why)) return Failed("扫描仪三遍送来的图像不一致");
    }
    int64_t rows = 0;
    auto store = [&](const uint8_t* bytes, int32_t n, int32_t top) {
      TIETWStrip strip;
      if (!IETW_FrameToStrip(f, bytes, n, top, strip)) return Failed("扫描仪送来的图像无法转换");
      rows = int64_t(top) + n;
      if (unknownSize) return kept.Add(std::move(strip)) ? true : Failed("扫描的图像太大");
      IETW_PasteStrip(bitmap, strip, threePass ? 8 : bpp);
      return true;
    };
    if (!ReadFrame(s, f, frame, frames, progress, watch, store)) return false;
    height = std::max(height, rows);
    if (f.LastFrame) break;
    if (frame == 3) return Failed("扫描仪送来的图像遍数太多");
  }
  if (unknownSize) {
    // The height is known now: paste what was kept.
    if (height <= 0 || height > INT32_MAX) return Failed("扫描的图像没有行");
    bitmap->Allocate(first.PixelsPerLine, static_cast<int>(height), format);
    if (io) io->Height = static_cast<int32_t>(height);
    for (const TIETWStrip& strip : kept.Strips()) IETW_PasteStrip(bitmap, strip, threePass ? 8 : bpp);
  }
  return true;
}

// The source's own dialog, on the GUI thread; false when the user cancels.
// What it set becomes the parameters' resolution and pixel type.
bool RunSourceDialog(TSaneHandle& scanner, const std::string& caption, TIETWainParams* params) {
  bool ok = false;
  GuiCallSend([&] {
    TSaneOptionsDialog dialog(nullptr, scanner, caption);
    ok = dialog.Execute();
  });
  if (!ok) {
    gLastRun.Cancelled = true;
    return false;
  }
  IETW_ReadChosenSettings(scanner, params->Capabilities);
  return true;
}

}  // namespace

const TIETWLastRun& IETW_LastRun() { return gLastRun; }

bool IETW_Acquire(TIEBitmap* bitmap, bool multi, const TIETWMultiCallBack& onImage, TIETWainParams* params,
                  TIOParamsVals* ioParams, TProgressRec* progress, TIETWainShared* shared) {
  gLastRun = TIETWLastRun();
  if (!params || (!multi && !bitmap)) return false;
  std::string source = SelectedName(params);
  TSession s(shared);
  if (!s.OpenManager() || !s.OpenSource(source)) return false;
  IETW_SendCapabilities(s.Scanner, params->Capabilities);
  if (params->ShowSourceDialog && !RunSourceDialog(s.Scanner, source, params)) return false;
  s.SetState(twsEnabled);
  TScanWatch watch(params->Capabilities.Indicators);
  bool acquired = false;
  do {
    ReadResolution(s.Scanner, ioParams);
    TSaneResult started = s.Scanner.Start();
    if (started != srOk) {
      s.Fail(5, started);
      // After a feeder's pages an empty feeder is the normal end.
      if (!acquired && started != srCancelled) Failed("扫描仪无法开始扫描");
      break;
    }
    s.SetState(twsTransferReady);
    std::unique_ptr<TIEBitmap> own;
    TIEBitmap* target = bitmap;
    if (multi) {
      own = std::make_unique<TIEBitmap>();
      target = own.get();
    }
    bool got = TransferOne(s, target, ioParams, progress, watch);
    // Each picture ends its scan; the next page starts a new one.
    s.Scanner.Cancel();
    s.SetState(twsEnabled);
    if (!got) break;
    if (gLastRun.Vanilla && target->GetPixelFormat() == ie1g) _Negative1BitEx(target);
    acquired = true;
    if (multi && onImage) onImage(target, ioParams);
    // Only a feeder has further pages.
  } while (multi && params->Capabilities.FeederEnabled && !StopAsked(progress));
  s.Close();
  return acquired;
}

// A modeless acquisition: a timer of the message loop that scans one page
// each time it fires, so the pages arrive on the GUI thread between the
// program's other work. It frees itself when the pages end.
class TIETWModeless : public TTimer {
 public:
  TIETWModeless(TIETWainShared* shared, TIOParamsVals* io, TIETWMultiCallBack onImage, TIETWCloseCallBack onClose)
      : TTimer(nullptr), session_(shared), io_(io), onImage_(std::move(onImage)), onClose_(std::move(onClose)) {
    SetEnabled(false);
    SetInterval(1);
    Live().insert(this);
  }
  ~TIETWModeless() override { Live().erase(this); }

  static std::set<TIETWModeless*>& Live() {
    static std::set<TIETWModeless*> live;
    return live;
  }

  bool Open(TIETWainParams* params) {
    const std::string source = SelectedName(params);
    if (!session_.OpenManager() || !session_.OpenSource(source)) return false;
    IETW_SendCapabilities(session_.Scanner, params->Capabilities);
    if (params->ShowSourceDialog && !RunSourceDialog(session_.Scanner, source, params)) return false;
    session_.SetState(twsEnabled);
    feeder_ = params->Capabilities.FeederEnabled;
    SetEnabled(true);
    return true;
  }

  // Ends it now; inside a page's call it ends when that call returns.
  void Close() {
    if (inPage_) {
      closeAsked_ = true;
      return;
    }
    delete this;
  }

 protected:
  void Timer() override {
    SetEnabled(false);  // one page at a time, whatever the page's call does
    // The scan lets messages through: a close meanwhile waits for its end.
    inPage_ = true;
    bool more = ScanPage();
    inPage_ = false;
    if (closeAsked_) {
      delete this;  // the owner closed it from the page's call: no close call
      return;
    }
    if (more) {
      SetEnabled(true);
      return;
    }
    TIETWCloseCallBack onClose = onClose_;
    delete this;  // nothing of this object is touched from here on
    if (onClose) onClose();
  }

 private:
  // Scans one page and hands it over; true when another page may follow.
  bool ScanPage() {
    ReadResolution(session_.Scanner, io_);
    TSaneResult started = session_.Scanner.Start();
    if (started != srOk) return false;  // the feeder is empty, or the scanner failed
    session_.SetState(twsTransferReady);
    TIEBitmap page;
    TScanWatch noWindow(false);
    bool got = TransferOne(session_, &page, io_, nullptr, noWindow);
    session_.Scanner.Cancel();
    session_.SetState(twsEnabled);
    if (!got) return false;
    if (gLastRun.Vanilla && page.GetPixelFormat() == ie1g) _Negative1BitEx(&page);
    if (onImage_) onImage_(&page, io_);
    return feeder_ && !StopAsked(nullptr);
  }

  TSession session_;
  TIOParamsVals* io_;
  TIETWMultiCallBack onImage_;
  TIETWCloseCallBack onClose_;
  bool feeder_ = false;
  bool inPage_ = false;
  bool closeAsked_ = false;
};

TIETWModeless* IETWAINAcquireOpen(TIETWainParams* params, TIETWainShared* shared, TIOParamsVals* ioParams,
                                  const TIETWMultiCallBack& onImage, const TIETWCloseCallBack& onClose) {
  gLastRun = TIETWLastRun();
  if (!params) return nullptr;
  auto acquisition = std::make_unique<TIETWModeless>(shared, ioParams, onImage, onClose);
  if (!acquisition->Open(params)) return nullptr;
  return acquisition.release();
}

void IETWAINAcquireClose(TIETWModeless* acquisition) {
  if (acquisition && TIETWModeless::Live().count(acquisition)) acquisition->Close();
}

void IETW_GetSourceList(std::vector<TIETWIdentity>& list, TIETWainShared* shared) {
  list.clear();
  if (Load(shared)) list = Sources();
}

std::string IETW_GetDefaultSource(TIETWainShared* shared) {
  if (!Load(shared)) return "";
  std::vector<TIETWIdentity> list = Sources();
  return list.empty() ? "" : list.front().ProductName;
}

bool IETW_GetCapabilities(TIETWainParams* params, TIETWSourceCaps& caps, bool setting, TIETWainShared* shared) {
  if (!params) return false;
  std::string source = SelectedName(params);
  TSession s(shared);
  if (!s.OpenManager() || !s.OpenSource(source)) {
    // No scanner: empty lists, the scalings 1.0 and orientation 0.
    TSaneHandle none;
    IETW_ReadCapabilities(none, caps, setting);
    return false;
  }
  if (setting) IETW_SendCapabilities(s.Scanner, caps);
  IETW_ReadCapabilities(s.Scanner, caps, setting);
  return true;
}

void IETW_FreeResources(TIETWainShared* shared) {
  if (!shared || !shared->Loaded) return;
  SaneStop();
  shared->Loaded = false;
}
