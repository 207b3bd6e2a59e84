// The guard on every change of the card-holder table: the stock database
// under the working folder's Mode folder is never changed in place.
#include <algorithm>
#include <exception>

#include "designer/mainshared.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menus.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/tableguard.h"

namespace {

// A folder as one comparable text: one kind of separator, no doubled ones,
// ASCII letters lower-cased, a trailing separator.
std::string FolderKey(const std::string& folder) {
  std::string key;
  for (char c : LowerCase(folder)) {
    if (c == '\\') c = '/';
    if (c == '/' && !key.empty() && key.back() == '/') continue;
    key += c;
  }
  if (key.empty() || key.back() != '/') key += '/';
  return key;
}

TTableBatch* running = nullptr;
// Counts the openings of the card-holder table, so that a batch sees a
// table closed and opened again even in the same folder.
unsigned openings = 0;

TTable* CardTable() { return FormPicEdit ? FormPicEdit->Table1 : nullptr; }

std::string Binding(const TTable* table) {
  return table ? FolderKey(table->GetDatabaseName()) + LowerCase(table->GetTableName()) : "";
}

bool StockCardTable() {
  return MainForm != nullptr && CardTable() != nullptr && IsStockTable(CardTable(), MainForm->StartDir);
}

// The guard's question: tells the user and runs the collect-save. True
// when it moved the table.
bool OfferMove() {
  MainForm->MoveDBResult = 5;
  ShowMessage("修改数据库前要先把数据库保存到你容易找到的目录中！");
  if (auto* moveDB = dynamic_cast<TMenuItem*>(MainForm->FindComponent("NMoveDB"))) moveDB->Click();
  return MainForm->MoveDBResult == 0;
}

}  // namespace

bool IsStockTable(const TTable* table, const std::string& startDir) {
  if (startDir.empty()) return false;
  const std::string key = FolderKey(table->GetDatabaseName());
  return key == FolderKey(startDir + "\\Mode\\DATA\\") || key == FolderKey(startDir + "\\Mode\\");
}

bool MayChangeCardTable() {
  if (!StockCardTable()) return true;
  // While the collect-save runs it has taken the change asked about; a
  // control posting again meanwhile is refused without a second question.
  if (CollectMode) return false;
  if (running) {
    running->Stop();
    return false;
  }
  return OfferMove();
}

TTableBatch::TTableBatch()
    : outer_(running),
      notStoredBefore_(dbfio::NotStoredCount()),
      postedBefore_(dbfio::PostedCount()),
      unwinding_(std::uncaught_exceptions()) {
  if (!MayChangeCardTable()) stopped_ = true;
  binding_ = Binding(CardTable());
  opening_ = openings;
  running = this;
}

TTableBatch::~TTableBatch() {
  running = outer_;
  // Left by an exception (a post that failed): the records that earlier
  // groups did not store are named before the exception's own message.
  if (std::uncaught_exceptions() > unwinding_) TellNotStored();
}

void TTableBatch::TellNotStored() noexcept {
  try {
    const std::string failure = dbfio::SettleGroups();
    const int64_t notStored = dbfio::NotStoredCount() - notStoredBefore_;
    const int64_t posted = dbfio::PostedCount() - postedBefore_;
    // Whatever the groups did before the error, the user hears how many of
    // the batch's records are stored and where it stopped; the failure that
    // ends the batch is told next.
    const TTable* table = CardTable();
    const std::string at =
        table && table->GetActive() && table->RecordCount() > 0 ? "第" + std::to_string(table->GetRecNo()) + "条记录" : "出错的记录";
    std::string text = failure.empty() ? std::string() : failure + "\n";
    // The failure that ends the batch is told in its own box next.
    if (!cause_.empty() && text.rfind(cause_ + "\n", 0) == 0) text.erase(0, cause_.size() + 1);
    text += "批量处理因出错停止：这次批量处理改动的记录中已存入 " + std::to_string(std::max<int64_t>(0, posted - notStored)) +
            " 条";
    if (notStored > 0) text += "，" + std::to_string(notStored) + " 条没有存入";
    text += "；" + at + "和它之后的记录都没有改动。";
    ShowMessage(text);
  } catch (...) {
    // The exception that ends the batch is shown all the same.
  }
}

TTableBatch* RunningTableBatch() { return running; }

bool TTableBatch::Ok() const {
  const TTable* table = CardTable();
  return !stopped_ && table && Binding(table) == binding_ && openings == opening_;
}

int64_t TTableBatch::Settle() {
  const std::string failure = dbfio::SettleGroups();
  if (!failure.empty()) ShowMessage(failure);
  return dbfio::NotStoredCount() - notStoredBefore_;
}

std::string NotStoredImportMessage(size_t written, size_t lines, int64_t notStored) {
  const int64_t stored = std::max<int64_t>(0, int64_t(written) - notStored);
  return "入库没有全部完成：已入库 " + std::to_string(stored) + " 条（共 " + std::to_string(lines) + " 条），" +
         std::to_string(notStored) + " 条记录没有存入，这些记录保持原来的内容。";
}

void TTableBatch::Reopened() {
  if (Binding(CardTable()) == binding_) opening_ = openings;
}

void TFormPicEdit::Table1AfterOpen(TDataSet*) { ++openings; }

void TFormPicEdit::Table1BeforePost(TDataSet*) {
  if (!StockCardTable()) return;
  // After a move the collect-save has put the change into the copy, where
  // this post writes it; a refused change is dropped.
  if (MayChangeCardTable() && !StockCardTable()) return;
  if (Table1->GetActive()) Table1->Cancel();
}

void TFormPicEdit::Table1BeforeDelete(TDataSet*) {
  if (!StockCardTable()) return;
  // The record to delete belonged to the table before the move: the user
  // deletes again in the moved table.
  MayChangeCardTable();
  Abort();
}
