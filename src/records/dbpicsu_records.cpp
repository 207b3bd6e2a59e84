// The card batch window's record commands: browsing, adding, deleting,
// saving, emptying and finding records of the card-holder table.
#include "designer/mainshared.h"
#include "imaging/view/dbpix.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/jobprogress.h"
#include "platform/controls/questionescape.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/sharedtable.h"
#include "records/tableguard.h"

#include <utility>
#include <vector>

namespace {

// The user gave up opening the table while another program held it: the
// window's activation does not ask again (刷新 does). Asking is not nested
// either: the question's own close activates the window.
bool openGivenUp = false;
bool openAsking = false;

void OpenClosedTable(TTable* table) {
  if (table->GetActive() || openAsking) return;
  openAsking = true;
  try {
    openGivenUp = !OpenSharedTable(table);
  } catch (...) {
    openAsking = false;
    throw;
  }
  openAsking = false;
}

}  // namespace

void TFormPicEdit::FormActivate(TObject*) {
  if (!openGivenUp) OpenClosedTable(Table1);
}

void TFormPicEdit::NavigateAndRepaint(TNavigateBtn button) {
  TakeFieldViews();
  DBNavigator->BtnClick(button);
  FormPaint(this);
}

void TFormPicEdit::TBFirstClick(TObject*) { NavigateAndRepaint(nbFirst); }
void TFormPicEdit::TBPriorClick(TObject*) { NavigateAndRepaint(nbPrior); }
void TFormPicEdit::TBNextClick(TObject*) { NavigateAndRepaint(nbNext); }
void TFormPicEdit::TBEndClick(TObject*) { NavigateAndRepaint(nbLast); }
void TFormPicEdit::TBEditClick(TObject*) { NavigateAndRepaint(nbEdit); }
void TFormPicEdit::TBCancelClick(TObject*) { NavigateAndRepaint(nbCancel); }
void TFormPicEdit::TBRefreshClick(TObject*) {
  // A table left closed (another program held it) opens again here.
  TakeFieldViews();
  if (!Table1->GetActive()) {
    OpenClosedTable(Table1);
    FormPaint(this);
    return;
  }
  NavigateAndRepaint(nbRefresh);
}

void TFormPicEdit::TBAddClick(TObject*) {
  // A record being changed is posted or dropped first, as the new record
  // would have it.
  Table1->CheckBrowseMode();
  // Photos of new records are stored as JPEG to keep the memo file small.
  // Set before the new record begins, so that it begins unchanged: only
  // 保存 (or a post the user makes) writes it; a move or 取消 drops it.
  PixDBView11->SetDataFieldImageFormat(ifJpeg);
  Table1->Append();
  // The new record's card shows its own pictures (none yet), not those the
  // views read for another record while the designer had them; the tool
  // buttons follow its state, so 取消 can be pressed.
  TakeFieldViews();
  FormPaint(this);
}

void TFormPicEdit::FormClose(TObject*, TCloseAction&) {
  if (Table1->GetActive() && Table1->State() == dsInsert) Table1->Cancel();
}

void TFormPicEdit::TBReduceClick(TObject*) {
  if (Table1->State() == dsEdit || Table1->State() == dsInsert) {
    Table1->Cancel();
    return;
  }
  // The stock table is moved first; the user then deletes in the copy.
  if (MainForm && IsStockTable(Table1, MainForm->StartDir)) {
    MayChangeCardTable();
    return;
  }
  if (Application->MessageBox("真的要删除当前记录吗？", "删除", MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO) == IDYES)
    Table1->Delete();
}

void TFormPicEdit::TBSaveClick(TObject*) {
  Table1->Edit();
  if (Table1->State() != dsBrowse) Table1->Post();
}

void TFormPicEdit::TBClearClick(TObject*) {
  TTableBatch batch;
  if (!batch.Ok()) return;
  if (Application->MessageBox("真的要清空数据库中的全部记录吗？", "注意", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // Emptied or not, the table is open and shared again afterwards. An
  // emptying that failed part way may have emptied it already (each step
  // leaves all the records or none): the user hears which.
  try {
    EmptySharedTable(Table1);
  } catch (const EDatabaseError& e) {
    std::string message = std::string(e.what()) + "\n清空数据库时出错：";
    if (!Table1->GetActive()) message += "数据库没有打开，不知道它现在有多少条记录。";
    else if (Table1->RecordCount() == 0) message += "数据库已经清空，现在没有记录。";
    else message += "数据库没有清空，现在仍有 " + std::to_string(Table1->RecordCount()) + " 条记录。";
    ShowMessage(message);
  }
  openGivenUp = !Table1->GetActive();
}

int TFormPicEdit::FindFrom(bool top, const std::string& wanted, bool& stopped) {
  // The grid's columns, looked up once rather than once a record.
  std::vector<std::pair<int, TField*>> columns;
  for (int c = 0; c < DBGrid1->Columns()->Count(); ++c)
    if (TField* field = DBGrid1->Columns()->Items(c)->Field()) columns.emplace_back(c, field);
  TJobProgress progress("查找", Table1->RecordCount());
  if (top)
    Table1->First();
  else
    Table1->Next();
  for (int read = 1; !Table1->Eof(); ++read) {
    for (const auto& [c, field] : columns)
      if (Pos(wanted, Trim(field->GetAsString())) > 0) return c;
    if (!progress.Step(read)) {
      stopped = true;
      return -1;
    }
    Table1->Next();
  }
  return -1;
}

void TFormPicEdit::ButtonOkClick(TObject*) {
  const std::string wanted = Trim(EditFind->GetText());
  if (wanted.empty()) {
    // An empty text matches nothing: no walk, and the record stays.
    ShowMessage("没有找到：要查找的文字是空的。");
    return;
  }
  TakeFieldViews();
  const bool top = findFromTop_ || Table1->Eof();
  findFromTop_ = false;
  // A new record is stored by the first move and then lies at the end.
  const bool inserting = Table1->State() == dsInsert;
  const int began = Table1->GetRecNo();
  const bool beganAtEnd = Table1->Eof();
  // The grid and the live card follow once, at the record found (or where
  // the user stopped, or back where the search began), not at every
  // record read: a search then costs a record read a record, whatever the
  // table's size.
  int found = -1;
  bool stopped = false;
  {
    TControlsPause followOnce(Table1);
    found = FindFrom(top, wanted, stopped);
    if (found < 0 && !stopped) {
      // Nothing matched: back to the record the search began at, so that
      // nothing the user does next lands on a record nobody chose.
      if (beganAtEnd) {
        Table1->Last();
      } else {
        // From the first record, so that the table is not left at its end.
        Table1->First();
        Table1->MoveBy((inserting ? Table1->RecordCount() : began) - 1);
      }
    }
  }
  // The record buttons follow the record the search reached.
  RecordButtonsFollow();
  if (found >= 0) {
    DBGrid1->SetSelectedIndex(found);
    ButtonOk->SetCaption("搜索下一个：");
  } else if (stopped) {
    ButtonOk->SetCaption("搜索下一个：");  // the next search goes on from the record reached
  } else {
    findFromTop_ = true;
    ButtonOk->SetCaption("从头搜索：");
    ShowMessage("没有找到“" + wanted + "”" + (top ? "。" : "：从当前记录的下一条查到了最后一条。"));
  }
}
