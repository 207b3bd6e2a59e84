// TPixIO's whole-file JPEG operation: a new IPTC block written into a file.
#include <memory>

#include "imaging/io/jpegfilt.h"
#include "imaging/io/pixio.h"
#include "platform/runtime/classes.h"
#include "platform/runtime/savestream.h"
#include "platform/runtime/sysutils.h"

// Returns true only when the IPTC list in IOParams was injected and the file was rewritten with
// the result.
bool TPixIO::InjectJpegIPTC(const std::string& name) {
  bool injected = false;
  try {
    TMemoryStream result;
    {
      // The inner scope closes the read stream before the same file is opened for writing.
      TFileStream file(name, fmOpenRead | fmShareDenyWrite);
      injected = IEJpegInjectIPTC(&file, &result, IOParams->IPTC_InfoList);
    }
    if (injected) {
      TSaveFileStream file(name);
      file.WriteBuffer(result.Memory(), result.GetSize());
      file.Commit();
    }
  } catch (const EStreamError&) {
    injected = false;
  }
  FinishWork();
  return injected;
}

bool TPixIO::InjectJpegIPTCStream(TStream* source, TStream* target) {
  return IEJpegInjectIPTC(source, target, IOParams->IPTC_InfoList);
}
