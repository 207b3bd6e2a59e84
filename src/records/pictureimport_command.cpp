// The picture import command: one file into the current record, or a
// folder's pictures into the records, matched by name or in folder order.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "imaging/view/pix.h"
#include "platform/runtime/classes.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/progress.h"
#include "platform/runtime/sysutils.h"
#include "records/barcodenotes.h"
#include "records/dbpicsu.h"
#include "records/pictureimport.h"
#include "records/tableguard.h"
#include "records/uselectfield.h"

namespace {

const char* const kNoName = "无名";

bool Ask(const char* question, const char* caption) {
  return Application->MessageBox(question, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

const char* AskTargetField() {
  return Ask("是否当作图片一读入？否则当作图片二读入！ ", "选取图片字段") ? "PIC" : "BACKGROUND";
}

TTable* CardTable() {
  TTable* table = FormPicEdit->Table1;
  if (!table->GetActive()) table->Open();
  return table;
}

int CountRecords(TTable* table) {
  table->First();
  return table->RecordCount();
}

// Why a file of a batch was not stored.
enum class TFileFault { Unsupported, NotPicture, Empty, Missing, DamagedDeclined };

const char* FaultText(TFileFault fault) {
  switch (fault) {
    case TFileFault::Unsupported: return "不支持的文件，请从文件夹中清除";
    case TFileFault::NotPicture: return "不是能读出的图片";
    case TFileFault::Empty: return "是空文件";
    case TFileFault::Missing: return "找不到这个文件";
    case TFileFault::DamagedDeclined: return "已损坏或不完整，按选择没有存入";
  }
  return "";
}

// Why a file did not decode: gone, empty, or bytes that are no picture.
TFileFault UnreadFault(const std::string& file) {
  if (!FileExists(file)) return TFileFault::Missing;
  return FileSizeOf(file) == 0 ? TFileFault::Empty : TFileFault::NotPicture;
}

// A picture that decoded only in part is stored only when the user says
// so; a batch asks once for all of them, before it stores any picture.
bool KeepDamaged(const std::vector<std::string>& files) {
  std::string text;
  if (files.size() == 1) {
    text = "图像文件“" + ExtractFileName(files[0]) +
           "”已损坏或不完整，只能读出一部分，其余部分会是灰色的。\n"
           "点击“是”仍然存入这张不完整的图片，点击“否”不存入。";
  } else {
    std::vector<std::string> names;
    for (const std::string& file : files) names.push_back(ExtractFileName(file));
    text = "以下 " + std::to_string(files.size()) + " 个图像文件已损坏或不完整，只能读出一部分，其余部分会是灰色的：" +
           ListedLines(names) + "\n点击“是”仍然存入这些不完整的图片，点击“否”都不存入。";
  }
  return Application->MessageBox(text, "图片不完整", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The files of one batch: what the check before the batch found in each
// (decoded at an eighth of the size: a cut-off JPEG still runs out of
// bytes), whether the damaged ones are kept, and the files not stored.
class TBatchFiles {
 public:
  TBatchFiles() : checker_(nullptr) { checker_.GetIOParams()->JPEG_Scale = ioJPEG_EIGHTH; }

  // Checks `file` once; false when it reads as nothing at all.
  bool Check(const std::string& file) {
    auto known = checked_.find(file);
    if (known == checked_.end()) {
      const TPictureLoad load = LoadPictureFileChecked(&checker_, file);
      known = checked_.emplace(file, load).first;
      if (load == plDamaged) damaged_.push_back(file);
    }
    return known->second != plUnread;
  }
  bool Whole(const std::string& file) const {
    auto known = checked_.find(file);
    return known != checked_.end() && known->second == plWhole;
  }
  // Asks about the damaged files found, once.
  void AskAboutDamaged() { keepDamaged_ = !damaged_.empty() && KeepDamaged(damaged_); }

  // Loads a file for storing: false, and the file named with its reason,
  // when it cannot be stored. A file damaged only now (not checked, or
  // changed since) is not one the user agreed to.
  bool Load(TPix* loader, const std::string& file) {
    auto known = checked_.find(file);
    const bool checked = known != checked_.end();
    if (checked && known->second == plUnread) return Skip(file, UnreadFault(file));
    if (checked && known->second == plDamaged && !keepDamaged_) return Skip(file, TFileFault::DamagedDeclined);
    const TPictureLoad load = LoadPictureFileChecked(loader, file);
    if (load == plUnread) return Skip(file, UnreadFault(file));
    if (load == plDamaged && !(checked && known->second == plDamaged)) return Skip(file, TFileFault::DamagedDeclined);
    return true;
  }
  // Names a file not stored, once.
  bool Skip(const std::string& file, TFileFault fault) {
    if (skippedNames_.insert(file).second) skipped_.push_back({file, fault, ""});
    return false;
  }
  // The file not stored took `record`, which keeps its old picture.
  void LeftAsItWas(const std::string& file, const std::string& record) {
    for (TSkipped& skipped : skipped_)
      if (skipped.File == file) skipped.Record = record;
  }
  // A record for which the folder had no file.
  void NoFile(const std::string& record) { noFile_.push_back(record); }

  // The closing message: how many records got a picture, each file not
  // stored with its reason (and the record it left as it was), and the
  // records the folder had no file for.
  std::string Message(bool stopped, int done, int total, int records, int stored) const {
    std::string text = stopped ? "已停止：已为 " + std::to_string(stored) + " 条记录存入图片（处理了 " +
                                     std::to_string(done) + " / " + std::to_string(total) +
                                     " 条记录），其余记录没有改动。"
                               : "图片导入结束：已为 " + std::to_string(stored) + " 条记录存入图片（共 " +
                                     std::to_string(records) + " 条记录）。";
    if (!skipped_.empty()) {
      std::vector<std::string> lines;
      for (const TSkipped& skipped : skipped_)
        lines.push_back(ExtractFileName(skipped.File) + "：" + FaultText(skipped.Fault) +
                        (skipped.Record.empty() ? "" : "，" + skipped.Record + "保留原来的图片"));
      text += "\n以下 " + std::to_string(skipped_.size()) + " 个文件没有存入：" + ListedLines(lines);
    }
    if (!noFile_.empty())
      text += "\n以下 " + std::to_string(noFile_.size()) + " 条记录没有图片文件，保留原来的图片：" +
              ListedLines(noFile_);
    return text;
  }

 private:
  struct TSkipped {
    std::string File;
    TFileFault Fault;
    std::string Record;  // the record it left as it was, if it took one
  };
  TPix checker_;
  std::map<std::string, TPictureLoad> checked_;
  std::vector<std::string> damaged_;
  bool keepDamaged_ = false;
  std::vector<TSkipped> skipped_;
  std::set<std::string> skippedNames_;
  std::vector<std::string> noFile_;
};

// The check before a batch in a progress window of its own: `check(i)`
// checks the i-th of `total` steps. False when the user stopped it; then
// nothing has been stored and the window says so.
bool CheckBeforeBatch(int total, const std::function<void(int)>& check) {
  if (total == 0) return true;
  TProgressWindow progress("检查图片", total);
  for (int i = 0; i < total; ++i) {
    if (!progress.Step(i)) {
      progress.Finish("已停止：检查了 " + std::to_string(i) + " / " + std::to_string(total) +
                      " 个图片，还没有存入任何图片。");
      return false;
    }
    check(i);
  }
  progress.Step(total);
  progress.Finish("");
  return true;
}

// Stores the picture now in `loader` into the current record's field.
void StoreLoaded(TTable* table, TPix* loader, const std::string& file, const char* field, TMemoryStream* stream) {
  table->Edit();
  StorePictureStream(loader, PictureTypeOfFile(file), table->FieldByName(field), stream);
}

// The key field of a by-name import: AAAA unless the chooser picks another.
std::string ChooseKeyField() {
  if (FormSelectField && FormSelectField->ShowModal() == mrOk) return FormSelectField->ChosenField();
  return "AAAA";
}

// What a batch asks before it starts: nothing on an empty table, the key
// field for a by-name import, the folder, the target field.
struct TBatchChoice {
  int Records = 0;
  std::string KeyField = "AAAA", Folder;
  const char* Target = nullptr;

  bool Ask(const TPictureImportPlace& place, const char* emptyNote, bool byName) {
    Records = CountRecords(CardTable());
    if (Records == 0) {
      ShowMessage(emptyNote);
      return false;
    }
    if (byName) KeyField = ChooseKeyField();
    if (!place.ChooseFolder(Folder)) return false;
    Target = AskTargetField();
    place.Progress->SetMax(Records);
    return true;
  }
};

// The store pass of a batch in its progress window of `total` records:
// `storeNext` handles the next record (counting the pictures stored) and
// answers false at the end; the window's closing message tells how far it
// came.
void StoreBatch(const TPictureImportPlace& place, const TBatchChoice& choice, int total, TBatchFiles& files,
                TTableBatch& batch, const std::function<bool(int& stored)>& storeNext) {
  TProgressWindow progress("导入图片", total);
  int done = 0, stored = 0;
  while (batch.Ok() && progress.Step(done) && storeNext(stored)) place.Progress->SetPosition(++done);
  if (!batch.Ok()) return;  // the guard stopped it and has said why
  place.Progress->SetPosition(0);
  const int64_t notStored = batch.Settle();
  const int kept = int(std::max<int64_t>(0, stored - notStored));
  std::string message = files.Message(progress.Stopped(), done, total, choice.Records, kept);
  if (notStored > 0) message += "\n" + std::to_string(notStored) + " 条记录没有存入，这些记录保持原来的图片。";
  progress.Finish(message);
}

// How the closing message names the current record: by its place and key.
std::string CurrentRecord(TTable* table, const std::string& keyField) {
  return RecordName(table->GetRecNo(), table->FieldByName(keyField)->GetAsString());
}

void ImportByName(const TPictureImportPlace& place) {
  TBatchChoice choice;
  if (!choice.Ask(place, "数据库的记录还是空的，未能读入图片，请先添加记录或做批量数据入库。", true)) return;
  TTableBatch batch;
  if (!batch.Ok()) return;

  // The folder is read once; each name keeps its matches in folder order,
  // the last of which a record receives (an earlier one when it cannot be
  // read).
  std::map<std::string, std::vector<std::string>> matches;
  for (const std::string& file : PictureFolderListing(choice.Folder)) {
    if (PictureTypeOfFile(file) == ieftUnknown) continue;
    const std::string name = ExtractFileName(file);
    const std::string stem = PictureNameKey(name.substr(0, name.size() - ExtractFileExt(name).size()));
    if (!stem.empty()) matches[stem].push_back(file);
  }
  TTable* table = CardTable();
  const auto paused = PauseTableViews(table);
  // An empty key is matched as 无名 (and becomes it when the record is stored).
  auto keyOf = [&](TField* key) {
    const std::string folded = PictureNameKey(key->GetAsString());
    return folded.empty() ? PictureNameKey(kNoName) : folded;
  };
  std::vector<const std::vector<std::string>*> wanted;
  std::set<std::string> keys;
  // The walks go over the records as they are now, also those another
  // program deleted or added since this one last read them.
  table->Refresh();
  for (table->First(); !table->Eof(); table->Next()) {
    const auto found = matches.find(keyOf(table->FieldByName(choice.KeyField)));
    if (found != matches.end() && keys.insert(found->first).second) wanted.push_back(&found->second);
  }
  // Each name's files from the last, up to the first that reads whole.
  TBatchFiles files;
  if (!CheckBeforeBatch(int(wanted.size()), [&](int i) {
        for (auto file = wanted[size_t(i)]->rbegin(); file != wanted[size_t(i)]->rend(); ++file)
          if (files.Check(*file) && files.Whole(*file)) break;
      }))
    return;
  files.AskAboutDamaged();

  TMemoryStream stream;
  table->Refresh();
  table->First();
  StoreBatch(place, choice, choice.Records, files, batch, [&](int& stored) {
    if (table->Eof()) return false;
    TField* key = table->FieldByName(choice.KeyField);
    if (PictureNameKey(key->GetAsString()).empty()) {
      table->Edit();
      key->SetAsString(kNoName);
    }
    const auto found = matches.find(keyOf(key));
    if (found == matches.end()) files.NoFile(CurrentRecord(table, choice.KeyField));
    if (found != matches.end())
      for (auto file = found->second.rbegin(); file != found->second.rend(); ++file)
        if (files.Load(place.Loader, *file)) {
          StoreLoaded(table, place.Loader, *file, choice.Target, &stream);
          ++stored;
          break;
        }
    table->Next();
    return true;
  });
}

void ImportInOrder(const TPictureImportPlace& place) {
  TBatchChoice choice;
  if (!choice.Ask(place, "数据库姓名栏还没有记录，未能读入图片，请先添加记录并做批量数据入库。", false)) return;
  TTableBatch batch;
  if (!batch.Ok()) return;

  // The n-th file of a picture type belongs to record n, whether it can be
  // stored or not: a file left out keeps its record's old picture, so no
  // later record gets another person's. Files of no picture type are no
  // one's picture and take no record.
  const std::vector<std::string> listing = PictureFolderListing(choice.Folder);
  std::vector<std::string> pictures;
  for (const std::string& file : listing)
    if (PictureTypeOfFile(file) != ieftUnknown) pictures.push_back(file);
  const int total = std::min(choice.Records, int(pictures.size()));
  TBatchFiles files;
  if (!CheckBeforeBatch(total, [&](int i) { files.Check(pictures[size_t(i)]); })) return;
  files.AskAboutDamaged();

  TTable* table = CardTable();
  const auto paused = PauseTableViews(table);
  TMemoryStream stream;
  table->Refresh();  // the records as they are now, whoever changed them
  table->First();
  size_t next = 0;
  StoreBatch(place, choice, total, files, batch, [&](int& stored) {
    for (; next < listing.size() && !table->Eof(); ++next) {
      const std::string& file = listing[next];
      if (PictureTypeOfFile(file) == ieftUnknown) {
        files.Skip(file, TFileFault::Unsupported);
        continue;
      }
      if (files.Load(place.Loader, file)) {
        StoreLoaded(table, place.Loader, file, choice.Target, &stream);
        ++stored;
      } else {
        files.LeftAsItWas(file, CurrentRecord(table, "AAAA"));
      }
      ++next;
      table->Next();
      return true;
    }
    // The folder ran out first: the records left had no file.
    for (; !table->Eof(); table->Next()) files.NoFile(CurrentRecord(table, "AAAA"));
    return false;
  });
}

void ImportOne(const TPictureImportPlace& place) {
  std::string file;
  if (!place.ChooseFile(file)) return;
  const char* target = AskTargetField();
  TTable* table = CardTable();
  if (PictureTypeOfFile(file) == ieftUnknown) {
    ShowMessage("是不支持的文件：" + LowerCase(ExtractFileExt(file)));
    return;
  }
  const TPictureLoad load = LoadPictureFileChecked(place.SingleLoader, file);
  if (load == plUnread) {
    Application->MessageBox("无法装入图像文件", "装入错误", MB_OK | MB_ICONERROR);
    return;
  }
  if (load == plDamaged && !KeepDamaged({file})) return;
  // The record stays in edit state; its post passes the table's guard.
  TMemoryStream stream;
  StoreLoaded(table, place.SingleLoader, file, target, &stream);
}

}  // namespace

std::shared_ptr<void> PauseTableViews(TTable* table) {
  return std::make_shared<TControlsPause>(table);
}

void ImportPictures(const TPictureImportPlace& place) {
  if (!Ask("点击是批量导入图片？点击否逐个设置图片！ ", "选择")) return ImportOne(place);
  if (Ask("是否按对应图片名读入？否则按时间顺序读入！ ", "决定之前先看看图片名是否就是姓名"))
    ImportByName(place);
  else
    ImportInOrder(place);
}
