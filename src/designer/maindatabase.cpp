// The main window's commands on the card batch window and its table: the
// batch window itself and the choice of the card-holder table.
#include <memory>

#include "designer/main.h"
#include "platform/controls/dialogs.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"

namespace {

// A card-holder table has the 13 text fields and the 3 picture fields that
// the card's items are bound to; any other table would be bound and then
// fail at the first card. A picture needs a blob field to live in, and a
// blob shown as text would be bytes, not words.
const char* const kTextFields[] = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF", "GGGG",
                                   "HHHH", "IIII", "JJJJ", "KKKK", "LLLL", "MMMM"};
const char* const kPictureFields[] = {"PIC", "BACKGROUND", "BARCODE"};

void Note(std::string& list, const char* field) { list += std::string(list.empty() ? "" : ", ") + field; }

}  // namespace

std::string CheckCardTable(const std::string& folder, const std::string& file) {
  TTable probe;
  probe.SetDatabaseName(folder);
  probe.SetTableName(file);
  try {
    probe.Open();
  } catch (const ETableBusy&) {
    throw;  // no fault of the table: the caller may wait for it
  } catch (const std::exception& e) {
    return e.what();
  }
  std::string missing, wrongKind;
  for (const char* name : kTextFields) {
    TField* field = probe.FindField(name);
    if (field == nullptr)
      Note(missing, name);
    else if (dynamic_cast<TBlobField*>(field) != nullptr)
      Note(wrongKind, name);
  }
  for (const char* name : kPictureFields) {
    TField* field = probe.FindField(name);
    if (field == nullptr)
      Note(missing, name);
    else if (dynamic_cast<TBlobField*>(field) == nullptr)
      Note(wrongKind, name);
  }
  probe.Close();
  if (!missing.empty()) return "缺少字段：" + missing;
  return wrongKind.empty() ? "" : "字段类型不符：" + wrongKind;
}

void TMainForm::NPicEditClick(TObject*) {
  FormPicEdit->Repaint();
  // Shown once and raised: a window hidden and shown again at once can stay
  // unmapped when the window manager is still taking the first show.
  FormPicEdit->Show();
  FormPicEdit->BringToFront();
}

void TMainForm::NOpenDBClick(TObject*) {
  OpenDialog1->Filter = "(*.dbf)|*.dbf";
  if (OpenDialog1->Execute()) {
    const std::string chosen = OpenDialog1->FileName;
    const std::string folder = ExtractFilePath(chosen);
    const std::string file = ExtractFileName(chosen);
    std::string problem;
    try {
      problem = CheckCardTable(folder, file);
    } catch (const ETableBusy& e) {
      problem = e.what();
    }
    if (!problem.empty()) {
      // The table in use stays bound.
      ShowMessage("不能选用此数据库：" + chosen + "\n" + problem);
    } else {
      TTable* table = FormPicEdit->Table1;
      table->Close();
      table->SetDatabaseName(folder);
      table->SetTableName(file);
      table->Open();
      table->Edit();
      BindRecordPictures();
      ShowMessage("当前数库目录为：" + table->GetDatabaseName());
    }
  }
  SetCurrentDir(DataDir);
}
