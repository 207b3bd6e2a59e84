/*
 * Wraps IEJpegLosslessTransform for streams and for named files, turning its abort flag and stream
 * exceptions into a bool. The file form opens the source for reading and the target as a save
 * stream, and commits the target only after the transform succeeds.
 */
#include "imaging/io/jpegfiles.h"

#include <memory>

#include "imaging/core/iedefs.h"
#include "platform/runtime/classes.h"
#include "platform/runtime/savestream.h"
#include "platform/runtime/sysutils.h"

bool JpegLosslessTransformStream(TStream* source, TStream* target, TIEJpegTransform Transform, bool GrayScale,
                                 TIEJpegCopyMarkers CopyMarkers, TRect CutRect) {
  // A local abort flag is wired into the progress record, and its state after the call gives the
  // result.
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  IEJpegLosslessTransform(source, target, progress, Transform, GrayScale, CopyMarkers, CutRect);
  return !aborting;
}

bool JpegLosslessTransform(const std::string& sourceName, const std::string& targetName,
                           TIEJpegTransform Transform, bool GrayScale, TIEJpegCopyMarkers CopyMarkers,
                           TRect CutRect) {
  std::unique_ptr<TFileStream> source;
  std::unique_ptr<TSaveFileStream> target;
  // A failure opening either stream returns false before any transform runs.
  try {
    source = std::make_unique<TFileStream>(sourceName, fmOpenRead | fmShareDenyWrite);
    target = std::make_unique<TSaveFileStream>(targetName);
  } catch (const EStreamError&) {
    return false;
  }
  // On a failed transform the target is never committed; both streams close when the unique_ptrs
  // go out of scope.
  if (!JpegLosslessTransformStream(source.get(), target.get(), Transform, GrayScale, CopyMarkers, CutRect))
    return false;
  try {
    // A failure while committing also returns false.
    target->Commit();
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}
