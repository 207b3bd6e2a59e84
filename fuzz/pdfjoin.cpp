// Joining written PDF files over arbitrary bytes: object renumbering of the
// bytes as one object, and the bytes as a file joined after itself, which
// either fails or gives a file whose table points at every object.
#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <cstdlib>

#include "fuzzfile.h"
#include "platform/report/pdfjoin.h"
#include "platform/report/pdfxref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)ShiftedPdfObject(bytes, 1000);

  const TFuzzFile part("pdfjoin", ".pdf"), joined("pdfjoin_joined", ".pdf");
  part.Write(data, size);
  if (!JoinPdfFiles({part.Name(), part.Name()}, joined.Name())) return 0;
  QFile in(QString::fromStdString(joined.Name()));
  TPdfXref xref;
  if (!in.open(QIODevice::ReadOnly) || !ReadPdfXref(in, xref)) std::abort();
  for (const auto& [offset, number] : xref.objects) {
    in.seek(offset);
    if (!in.read(32).startsWith(QByteArray::number(number) + " 0 obj")) std::abort();
  }
  return 0;
}
