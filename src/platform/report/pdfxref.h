// Reading back a PDF file as the platform's PDF writer lays it out: one
// cross-reference table with one section from object 0, then the trailer;
// streams plain or compressed with Flate.
#pragma once

#include <QByteArray>
#include <QFile>
#include <map>
#include <optional>

struct TPdfXref {
  qint64 start = 0;                // where "xref" begins
  std::map<qint64, int> objects;   // offset -> object number
  int size = 0;                    // entries, the free one included
  QByteArray trailer;              // "trailer" up to "startxref"
};

// Reads the table the file's last "startxref" points at. False when it is
// not there or not laid out as above.
bool ReadPdfXref(QFile& in, TPdfXref& xref);

// The data of the stream object `object` ("N 0 obj ... endobj"), inflated
// when it is compressed with Flate; nothing when it has no stream, another
// filter or predictor parameters, or its data does not inflate.
std::optional<QByteArray> PdfStreamData(const QByteArray& object);

// The object number of the indirect reference "N 0 R" after `key` in
// `object`; nothing when `key` is not followed by one.
std::optional<int> PdfReference(const QByteArray& object, const QByteArray& key);
