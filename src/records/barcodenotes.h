// What the barcode batch and the card prints say about records whose
// barcode does not fit the card's barcode box even at one printer dot per
// module: such a barcode prints, but no scanner reads it.
#pragma once

#include <string>
#include <vector>

class TQRDBPix;

// "第 3 条记录“text”", or "第 3 条记录" where the text is not known.
std::string RecordName(int record);
std::string RecordName(int record, const std::string& text);
// The lines, each on a line of its own after a line end; past the first
// ten, an ellipsis stands for the rest.
std::string ListedLines(const std::vector<std::string>& lines);
// The sentence that names the records (RecordName) whose barcode is too
// long for the box, with the box's length along the bars and the most any
// of them needs at one printer dot a module (millimetres; 0: unknown).
std::string TooLongBarcodesText(const std::vector<std::string>& records, double roomMm, double neededMm);

// After a print of pages first..last of the card report: one message that
// names the records on those pages whose barcode `twin` printed only as a
// fitted picture; nothing when every barcode fitted.
void SayBarcodesTooSmall(const TQRDBPix& twin, int first, int last);
