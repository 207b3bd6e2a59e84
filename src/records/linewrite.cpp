#include "records/linewrite.h"

#include <vector>

#include "records/textimport.h"

TLineWriter::TLineWriter(TTable* table, const TMemoColumns& columns, const TExportedLines& exported,
                         std::function<std::string(int)> title, TImportTally& tally)
    : table_(table), columns_(columns), exported_(exported), title_(std::move(title)), tally_(tally) {
  for (int c = 0; c < kMemoColumns; ++c) fields_[size_t(c)] = table->FieldByName(TextFieldName(c));
}

TRecordTexts TLineWriter::RecordNow() const {
  TRecordTexts record{table_->PhysicalRecNo(), {}};
  for (int c = 0; c < kMemoColumns; ++c) record.Cells[size_t(c)] = ExportedText(fields_[size_t(c)]);
  return record;
}

void TLineWriter::Kept(int column) {
  tally_.Kept.push_back(RecordCalled(size_t(table_->GetRecNo() - 1), ExportedText(fields_[0])) + "的" +
                        title_(column));
}

TRecordTexts TLineWriter::Write(size_t line, const TLineTarget& target) {
  switch (target.Goes) {
    case TLineGoes::Append:
      return Append(line);
    case TLineGoes::Changed:
      tally_.Changed.push_back(LineCalled(line, exported_.Lines[line].Cells[0]) + "：" +
                               (target.HeldBy ? MovedTo(target.HeldBy) : ChangedSince(Seen(line, target), target.Now, title_)));
      return exported_.Lines[line];
    case TLineGoes::Gone:
      return Gone(line, target);
    case TLineGoes::Update:
      break;
  }
  if (!table_->GotoPhysicalRecNo(target.RecNo)) return Gone(line, target);
  try {
    table_->Edit();
  } catch (const ERecordDeleted&) {
    return Gone(line, target);
  }
  return Update(line, target);
}

TRecordTexts TLineWriter::Append(size_t line) {
  table_->Append();
  for (int c = 0; c < kMemoColumns; ++c)
    if (line < columns_[size_t(c)].size()) fields_[size_t(c)]->SetAsString(columns_[size_t(c)][line]);
  table_->Post();
  ++tally_.Appended;
  return RecordNow();
}

// The exported texts, except where the record now holds what the clerk
// typed: that is no other program's change.
TLineCells TLineWriter::Seen(size_t line, const TLineTarget& target) const {
  TLineCells seen = exported_.Lines[line].Cells;
  for (int c = 0; c < kMemoColumns; ++c)
    if (line < columns_[size_t(c)].size() && SameCell(columns_[size_t(c)][line], target.Now[size_t(c)]))
      seen[size_t(c)] = target.Now[size_t(c)];
  return seen;
}

// A record's place (1-based) among the visible ones, as the table held
// them when the first was asked for: packed records keep their order.
size_t TLineWriter::PlaceOf(int64_t recNo) {
  if (places_.empty()) {
    const std::vector<int64_t> recNos = table_->VisiblePhysicalRecNos();
    for (size_t i = 0; i < recNos.size(); ++i) places_[recNos[i]] = i + 1;
  }
  const auto found = places_.find(recNo);
  return found == places_.end() ? 0 : found->second;
}

std::string TLineWriter::MovedTo(int64_t recNo) {
  return "数据表整理后，它的记录是现在的第" + std::to_string(PlaceOf(recNo)) + "条记录";
}

TRecordTexts TLineWriter::Gone(size_t line, const TLineTarget& target) {
  const bool exported = target.Exported;
  if (target.HeldBy) {
    tally_.Moved.push_back(LineCalled(line, exported_.Lines[line].Cells[0]) + "是现在的第" +
                           std::to_string(PlaceOf(target.HeldBy)) + "条记录");
    return exported_.Lines[line];
  }
  tally_.Gone.push_back(LineCalled(line, exported ? exported_.Lines[line].Cells[0] : columns_[0][line]));
  return exported ? exported_.Lines[line] : TRecordTexts{target.RecNo, {}};
}

TRecordTexts TLineWriter::Update(size_t line, const TLineTarget& target) {
  TRecordTexts origin = target.SeenNow    ? TRecordTexts{target.RecNo, target.Now}
                        : target.Exported ? exported_.Lines[line]
                                          : TRecordTexts{};
  std::vector<std::pair<int, std::string>> set;  // column, its value as the field holds it
  for (int c = 0; c < kMemoColumns; ++c) {
    const std::vector<std::string>& column = columns_[size_t(c)];
    if (line >= column.size()) continue;
    TField* field = fields_[size_t(c)];
    if (target.Exported) {
      const std::string& seen = origin.Cells[size_t(c)];
      if (SameCell(column[line], seen)) continue;  // the clerk left it: the stored value stays
      // Compared at the post with what the clerk was shown at the export:
      // another program writing between the plan and this line is asked about.
      table_->SetShownText(*field, seen);
    } else if (SameCell(ExportedText(field), column[line])) {
      continue;
    }
    field->SetAsString(column[line]);
    set.emplace_back(c, field->GetAsString());
  }
  if (set.empty()) {
    table_->Cancel();
    ++tally_.Unchanged;
    return target.Exported ? origin : RecordNow();
  }
  try {
    table_->Post();
  } catch (const ERecordDeleted&) {
    return Gone(line, target);
  }
  const TRecordTexts stored = RecordNow();
  bool changed = false;
  for (const auto& [c, value] : set) {
    if (fields_[size_t(c)]->GetAsString() == value) {
      changed = true;
      origin.Cells[size_t(c)] = stored.Cells[size_t(c)];
    } else {
      // 否 at the post's question: the other program's value stays, and
      // the cell still differs from what was exported.
      Kept(c);
    }
  }
  if (changed) ++tally_.Updated;
  return target.Exported ? TRecordTexts{target.RecNo, origin.Cells} : stored;
}
