// The cross-reference table of a PDF file as the platform's PDF writer lays
// it out: one table with one section from object 0, then the trailer.
#pragma once

#include <QByteArray>
#include <QFile>
#include <map>

struct TPdfXref {
  qint64 start = 0;                // where "xref" begins
  std::map<qint64, int> objects;   // offset -> object number
  int size = 0;                    // entries, the free one included
  QByteArray trailer;              // "trailer" up to "startxref"
};

// Reads the table the file's last "startxref" points at. False when it is
// not there or not laid out as above.
bool ReadPdfXref(QFile& in, TPdfXref& xref);
