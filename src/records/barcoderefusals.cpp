/*
 * Checks a whole table before the barcode batch writes anything. RefusedBarcodes walks every
 * record and keeps those whose text the symbology rejects. AskToEmptyRefused turns them into
 * counts by reason and a full list, then asks the user. ConfirmRefusedBarcodes runs the walk and
 * then the question.
 */
#include "records/barcoderefusals.h"

#include <map>

#include "platform/db/db.h"
#include "platform/runtime/sysutils.h"
#include "records/barcodenotes.h"
#include "records/listquestion.h"

std::vector<TRefusedBarcode> RefusedBarcodes(TDataSet* table, TField* source, lbtCodeTypes type, int& walked) {
  std::vector<TRefusedBarcode> refused;
  const int at = table->GetRecNo();
  // The bound views rest so they are not repainted once per record. The catch turns them back on
  // before rethrowing, so a failed read does not leave them frozen.
  table->DisableControls();
  try {
    int& record = walked;
    record = 0;
    for (table->First(); !table->Eof(); table->Next()) {
      ++record;
      const std::string text = source->GetAsString();
      const TBarcodeTextFault fault = BarcodeTextFault(text, type);
      if (fault != btfNone) refused.push_back({record, text, fault});
    }
    // Only a positive record number is returned to; otherwise the cursor stays past the last
    // record.
    if (at > 0) table->SetRecNo(at);
  } catch (...) {
    table->EnableControls();
    throw;
  }
  table->EnableControls();
  return refused;
}

bool AskToEmptyRefused(const std::vector<TRefusedBarcode>& refused, int records, const std::string& symbology) {
  // How many for each reason, in the reasons' order.
  std::map<TBarcodeTextFault, int> counts;
  // The map keeps the faults in their enum order, so reasons are listed in that order with their
  // counts, such as "A 3 条，B 1 条".
  for (const TRefusedBarcode& r : refused) ++counts[r.Fault];
  std::string reasons;
  for (const auto& [fault, count] : counts)
    reasons += (reasons.empty() ? "" : "，") + BarcodeTextFaultText(fault) + " " + IntToStr(count) + " 条";
  const std::string summary = "共 " + IntToStr(records) + " 条记录，其中 " + IntToStr(int64_t(refused.size())) +
                              " 条的内容不能编成 " + symbology + " 条码：";
  const std::string details = reasons + "。它们是：";
  std::vector<std::string> items;
  items.reserve(refused.size());
  for (const TRefusedBarcode& r : refused)
    items.push_back(RecordName(r.Record, r.Text) + "：" + BarcodeTextFaultText(r.Fault));
  return AskAboutListed("生成条形码", summary, details, items,
                        "点击“是”继续生成，这些记录的条形码图片将被清空；点击“否”不生成，什么也不写。");
}

bool ConfirmRefusedBarcodes(TDataSet* table, TField* source, lbtCodeTypes type, const std::string& symbology) {
  int records = 0;
  const std::vector<TRefusedBarcode> refused = RefusedBarcodes(table, source, type, records);
  // The user is asked only when at least one record is refused.
  return refused.empty() || AskToEmptyRefused(refused, records, symbology);
}
