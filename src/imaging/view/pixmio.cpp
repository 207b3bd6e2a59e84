// TPixMIO: frames of GIF, TIFF and AVI files in and out of a thumbnail view.
#include "imaging/view/pixmio.h"

#include <algorithm>
#include <cctype>

#include "imaging/core/iebitmap.h"
#include "imaging/core/iemask.h"
#include "imaging/core/ieview.h"
#include "imaging/io/avifile.h"
#include "imaging/io/giffilter.h"
#include "imaging/io/ieformats.h"
#include "imaging/io/tiffilt.h"
#include "platform/runtime/savestream.h"
#include "imaging/io/pixio.h"
#include "imaging/io/twainparams.h"
#include "imaging/view/mview.h"
#include "platform/graphics/graphics.h"

namespace {

// The view's list operations, as GetToldOp reports them.
constexpr int kOpInsert = 1, kOpDelete = 2;
// Thumbnail frame time of TIFF pages and scanned pages.
constexpr int kPageDelayMs = 100;

// Returns the extension with its dot, lower-cased, so "Pic.TIFF" gives ".tiff"; a name with no
// dot, or whose last dot is in a directory part such as "dir.x/file", gives an empty string.
std::string LowerExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = name.substr(dot);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Packs red into the low byte, then green, then blue: r=1, g=2, b=3 gives 0x030201.
TColor ColorOf(const TRGB& rgb) { return TColor(rgb.r | (rgb.g << 8) | (rgb.b << 16)); }

}  // namespace

TPixMIO::TPixMIO(TComponent* owner)
    : TComponent(owner), scanParams_(std::make_unique<TIOParamsVals>(nullptr)), previewFont_(std::make_unique<TFont>()) {
  // Owned as a raw pointer and deleted in the destructor.
  TWainParams = new TIETWainParams(this, true);
}

TPixMIO::~TPixMIO() {
  // A session left open would hand its next page to a freed component.
  AcquireClose();
  // Unregisters the lambda that captures this, so the view cannot call OnBitmapChange on a freed
  // component.
  StopListening();
  delete TWainParams;
}

void TPixMIO::SetPreviewFont(TFont* font) {
  if (font) previewFont_->Assign(font);
}

// The parameter list ------------------------------------------------------------------------

void TPixMIO::StopListening() {
  if (!view_) return;
  // All three links made by SetAttachedMView are undone here; listener_ -1 and a null view_ mark
  // the detached state that every other method checks.
  view_->RemoveBitmapChangeEvent(listener_);
  view_->RemoveFreeNotification(this);
  view_->RemoveRecordKeeper(this);
  listener_ = -1;
  view_ = nullptr;
}

void TPixMIO::SetAttachedMView(TPixMView* view) {
  // Detaches any former view first, so only one view at a time drives the records.
  StopListening();
  if (!view) return;
  view_ = view;
  view->FreeNotification(this);
  view->AddRecordKeeper(this);
  // The lambda captures this; StopListening or the destroying path must remove it. The loop that
  // follows appends copies until each image has a record.
  listener_ = view->RegisterBitmapChangeEvent(
      [this](TObject* sender, bool destroying) { OnBitmapChange(sender, destroying); });
  while (GetParamsCount() < view->GetImageCount()) InsertIOParam(GetParamsCount());
}

void TPixMIO::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The view is being freed, so it is only forgotten; nothing is unregistered on it.
  if (operation == opRemove && view_ && component == view_) {
    listener_ = -1;
    view_ = nullptr;
  }
}

void TPixMIO::OnBitmapChange(TObject*, bool Destroying) {
  if (!view_) return;
  if (Destroying) {
    // The view is inside its own destructor: only its base parts remain.
    view_->RemoveBitmapChangeEvent(listener_);
    view_->RemoveFreeNotification(this);
    listener_ = -1;
    view_ = nullptr;
    return;
  }
  // Not GetLastOp: its reset would hide the change from the next listener,
  // and a change read after the fact would be counted again.
  const int index = view_->GetToldOpIdx();
  const int op = view_->GetToldOp();
  // Any other operation leaves the records as they are.
  if (op == kOpInsert)
    InsertIOParam(index);
  else if (op == kOpDelete)
    RemoveIOParam(index);
}

void TPixMIO::InsertIOParam(int index) {
  // A new image inherits its neighbour's parameters; with an empty list it gets a default record.
  auto record = std::make_unique<TIOParamsVals>(nullptr);
  if (!params_.empty()) {
    // The source is clamped to an existing record before the insert: with 3 records, index 5
    // copies record 2 and index -1 copies record 0.
    const int from = std::clamp(index, 0, GetParamsCount() - 1);
    record->Assign(params_[size_t(from)].get());
  }
  // The place may be one past the end: index 5 with 3 records appends at 3.
  index = std::clamp(index, 0, GetParamsCount());
  params_.insert(params_.begin() + index, std::move(record));
  // Keeps each record's TIFF and GIF index equal to its position.
  Renumber();
}

void TPixMIO::RemoveIOParam(int index) {
  // Out-of-range indices are ignored.
  if (index < 0 || index >= GetParamsCount()) return;
  params_.erase(params_.begin() + index);
  Renumber();
}

void TPixMIO::MoveIOParam(int from, int to) {
  // A `to` past the end is allowed; a negative `to` is ignored.
  if (from < 0 || from >= GetParamsCount() || to < 0 || from == to) return;
  std::unique_ptr<TIOParamsVals> record = std::move(params_[size_t(from)]);
  params_.erase(params_.begin() + from);
  // The count is taken after the erase: with A B C D, moving 0 to 2 gives B C A D, and moving 0 to
  // 10 appends A at 3.
  params_.insert(params_.begin() + std::min(to, GetParamsCount()), std::move(record));
  Renumber();
}

void TPixMIO::Renumber() {
  for (size_t i = 0; i < params_.size(); ++i) {
    params_[i]->TIFF_ImageIndex = int32_t(i);
    params_[i]->GIF_ImageIndex = int32_t(i);
  }
}

TIOParamsVals* TPixMIO::GetParams(int index) {
  // Callers must handle null for an index outside the list.
  return index >= 0 && index < GetParamsCount() ? params_[size_t(index)].get() : nullptr;
}

void TPixMIO::Update() {
  if (!view_) return;
  view_->Update();
  view_->ImageChange();
}

// Helpers -----------------------------------------------------------------------------------

TProgressRec TPixMIO::MakeProgress() {
  TProgressRec progress;
  // The codecs get a pointer to Aborting, so a codec that sets it stops the frame loops here.
  progress.Aborting = &Aborting;
  return progress;
}

void TPixMIO::ReportProgress(int done, int total) {
  // The product is taken in 64 bits so large counts cannot overflow: done 2 of total 8 reports 25.
  // A zero total reports nothing.
  if (OnProgress && total > 0) OnProgress(this, int(int64_t{done} * 100 / total));
}

void TPixMIO::AdjustDPI(TIEBitmap& bitmap, TIOParamsVals& p) {
  // Skipped when the pixels are already square or either DPI is not positive.
  if (!AutoAdjustDPI || p.DPIX == p.DPIY || p.DPIX <= 0 || p.DPIY <= 0) return;
  // The front end's square-pixel step, on this picture and record.
  TPixIO io(nullptr);
  // A temporary front end works on this bitmap; the record is copied back afterwards so its
  // adjusted DPI values persist.
  io.SetAttachedIEBitmap(&bitmap);
  io.IOParams->Assign(&p);
  io.FilteredAdjustDPI = FilteredAdjustDPI;
  io.AdjustDPI();
  p.Assign(io.IOParams);
}

// Files by extension ------------------------------------------------------------------------

void TPixMIO::LoadFromFile(const std::string& name) {
  // Extensions other than the four listed do nothing.
  const std::string ext = LowerExtension(name);
  if (ext == ".gif")
    LoadFromFileGif(name);
  else if (ext == ".tif" || ext == ".tiff")
    LoadFromFileTIFF(name);
  else if (ext == ".avi")
    LoadFromFileAVI(name);
}

void TPixMIO::SaveToFile(const std::string& name) {
  const std::string ext = LowerExtension(name);
  if (ext == ".gif")
    SaveToFileGif(name);
  else if (ext == ".tif" || ext == ".tiff")
    SaveToFileTIFF(name);
  else if (ext == ".avi")
    SaveToFileAVI(name);
}

void TPixMIO::LoadFromFileGif(const std::string& name) {
  TFileStream file(name, fmOpenRead | fmShareDenyWrite);
  LoadFromStreamGif(&file);
}

void TPixMIO::LoadFromFileTIFF(const std::string& name) {
  TFileStream file(name, fmOpenRead | fmShareDenyWrite);
  LoadFromStreamTIFF(&file);
}

void TPixMIO::SaveToFileGif(const std::string& name) {
  {
    // The inner block closes the stream before _GifMakeAnimate works on the file by name.
    TSaveFileStream file(name);
    SaveToStreamGif(&file);
    file.Commit();
  }
  // Not run after an abort or on an empty view.
  if (!Aborting && view_ && view_->GetImageCount() > 0) _GifMakeAnimate(name, 0, 0, 0);
}

void TPixMIO::SaveToFileTIFF(const std::string& name) {
  // Commit is reached only when SaveToStreamTIFF returns without throwing.
  TSaveFileStream file(name);
  SaveToStreamTIFF(&file);
  file.Commit();
}

void TPixMIO::LoadFromStreamGif(TStream* stream) { LoadFrames(stream, TFrameFormat::Gif); }
void TPixMIO::LoadFromStreamTIFF(TStream* stream) { LoadFrames(stream, TFrameFormat::Tiff); }
void TPixMIO::SaveToStreamGif(TStream* stream) { SaveFrames(stream, TFrameFormat::Gif); }
void TPixMIO::SaveToStreamTIFF(TStream* stream) { SaveFrames(stream, TFrameFormat::Tiff); }

// GIF and TIFF frames -----------------------------------------------------------------------

void TPixMIO::LoadFrames(TStream* stream, TFrameFormat format) {
  Aborting = false;
  if (!view_) return;
  const bool gif = format == TFrameFormat::Gif;
  const int64_t start = stream->GetPosition();
  // Frames go in before the selected image, or at 0 when nothing is selected.
  int position = std::max(view_->GetSelectedIndex(), 0);
  // In milliseconds, used by GIF frames that give no delay until a frame sets one.
  int previousDelay = 10;
  TProgressRec progress = MakeProgress();
  // count starts at 1 so the first pass runs; each read replaces it with the number of frames the
  // file holds.
  for (int32_t i = 0, count = 1; i < count; ++i, ++position) {
    // The view's change event makes OnBitmapChange insert a record at position, which GetParams
    // then returns.
    view_->InsertImageEx(position);
    TIOParamsVals* p = GetParams(position);
    TIEBitmap bitmap;
    bitmap.Location = ieMemory;
    (gif ? p->GIF_ImageIndex : p->TIFF_ImageIndex) = i;
    // Every frame is read from the start of the data.
    stream->SetPosition(start);
    TIEMask* mask = nullptr;
    count = 0;
    if (gif)
      ReadGifStream(stream, &bitmap, count, *p, progress, false, mask, true);
    else
      TIFFReadStream(&bitmap, stream, count, p, progress, false, mask, true, true);
    delete mask;
    if (!Aborting && count > 0) AdjustDPI(bitmap, *p);
    // Restores the invariant that a record's indices equal its position.
    p->GIF_ImageIndex = p->TIFF_ImageIndex = position;
    p->FileType = gif ? ieftGIF : ieftTIFF;
    p->FileName.clear();
    // A failed or empty frame removes the image just inserted, and with it its record.
    if (Aborting || count == 0 || bitmap.Width <= 0) {
      view_->DeleteImage(position);
      break;
    }
    view_->SetIEBitmapEx(position, &bitmap);
    if (gif) {
      view_->SetImageBackground(position, ColorOf(p->GIF_Background));
      // GIF delays are in hundredths of a second: 5 gives 50 ms; 0 repeats the previous frame's
      // delay.
      const int delay = p->GIF_DelayTime > 0 ? p->GIF_DelayTime * 10 : previousDelay;
      view_->SetImageDelayTime(position, delay);
      previousDelay = delay;
    } else {
      view_->SetImageDelayTime(position, kPageDelayMs);
    }
    ReportProgress(i, count);
    if (Aborting) break;
  }
  Update();
}

void TPixMIO::SaveFrames(TStream* stream, TFrameFormat format) {
  Aborting = false;
  if (!view_ || view_->GetImageCount() == 0) return;
  // Each writer is handed the stream at its starting position.
  const int64_t start = stream->GetPosition();
  const int count = view_->GetImageCount();
  while (GetParamsCount() < count) InsertIOParam(GetParamsCount());
  // A record filled from a file since the last list change carries that
  // file's index: each page must go at the end.
  Renumber();
  TProgressRec progress = MakeProgress();
  TIEBitmap work;
  work.Location = ieMemory;
  for (int i = 0; i < count; ++i) {
    TIOParamsVals* p = GetParams(i);
    stream->SetPosition(start);
    view_->CopyToIEBitmap(i, &work);
    if (format == TFrameFormat::Gif) {
      // The first frame creates the GIF; later frames are inserted into it.
      if (i == 0)
        WriteGifStream(stream, &work, *p, progress);
      else
        _InsertGifImStream(stream, &work, *p, progress);
    } else {
      // Records are numbered by position, so each page goes at the end.
      TIFFWriteStream(stream, i > 0, &work, *p, progress);
    }
    ReportProgress(i, count);
    if (Aborting) break;
  }
}

// AVI frames --------------------------------------------------------------------------------

void TPixMIO::LoadFromFileAVI(const std::string& name) {
  Aborting = false;
  if (!view_) return;
  std::unique_ptr<TFileStream> file;
  TIEAviReader reader;
  try {
    // A file that cannot be opened sets Aborting and adds no image.
    file = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyWrite);
  } catch (const std::exception&) {
    Aborting = true;
    return;
  }
  if (!reader.Open(file.get())) {
    Aborting = true;
    return;
  }
  // One delay from the stream's scale and rate serves every frame.
  const int32_t delay = IEAviFrameDelay(reader.Info().Scale, reader.Info().Rate);
  int position = std::max(view_->GetSelectedIndex(), 0);
  const int32_t frames = reader.FrameCount();
  for (int32_t i = 0; i < frames; ++i, ++position) {
    TIEBitmap bitmap;
    bitmap.Location = ieMemory;
    const int bitCount = reader.ReadFrame(i, &bitmap);
    // A zero bit count means the frame could not be read; frames already inserted stay.
    if (bitCount == 0) {
      Aborting = true;
      break;
    }
    view_->InsertImageEx(position);
    view_->SetIEBitmapEx(position, &bitmap);
    // After the first frame, room is reserved for the rest at its size, 1 bit for ie1g and 24
    // otherwise.
    if (i == 0 && frames > 1)
      view_->PrepareSpaceFor(bitmap.Width, bitmap.Height, bitmap.PixelFormat == ie1g ? 1 : 24, frames - 1);
    view_->SetImageDelayTime(position, delay);
    TIOParamsVals* p = GetParams(position);
    p->GIF_DelayTime = delay;
    // Fills the record's sample layout from the frame's bit count.
    IEAviSampleLayout(bitCount, p->BitsPerSample.Assigned(), p->SamplesPerPixel.Assigned());
    p->GIF_ImageIndex = p->TIFF_ImageIndex = position;
    p->DPIX = gSystemDPIX;
    p->DPIY = gSystemDPIY;
    p->Width = bitmap.Width;
    p->Height = bitmap.Height;
    p->FileName = name;
    p->FileType = 0;
    p->SetColorMap(nullptr, 0);
    ReportProgress(i, frames);
    if (Aborting) break;
  }
  Update();
}

void TPixMIO::SaveToFileAVI(const std::string& name) {
  Aborting = false;
  if (!view_ || view_->GetImageCount() == 0) return;
  std::unique_ptr<TSaveFileStream> file;
  try {
    file = std::make_unique<TSaveFileStream>(name);
  } catch (const std::exception&) {
    // Any exception from creating the file becomes EInvalidGraphic.
    throw EInvalidGraphic("unable to create AVI file");
  }
  const int count = view_->GetImageCount();
  TIEBitmap first, work, lastFit;
  first.Location = work.Location = lastFit.Location = ieMemory;
  view_->CopyToIEBitmap(0, &first);
  // Size and depth come from image 0; a delay below 1 is raised to 1.
  TIEAviWriter writer(file.get(), first.Width, first.Height, first.PixelFormat == ie1g ? 1 : 24,
                      std::max(view_->GetImageDelayTime(0), 1));
  for (int i = 0; i < count; ++i) {
    view_->CopyToIEBitmap(i, &work);
    // A frame of another size repeats the last one of the right size.
    if (work.Width == first.Width && work.Height == first.Height) lastFit.Assign(&work);
    // Falls back to image 0 while lastFit holds no frame of that width.
    writer.AddFrame(lastFit.Width == first.Width ? &lastFit : &first);
    // Each image's bitmap is released once its frame is written.
    view_->ReleaseBitmap(i);
    ReportProgress(i, count);
    if (Aborting) break;
  }
  // After an abort the frames written so far are still finished and committed.
  writer.Finish();
  file->Commit();
}
