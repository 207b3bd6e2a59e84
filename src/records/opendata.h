// The text import window: the card-holder records as 13 columns of text
// (column c edits text field c, line n belongs to record n + 1), pasted or
// typed, kept in memo column files, filled from the table or from a
// worksheet read into the window's grid, and written into the table.
// Created once at start-up, owned by the application, shown and hidden.
#pragma once

#include <array>
#include <string>

#include "platform/controls/comctrls.h"
#include "platform/dialogs/commdlg.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/toolbars.h"
#include "records/importlines.h"
#include "records/memocolumns.h"

class TProgressWindow;
class TTable;
class TTableBatch;

class TOpenDataForm : public TForm {
 public:
  explicit TOpenDataForm(TComponent* owner);
  ~TOpenDataForm() override;

  // Column c is Columns[c]: `edit` for column 0, Memo1 .. Memo12 after it.
  TMemo* edit;
  std::array<TMemo*, kMemoColumns> Columns{};
  // Column titles LAAAA .. LMMMM; a click fills that column from the grid.
  std::array<TLabel*, kMemoColumns> Titles{};
  TStringGrid* StringGrid;
  TProgressBar* ProgressBar1;
  TOpenDialog* od;
  TSaveDialog* savedialog;
  TScrollBox* ScrollBox1;
  TPanel* Panel2;

  TMainMenu* MainMenu1;
  TMenuItem *NFile, *bopen, *bsave, *BSaveAs, *Excel1, *N3, *N4;
  TToolBar* ToolBar1;
  TToolButton *TBFile, *TBExcel, *ToolButton5, *ToolButton1, *ToolButton3, *ToolButton2, *TBHelp;

  void FormCreate(TObject* sender);
  void FormPaint(TObject* sender);
  void bopenClick(TObject* sender);
  void bsaveClick(TObject* sender);
  void BSaveAsClick(TObject* sender);
  void ToolButton2Click(TObject* sender);
  void ToolButton5Click(TObject* sender);
  void ToolButton1Click(TObject* sender);
  void TBExcelClick(TObject* sender);
  void Excel1Click(TObject* sender);
  void StringGridClick(TObject* sender);
  void LabelClick(TObject* sender);
  void ToolButton3Click(TObject* sender);
  void N3Click(TObject* sender);
  void N4Click(TObject* sender);
  void TBHelpClick(TObject* sender);

  // The cells of the memo column file saved or read last.
  TMemoColumns ColumnCells;
  bool GridReady = false;                  // a workbook read has ended; none is running
  std::string CurrentMemoFile = "未命名";  // the memo column file in use
  int PickedCol = 0, PickedRow = 0;        // grid cell clicked last
  // The records the lines came from (从库导出, or written by the last
  // import), and the table's records as this window last read them.
  TExportedLines ExportedLines;
  // The lines came from a memo column file: they go back into whatever
  // table is open, checked record by record. Lines this window exported or
  // wrote go back into that table only; after another table is chosen
  // they go by place.
  bool LinesFromFile = false;
  TTableRead LastRead;

 private:
  void BuildControls();
  void BuildCommands();
  void SetColumns(const TMemoColumns& columns);
  // The records as the program holds them when the window is shown.
  void NoteRecordsShown();
  // 文本批量入库 without 清空: each line into its record.
  void UpdateTable(const TMemoColumns& columns);
  bool PlanAccepted(const TImportPlan& plan, const TMemoColumns& columns, const std::vector<TRecordTexts>& now);
  // The close of a write of `lines` lines into `table`, `written` of them
  // written: the batch's records settled on the disk. False when some were
  // not stored: the table is read again without them, the lines stand for no
  // records, and the user has been told.
  bool SettleImport(TTable* table, TTableBatch& batch, TProgressWindow& progress, size_t written,
                    size_t lines);
  std::string ColumnTitle(int column) const;
};

extern TOpenDataForm* OpenDataForm;
