// What the text import window's writes into the card-holder table share:
// the text fields, the records read with their numbers, and the message of
// a stopped write.
#pragma once

#include <string>
#include <vector>

#include "platform/db/dbtables.h"
#include "records/importlines.h"

class TProgressWindow;

// Field AAAA .. MMMM of column 0 .. 12.
std::string TextFieldName(int column);
// A field's text as a line: one blank for an empty value, so that every
// record gives a line in every column.
inline std::string ExportedText(const TField* field) { return field->IsNull() ? " " : field->GetAsString(); }
// Every visible record of `table` with its number in the file and its 13
// texts, walked from the first; the table is left at its end.
std::vector<TRecordTexts> ReadRecordTexts(TTable* table);
// What a stopped import says the table holds: after 清空 only the records
// written (the old ones are gone), else those and the untouched rest.
std::string StoppedImportMessage(size_t written, size_t lines, bool emptied);
// Ends a write's progress window, then says `message`: the message shows
// alone, not beside the window's last count.
void SayImportEnd(TProgressWindow& progress, const std::string& message);
