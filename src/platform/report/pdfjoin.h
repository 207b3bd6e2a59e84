// PDF files written side by side joined into one. A long document is
// written in runs of pages on several threads, each run into a file of its
// own (as the platform's PDF writer lays it out: see pdfxref.h); joining
// renumbers every run's objects after those of the runs before it, hangs
// each run's page tree under a new root in run order and writes one
// cross-reference table. Stream data is copied as it is.
#pragma once

#include <QByteArray>
#include <functional>
#include <string>
#include <vector>

// `object` ("N 0 obj ... endobj", or the head of it) with every object
// number in its header and in its references ("N 0 R") raised by `shift`;
// strings, names and stream data stay as they are.
QByteArray ShiftedPdfObject(const QByteArray& object, int shift);

// Writes `parts`, in order, as one document into `file` (a temporary name,
// then renamed). The document's information is the first part's. False,
// with `file` left as it was, when a part cannot be read or is not laid out
// as expected. `joined` hears of each part once it is copied (and may throw
// to stop the join, the file left as it was).
bool JoinPdfFiles(const std::vector<std::string>& parts, const std::string& file,
                  const std::function<void()>& joined = {});
