// The collect-save: the card-holder table, the logo, the seal, the layout
// picture and the template gathered into one folder the user chooses, the
// table then used from there.
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "designer/cardtableplace.h"
#include "designer/collectsave.h"
#include "designer/designpicture.h"
#include "designer/dirunit.h"
#include "designer/templatepaths.h"
#include "designer/main.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/questionescape.h"
#include "platform/graphics/jpegimage.h"
#include "platform/runtime/sysutils.h"
#include "records/dbpicsu.h"
#include "records/tableguard.h"

namespace {

// A change of the stock table that was under way when the collect-save
// began: it may not be written there, so it goes into the copy.
struct PendingChange {
  bool inserting = false;
  int recNo = 0;
  std::vector<std::pair<std::string, std::optional<std::string>>> values;
};

// Posts a pending change of a table that may change; takes one of the
// stock table off it. Either way the table is left without a change.
std::optional<PendingChange> TakePendingChange(TTable* table, const std::string& startDir) {
  if (!table->GetActive() || (table->State() != dsEdit && table->State() != dsInsert)) return std::nullopt;
  if (!IsStockTable(table, startDir)) {
    table->CheckBrowseMode();
    return std::nullopt;
  }
  table->UpdateRecord();
  std::optional<PendingChange> change;
  if (table->Modified()) {
    change.emplace();
    change->inserting = table->State() == dsInsert;
    change->recNo = table->GetRecNo();
    for (int i = 0; i < table->FieldCount(); ++i) {
      TField* field = table->Fields(i);
      change->values.emplace_back(field->FieldName,
                                  field->IsNull() ? std::nullopt : std::optional<std::string>(field->GetAsString()));
    }
  }
  table->Cancel();
  return change;
}

// Makes the change again in the moved table, which is left in edit state.
void PutPendingChange(TTable* table, const PendingChange& change) {
  if (change.inserting) {
    table->Append();
  } else {
    if (change.recNo >= 1 && change.recNo <= table->RecordCount()) table->SetRecNo(change.recNo);
    table->Edit();
  }
  for (const auto& [name, value] : change.values)
    if (TField* field = table->FindField(name)) {
      if (value)
        field->SetAsString(*value);
      else
        field->Clear();
    }
}

// Saves a picture under `path` in the kind its extension names: JPEG for
// .jpg and .jpeg, PNG for .png, else a bitmap.
void SavePictureAs(TPicture* picture, const std::string& path) {
  TGraphic* graphic = picture->GetGraphic();
  if (graphic == nullptr || graphic->GetEmpty()) return;
  const std::string ext = LowerCase(ExtractFileExt(path));
  TBitmap bitmap;
  bitmap.Assign(graphic);
  if (ext == ".png") {
    SavePngPicture(&bitmap, path);
  } else if (ext == ".jpg" || ext == ".jpeg") {
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SaveToFile(path);
  } else {
    bitmap.SaveToFile(path);
  }
}

}  // namespace

bool TMainForm::LayoutShowsStandIn() const {
  return !LayoutStandInFor.empty() && SameText(BGFileName, LayoutStandInFor);
}

bool TMainForm::CollectStandInAsked() {
  return Application->MessageBox("模板的底图\"" + LayoutStandInFor +
                                     "\"没有读出，卡片上是程序自带的底图。\n要把卡片上的底图保存为\"" +
                                     CollectPicturePath + "\"、作为集中保存的模板的底图吗？\n选“否”，模板仍然使用原来的底图文件。",
                                 "集中保存", MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO) == IDYES;
}

void TMainForm::NMoveDBClick(TObject*) {
  // The template save inside a collect-save never starts another.
  if (CollectMode || FormDir == nullptr || FormPicEdit == nullptr) return;
  CollectMode = true;
  FormDir->Label1->Hide();
  FormDir->FilterComboBox1->Hide();
  // Whatever happens below, the chooser and the mode are as before.
  struct Restore {
    ~Restore() {
      if (FormDir) {
        FormDir->Label1->Show();
        FormDir->FilterComboBox1->Show();
      }
      CollectMode = false;
      SetCurrentDir(DataDir);
    }
  } restore;
  // A change under way is settled before the chooser takes the focus from
  // the control that edits it (which would post it again).
  TTable* table = FormPicEdit->Table1;
  const std::optional<PendingChange> pending = TakePendingChange(table, StartDir);
  if (FormDir->ShowModal() != mrOk) return;
  const CollectTarget target = CollectTargetOf(FormDir->DirectoryListBox1->GetDirectory());
  if (const std::string refusal = CollectRefusal(target); !refusal.empty()) {
    ShowMessage(refusal);
    return;
  }
  // A template of that name in the folder is the user's work too.
  if (FileExists(target.TemplatePath) &&
      Application->MessageBox("文件夹中已有模板" + ExtractFileName(target.TemplatePath) + "，要覆盖它吗？", "集中保存",
                              MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO) != IDYES)
    return;
  // So are the pictures of those names, unless they are the card's own.
  std::vector<CollectedPicture> pictures;
  auto ownFile = [](const std::string& path) { return path.empty() ? path : MapTemplatePath(path, DataDir); };
  if (!LogoPath.empty()) pictures.push_back({target.Folder + ExtractFileName(LogoPath), ownFile(LogoPath)});
  if (!SealPath.empty() || SealUnsaved) pictures.push_back({target.Folder + SealFileName(), ownFile(SealPath)});
  pictures.push_back({target.PicturePath, ownFile(LayoutSourceFile)});
  if (const std::vector<std::string> replaced = PicturesReplaced(pictures); !replaced.empty()) {
    std::string names;
    for (const std::string& name : replaced) names += "\n    " + name;
    if (Application->MessageBox("文件夹中已有以下图片，集中保存将替换它们：" + names + "\n要替换吗？", "集中保存",
                                MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO) != IDYES)
      return;
  }
  CollectPicturePath = target.PicturePath;
  CollectTemplatePath = target.TemplatePath;

  const std::string oldFolder = table->GetDatabaseName();
  const std::string source = table->FileName();
  if (!TableFilesExist(source)) {
    ShowMessage(" 无法备份! 目录不存在.");
  } else {
    // Collected into its own folder, the table is copied over itself.
    std::error_code error;
    const bool ownFolder = std::filesystem::equivalent(ExtractFilePath(source), target.Folder, error);
    // The table is closed before its files are read.
    const bool wasOpen = table->GetActive();
    table->Close();
    MoveDBResult = CopyTableFiles(source, target.Folder);
    if (MoveDBResult != 0) {
      ShowMessage("备份数据库失败！");
      ShowMessage("  失败于备份第" + IntToStr(MoveDBResult) + "个文件!");
      // The table stays where it was; nothing more is collected.
      if (wasOpen) table->Open();
      return;
    }
    if (ownFolder)
      ShowMessage("  数据库文件已在：\n'" + target.Folder + "'  \n中，不必备份。");
    else
      ShowMessage("  成功! 数据库文件从：\n'" + oldFolder + "'  \n备份到：\n'" + target.Folder + "'");
    table->SetDatabaseName(target.Folder);
    table->SetTableName("data.DBF");
    table->Open();
    if (pending)
      PutPendingChange(table, *pending);
    else
      table->Edit();
    ShowCardTablePlace(StatusBar1, CardTablePlace(table));
  }

  // The logo and a seal from a file go as their files are; a file that is
  // not there leaves the template naming it. Only a designed seal, which
  // has no file yet, is written from its pixels.
  if (!LogoPath.empty()) {
    const CollectedPicture logo{target.Folder + ExtractFileName(LogoPath), ownFile(LogoPath)};
    if (CopyPictureFile(logo)) LogoPath = logo.Target;
  }
  if (SealUnsaved) {
    SealPath = target.Folder + SealFileName();
    SavePictureAs(ImageZhang->GetPicture(), SealPath);
    SealUnsaved = false;
  } else if (!SealPath.empty()) {
    const CollectedPicture seal{target.Folder + SealFileName(), ownFile(SealPath)};
    if (CopyPictureFile(seal)) SealPath = seal.Target;
  }
  // The layout picture through its Save As, which in collect mode writes
  // the unscaled picture with the drawing carried to it and names it in
  // the template; then the template, which takes the collected paths. A
  // stand-in for a picture the template could not read becomes the
  // folder's picture only when the user says so.
  if (!LayoutShowsStandIn() || CollectStandInAsked()) FileSaveAs->Click();
  NSaveAs->Click();
}
