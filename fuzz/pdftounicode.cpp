// The character-map mending of written PDF files over arbitrary bytes: the
// map alone (mending twice changes nothing more), and the bytes as a file,
// which is left as it was or only grows by an update.
#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <cstdlib>

#include "fuzzfile.h"
#include "platform/report/pdftounicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QByteArray mended = MendToUnicodeCMap(bytes);
  if (MendToUnicodeCMap(mended) != mended) std::abort();

  const TFuzzFile file("pdftounicode", ".pdf");
  file.Write(data, size);
  if (!MendPdfToUnicode(file.Name())) std::abort();
  QFile in(QString::fromStdString(file.Name()));
  if (!in.open(QIODevice::ReadOnly) || !in.readAll().startsWith(bytes)) std::abort();
  return 0;
}
