/*
 * Builds the messages about records whose barcode does not fit the card's box. RecordName labels a
 * record, ListedLines joins the labels, and TooLongBarcodesText puts them in one sentence.
 * SayBarcodesTooSmall gathers the records on the printed pages and shows that sentence once.
 */
#include "records/barcodenotes.h"

#include <algorithm>
#include <cmath>

#include "imaging/view/qrdbpix.h"
#include "platform/controls/dialogs.h"
#include "platform/runtime/sysutils.h"

namespace {

// Records named one by one; the rest are counted.
constexpr size_t kListed = 10;

}  // namespace

std::string RecordName(int record) { return "第 " + IntToStr(record) + " 条记录"; }
std::string RecordName(int record, const std::string& text) { return RecordName(record) + "“" + text + "”"; }

std::string ListedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kListed; ++i) text += "\n" + lines[i];
  // Only ten lines are written; twelve records give ten lines, then "……" for the other two.
  if (lines.size() > kListed) text += "\n……";
  return text;
}

std::string TooLongBarcodesText(const std::vector<std::string>& records, double roomMm, double neededMm) {
  std::string room;
  // With no known need, the size part is left out. Otherwise the need is rounded up to a tenth, so
  // 23.41 shows as 23.5.
  if (neededMm > 0)
    room = "（条码框长 " + Format("%.1f", roomMm) + " 毫米，至少要 " + Format("%.1f", std::ceil(neededMm * 10) / 10) +
           " 毫米）";
  return "以下 " + IntToStr(int64_t(records.size())) +
         " 条记录的条形码太长，按打印机的分辨率每个模块一个点也放不进卡片上的条码框" + room +
         "，打印出来不能扫描：" + ListedLines(records);
}

void SayBarcodesTooSmall(const TQRDBPix& twin, int first, int last) {
  std::vector<std::string> records;
  double roomMm = 0, neededMm = 0;
  for (const TQRDBPix::TTooSmall& r : twin.BarcodesTooSmall())
    if (r.Page >= first && r.Page <= last) {
      records.push_back(twin.BarcodeTextField.empty() ? RecordName(r.Record) : RecordName(r.Record, r.Text));
      // The box length comes from the last matching record, while the need is the largest among
      // them.
      roomMm = r.RoomMm;
      neededMm = std::max(neededMm, r.NeededMm);
    }
  if (!records.empty()) ShowMessage(TooLongBarcodesText(records, roomMm, neededMm));
}
