/*
 * Loads one worksheet of an .xls workbook into a string grid through Excel automation, then lets
 * the user pick a grid column or row and passes its cells on for writing into the card-holder
 * table. ReadWorkbookIntoGrid clears the grid, fills it through ReadSheet and then raises the
 * ready flag, and a grid click does nothing until that flag is up. A click records the cell and
 * asks whether to take its column or its row. GridPick then fills FormInputCol's memo, and if the
 * staging dialog and FormSelectField both end with OK, WriteStagedColumn stores the lines.
 */
#include "records/uexcel.h"

#include <memory>

#include "designer/mainshared.h"
#include "platform/controls/dialogs.h"
#include "platform/spreadsheet/excelauto.h"
#include "records/memolines.h"
#include "records/uinputcol.h"
#include "records/uselectfield.h"

TFormExcel* FormExcel = nullptr;

namespace {

// The sheet answer as a decimal whole number, blanks around it allowed.
int64_t SheetNumber(const std::string& answer) {
  const std::string text = Trim(answer);
  // An empty trimmed answer reads the string's terminating null here, so i stays 0 and the size
  // test below rejects it; a lone sign is rejected the same way.
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  // At most 18 characters, so any accepted digits fit in int64_t and std::stoll cannot overflow; "
  // 3 " gives 3, "+12" gives 12 and "3a" throws.
  if (i >= text.size() || text.size() > 18) throw EConvertError("'" + answer + "'不是有效的整数值");
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') throw EConvertError("'" + answer + "'不是有效的整数值");
  return std::stoll(text);
}

void ClearGrid(TStringGrid* grid) {
  for (int c = 0; c < grid->GetColCount(); ++c)
    for (int r = 0; r < grid->GetRowCount(); ++r) grid->SetCell(c, r, "");
}

void ReadSheet(TStringGrid* grid, const std::string& path) {
  std::unique_ptr<TExcelApplication> app = CreateOleObject("Excel.Application");
  app->Visible = false;
  app->WorkBooks().Open(path);
  // The answer is a 1-based sheet position, not a sheet name, and a non-number throws before any
  // sheet is activated.
  const int64_t n = SheetNumber(InputBox(
      "选择表单", "选第几个表单？比如工作簿中第N个表名为[初二6班]，不管表名,是第N个表，就输入N。", "1"));
  app->WorkSheets(n)->Activate();
  std::unique_ptr<TExcelWorkbook> book = app->ActiveWorkBook();
  std::unique_ptr<TExcelSheet> sheet = book->ActiveSheet();
  const TExcelRange used = sheet->UsedRange();
  const int64_t rows = used.Rows().Count();
  // One extra row and column hold the grid's fixed headers, and the grid never shrinks below 20
  // rows or 30 columns, so a used range of 5 rows and 40 columns gives a grid of 20 rows and 41
  // columns.
  grid->SetRowCount(static_cast<int>(std::max<int64_t>(rows + 1, 20)));
  const int64_t cols = used.Columns().Count();
  grid->SetColCount(static_cast<int>(std::max<int64_t>(cols + 1, 30)));
  // The used range need not start at A1: its first cell is grid cell (1, 1).
  const int64_t top = used.Row(), left = used.Column();
  // A used range starting at C3 has top = left = 3, so sheet cell (3, 3) lands in grid cell (1,
  // 1). The sheet's Cells takes the row first, while the grid's SetCell takes the column first.
  for (int64_t r = 1; r <= rows; ++r)
    for (int64_t c = 1; c <= cols; ++c)
      grid->SetCell(static_cast<int>(c), static_cast<int>(r), sheet->Cells(top + r - 1, left + c - 1).Value());
  app->Quit();
}

}  // namespace

bool GridHasData(TStringGrid* grid) {
  // Only the first six data rows and columns are looked at, skipping the fixed row and column at
  // index 0; a smaller grid is checked only as far as it reaches.
  for (int c = 1; c <= 6 && c < grid->GetColCount(); ++c)
    for (int r = 1; r <= 6 && r < grid->GetRowCount(); ++r)
      if (!grid->GetCell(c, r).empty()) return true;
  return false;
}

std::vector<std::string> GridPick(TStringGrid* grid, bool column, int index) {
  std::vector<std::string> lines;
  const int count = column ? grid->GetRowCount() : grid->GetColCount();
  // Index 0 is the fixed header cell and is skipped. A column holding "a", "", "b", "", "" gives
  // "a", "", "b".
  for (int k = 1; k < count; ++k) lines.push_back(column ? grid->GetCell(index, k) : grid->GetCell(k, index));
  // Empty cells past the last value would become empty records.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

TWorkbookRead ReadWorkbookIntoGrid(TForm* window, const std::string& caption, TStringGrid* grid,
                                   TOpenDialog* dialog, bool& gridReady, std::string& path) {
  // Cleared first so that grid clicks are ignored while the dialog and Excel run; it is set back
  // to true whatever the outcome, cancel included.
  gridReady = false;
  dialog->Filter = "ExcelFile(*.xls)|*.xls";
  TWorkbookRead result = wrCancelled;
  if (dialog->Execute()) {
    path = dialog->FileName;
    try {
      window->SetCaption(caption + path);
      if (MainForm) SetCurrentDir(MainForm->AppDir + "data\\");
      // Emptied before reading, so a failed read never leaves the previous workbook's cells
      // behind.
      ClearGrid(grid);
      ReadSheet(grid, path);
      result = wrRead;
    } catch (const std::exception&) {
      // Whatever failed (no workbook, a foreign file, a wrong sheet
      // answer), the window reports it in its own words.
      result = wrFailed;
    }
  }
  gridReady = true;
  return result;
}

TFormExcel::TFormExcel(TComponent* owner) : TForm(owner) {
  Name = "FormExcel";
  SetCaption("Excel数据导入");
  Position = poMainFormCenter;
  SetClientWidth(640);
  SetClientHeight(480);

  Button3 = new TSpeedButton(this);
  Button3->Name = "Button3";
  Button3->SetParent(this);
  Button3->SetBounds(8, 8, 120, 25);
  Button3->SetCaption("Excel数据导入");
  Button3->OnClick = [this](TObject* s) { Button3Click(s); };

  CCEdit1 = new TEdit(this);
  CCEdit1->Name = "CCEdit1";
  CCEdit1->SetParent(this);
  CCEdit1->SetBounds(136, 8, 300, 21);
  CCEdit1->SetText("工作簿目录");

  Label1 = new TLabel(this);
  Label1->Name = "Label1";
  Label1->SetParent(this);
  Label1->SetBounds(444, 12, 90, 13);
  Label1->SetCaption("光标位置");
  Label1->OnClick = [this](TObject* s) { Label1Click(s); };

  Label2 = new TLabel(this);
  Label2->Name = "Label2";
  Label2->SetParent(this);
  Label2->SetBounds(8, 38, 300, 13);
  Label2->SetCaption("提示：导入后请点击下表！");

  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->Name = "ProgressBar1";
  ProgressBar1->SetParent(this);
  ProgressBar1->SetAlign(alBottom);
  ProgressBar1->SetHeight(16);
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(100);

  StringGrid = new TStringGrid(this);
  StringGrid->Name = "StringGrid";
  StringGrid->SetParent(this);
  StringGrid->SetBounds(8, 56, 624, 400);
  StringGrid->DefaultColWidth = 32;  // for the columns a larger sheet adds
  StringGrid->DefaultRowHeight = 24;
  StringGrid->SetColCount(30);
  StringGrid->SetRowCount(20);
  // DefaultColWidth covers only columns added later; the 30 existing ones are sized here one by
  // one.
  for (int c = 0; c < StringGrid->GetColCount(); ++c) StringGrid->SetColWidth(c, 32);
  StringGrid->SetFixedCols(1);
  StringGrid->SetFixedRows(1);
  // goEditing lets the user correct cells before picking a column or row.
  StringGrid->Options |= goEditing;
  StringGrid->OnClick = [this](TObject* s) { StringGridClick(s); };

  od = new TOpenDialog(this);
  od->Name = "od";

  OnCreate = [this](TObject* s) { FormCreate(s); };
}

TFormExcel::~TFormExcel() {
  if (FormExcel == this) FormExcel = nullptr;
}

void TFormExcel::FormCreate(TObject*) { GridReady = false; }

void TFormExcel::Button3Click(TObject*) {
  std::string path;
  const TWorkbookRead read = ReadWorkbookIntoGrid(this, "Excel数据导入", StringGrid, od, GridReady, path);
  if (read == wrRead) {
    ShowMessage("Excel数据导入成功！请点击表中您需要导入数据库某列或某行的数据！");
    CCEdit1->SetText(path);
  } else if (read == wrFailed) {
    ShowMessage("您的操作有误！或您的电脑没安装Excel！");
  }
}

void TFormExcel::StringGridClick(TObject*) {
  if (!GridReady) return;
  const int col = StringGrid->GetCol(), row = StringGrid->GetRow();
  // The 0-based grid index plus one is shown, so clicking grid cell (2, 3) shows 列3, 行4.
  Label1->SetCaption("光标在列" + std::to_string(col + 1) + ", 行" + std::to_string(row + 1));
  PickedCol = col;
  PickedRow = row;
  if (!GridHasData(StringGrid)) {
    ShowMessage("经检查，表前面6列6行都没有发现数据！请您先从Excel导入数据!");
    return;
  }
  const int answer = Application->MessageBox("您要导入表中这一列还是这一行？点是选列，点否选行！", "选择",
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
  // Yes picks the column, No picks the row, and Cancel drops the pick.
  if (answer == IDCANCEL) return;
  StagePick(answer == IDYES);
  // Each step needs OK; any other result ends the import with nothing written.
  if (FormInputCol->ShowModal() != mrOk) return;
  if (FormSelectField->ShowModal() != mrOk) return;
  WriteStagedColumn(FormSelectField->ChosenField(), ProgressBar1);
}

void TFormExcel::StagePick(bool column) {
  SetMemoLines(FormInputCol->Memo1, GridPick(StringGrid, column, column ? PickedCol : PickedRow));
}

void TFormExcel::Label1Click(TObject*) {
  // Reopens the staging dialog with whatever it already holds. Any result other than mrCancel
  // shows the field chooser modeless, and nothing is written from here.
  if (FormInputCol->ShowModal() != mrCancel) FormSelectField->Show();
}
