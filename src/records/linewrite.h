// The write of one planned line of the text import window into the
// card-holder table (importlines.h), and what it adds to the tally.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/db/dbtables.h"
#include "records/importlines.h"

class TLineWriter {
 public:
  TLineWriter(TTable* table, const TMemoColumns& columns, const TExportedLines& exported,
              std::function<std::string(int)> title, TImportTally& tally);

  // Writes line `line` as `target` says; gives what the line came from
  // afterwards (its record's texts), for the next update.
  TRecordTexts Write(size_t line, const TLineTarget& target);

 private:
  TRecordTexts Append(size_t line);
  TRecordTexts Update(size_t line, const TLineTarget& target);
  TRecordTexts Gone(size_t line, const TLineTarget& target);
  TRecordTexts RecordNow() const;
  TLineCells Seen(size_t line, const TLineTarget& target) const;
  std::string MovedTo(int64_t recNo);
  size_t PlaceOf(int64_t recNo);
  void Kept(int column);

  TTable* table_;
  const TMemoColumns& columns_;
  const TExportedLines& exported_;
  std::function<std::string(int)> title_;
  TImportTally& tally_;
  std::array<TField*, kMemoColumns> fields_{};
  std::map<int64_t, size_t> places_;
};
