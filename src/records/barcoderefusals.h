// Before the barcode batch writes anything: the records whose text the
// chosen symbology cannot carry would have their barcode picture emptied
// (an old one would print a barcode that is not theirs), so the user sees
// them all and decides first.
#pragma once

#include <string>
#include <vector>

#include "barcode/ubarcodetext.h"

class TDataSet;
class TField;

struct TRefusedBarcode {
  int Record;  // 1-based, in the table's order
  std::string Text;
  TBarcodeTextFault Fault;
};

// Every record of `table` whose `source` text `type` refuses. The table's
// views rest meanwhile and it is back at the record it was at; `walked`
// counts the records.
std::vector<TRefusedBarcode> RefusedBarcodes(TDataSet* table, TField* source, lbtCodeTypes type, int& walked);

// Says how many of `records` would be emptied and why, lists them all and
// asks 是 (go on, emptying those) or 否 (write nothing); true for 是.
bool AskToEmptyRefused(const std::vector<TRefusedBarcode>& refused, int records, const std::string& symbology);

// Both: true when the batch may start, because nothing is refused or the
// user said 是.
bool ConfirmRefusedBarcodes(TDataSet* table, TField* source, lbtCodeTypes type, const std::string& symbology);
