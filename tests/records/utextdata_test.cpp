// The database editing window and the card batch window's picture buttons,
// through real clicks, with the dialog service answering the questions,
// the field chooser, the folder chooser and the file dialogs. The tables
// are made in the test and read back from their .dbf and .dbt bytes; the
// stored pictures are decoded by Qt.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "batchwindow.h"
#include "dbfreadblobs.h"
#include "dbfreadcheck.h"
#include "designer/dirunit.h"
#include "imaging/view/dbpix.h"
#include "imaging/view/pix.h"
#include "picturefiles.h"
#include "platform/controls/checklst.h"
#include "platform/db/dbfio.h"
#include "platform/controls/filectrl.h"
#include "platform/controls/menus.h"
#include "platform/controls/progress.h"
#include "platform/controls/qt_input.h"
#include "records/catchpic.h"
#include "records/memolines.h"
#include "records/opendata.h"
#include "records/uexcel.h"
#include "records/uinputcol.h"
#include "records/uscanner.h"
#include "records/uselectfield.h"
#include "records/utextdata.h"
#include "support/realquestion.h"
#include "tablecopy.h"

namespace {

using namespace picturefiles;

// The closing message of a picture import that ran to its end, with the
// files it did not store and the records it had no file for.
std::string Done(int stored, int records, const std::vector<std::string>& skipped = {},
                 const std::vector<std::string>& noFile = {}) {
  std::string text = "图片导入结束：已为 " + std::to_string(stored) + " 条记录存入图片（共 " +
                     std::to_string(records) + " 条记录）。";
  if (!skipped.empty()) {
    text += "\n以下 " + std::to_string(skipped.size()) + " 个文件没有存入：";
    for (const std::string& line : skipped) text += "\n" + line;
  }
  if (!noFile.empty()) {
    text += "\n以下 " + std::to_string(noFile.size()) + " 条记录没有图片文件，保留原来的图片：";
    for (const std::string& line : noFile) text += "\n" + line;
  }
  return text;
}

void ClickCenter(TControl* control) {
  WindowClick(control, {control->GetWidth() / 2, control->GetHeight() / 2});
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class DatabaseWindow : public cardtest::BatchWindowTest {
 protected:
  void SetUp() override {
    BatchWindowTest::SetUp();
    FormTextData = Make<TFormTextData>();
    FormDir = Make<TFormDir>();
    FormSelectField = Make<TFormSelectField>();
    FormInputCol = Make<TFormInputCol>();
    window_ = FormTextData;
    window_->Show();
    pictures_ = program_.DataFolder() / "pictures";
  }

  template <class T>
  T* Make() {
    T* form = MakeForm<T>(Application);
    program_.Keep(form);
    return form;
  }

  // A table of its own with these names, bound to the card-holder table.
  std::string UseTable(const std::vector<std::string>& names, const std::string& photo = "") {
    const std::string folder = MakeTable(program_.DataFolder() / "cards", names, photo);
    UseFolder(folder);
    return folder;
  }

  // The next open dialog picks `file`.
  void PickFile(const fs::path& file) {
    program_.dialogs.AnswerDialog(
        [file](TCommonDialog* dialog) { return static_cast<TOpenPixDialog*>(dialog)->ChooseFiles({file.string()}); });
  }
  // The next field chooser: `item` clicked (-1: no item chosen), then OK.
  void ChooseField(int item) {
    program_.dialogs.AnswerModal(mrOk, [item](TCustomForm* shown) {
      ASSERT_EQ(shown, FormSelectField);
      if (item < 0) {
        FormSelectField->RadioGroup1->SetItemIndex(-1);
        return;
      }
      const TRect r = FormSelectField->RadioGroup1->ItemRect(item);
      WidgetClick(FormSelectField->RadioGroup1, {r.Left + 6, (r.Top + r.Bottom) / 2});
    });
  }
  // The next folder chooser confirms `folder` and `format`.
  void ChooseFolder(const fs::path& folder, const std::string& format = "JPG") {
    fs::create_directories(folder);
    program_.dialogs.AnswerModal(mrOk, [folder, format](TCustomForm* shown) {
      ASSERT_EQ(shown, FormDir);
      FormDir->DirectoryListBox1->SetDirectory(folder.string());
      FormDir->FilterComboBox1->SetFilter(format + "|*." + LowerCase(format));
      FormDir->FilterComboBox1->SetItemIndex(0);
    });
  }

  std::vector<std::string> Notes() const {
    std::vector<std::string> texts;
    for (const TDialogRecord& r : program_.dialogs.Records)
      if (r.Kind == TDialogRecord::Message) texts.push_back(r.Text);
    return texts;
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TDialogRecord& r : program_.dialogs.Records) captions.push_back(r.Caption);
    return captions;
  }

  TFormTextData* window_ = nullptr;
  fs::path pictures_;
};

// By name: keys with blanks, Chinese and capitals, an empty key that becomes
// 无名, two files for one key (the later one stays), a file that cannot be
// read (the record keeps its photo) and files that are no pictures.
TEST_F(DatabaseWindow, ByNameMatchesFoldedKeysToFileNamesAndTheLastMatchStays) {
  const std::string blue = QtBytes(Qt::blue, "bmp");
  const std::string folder = UseTable({"张三", "李 四", "Li", "", "王五", "赵六"}, blue);
  WriteFile(pictures_, "张 三.JPG", PictureBytes("jpg", Qt::red), 1);
  WriteFile(pictures_, "张三.png", PictureBytes("png", Qt::green), 2);
  WriteFile(pictures_, "李四.bmp", PictureBytes("bmp", Qt::yellow), 0);
  WriteFile(pictures_, "li.jpg", PictureBytes("jpg", Qt::magenta), 0);
  WriteFile(pictures_, "无名.ICO", PictureBytes("ico", Qt::cyan), 0);
  WriteFile(pictures_, "王五.jpg", "this is no jpeg", 0);
  const fs::path note = WriteFile(pictures_, "赵六.txt", "not a picture", 0);
  fs::create_directories(pictures_ / "赵六.jpg");

  program_.dialogs.Answer(IDYES);  // batch
  program_.dialogs.Answer(IDYES);  // by name
  ChooseField(-1);                 // confirmed with nothing chosen: the first field
  PickFile(note);                  // any file of the folder
  program_.dialogs.Answer(IDYES);  // picture one
  const uint64_t syncs = dbfio::SyncCount();
  ClickCenter(window_->SpeedButton1);

  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"点击是批量导入图片？点击否逐个设置图片！ ",
                                                "是否按对应图片名读入？否则按时间顺序读入！ ",
                                                "是否当作图片一读入？否则当作图片二读入！ ",
                                                Done(4, 6, {"王五.jpg：不是能读出的图片"}, {"第 6 条记录“赵六”"})}));
  // Five records posted, yet they went to the disk as one group at the
  // batch's end: the memo file, the old records kept beside the table and
  // their folder, the table, and the folder once the old records went.
  EXPECT_EQ(dbfio::SyncCount() - syncs, 5u);
  const std::vector<StoredRecord> stored = ReadStored(folder);
  ASSERT_EQ(stored.size(), 6u);
  const struct {
    const char* name;
    QColor colour;
  } expected[] = {{"张三", Qt::green}, {"李 四", Qt::yellow}, {"Li", Qt::magenta},
                  {"无名", Qt::cyan},  {"王五", Qt::blue},    {"赵六", Qt::blue}};
  for (size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stored[i].name, expected[i].name);
    EXPECT_TRUE(Near(MiddleColour(stored[i].pic), expected[i].colour));
    EXPECT_TRUE(stored[i].background.empty());
  }
  EXPECT_EQ(stored[4].pic, blue);  // the unreadable file left the photo as it was
  EXPECT_EQ(window_->ProgressBar1->GetPosition(), 0);
  EXPECT_EQ(form_->Table1->State(), dsBrowse);
}

// A JPEG cut off after two thirds of its bytes: the decoder finishes it
// with the rest grey. A noisy picture, so that the cut falls in its scan.
std::string CutOffJpeg() {
  QImage image(160, 120, QImage::Format_RGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      image.setPixel(x, y, qRgb(200 + int(seed >> 28), 40 + int((seed >> 20) & 15), int((seed >> 12) & 31)));
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "jpg", 95);
  return bytes.left(bytes.size() * 2 / 3).toStdString();
}

// In folder order through the card batch window and the folder chooser:
// oldest first, into picture two. Every file of a picture type takes its
// record, also one that cannot be read (its record keeps what it held);
// a file of no picture type and a subfolder take none; more files than
// records stop at the table's end, and the progress window ends on the
// records it did.
TEST_F(DatabaseWindow, InFolderOrderEachPictureFileTakesItsOwnRecord) {
  const std::string folder = UseTable({"甲", "乙", "丙"});
  WriteFile(pictures_, "z.jpg", PictureBytes("jpg", Qt::red), 1);
  WriteFile(pictures_, "b.txt", "notes", 2);
  fs::create_directories(pictures_ / "sub");
  WriteFile(pictures_, "broken.png", "no png", 3);
  WriteFile(pictures_, "a.png", PictureBytes("png", Qt::green), 4);
  WriteFile(pictures_, "c.wmf", PictureBytes("wmf", Qt::red), 5);
  WriteFile(pictures_, "d.bmp", PictureBytes("bmp", Qt::blue), 6);
  form_->Show();
  std::string title;
  SetProgressObserver([&](TProgressWindow& w) { title = w.GetCaption(); });

  program_.dialogs.Answer(IDYES);  // batch
  program_.dialogs.Answer(IDNO);   // in folder order
  ChooseFolder(pictures_);
  program_.dialogs.Answer(IDNO);  // picture two
  ClickCenter(form_->TBSetPic);
  SetProgressObserver({});

  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  const std::vector<std::string> notes = Notes();
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[3], Done(2, 3,
                           {"b.txt：不支持的文件，请从文件夹中清除",
                            "broken.png：不是能读出的图片，第 2 条记录“乙”保留原来的图片"}));
  EXPECT_EQ(title, "导入图片 3/3");
  const std::vector<StoredRecord> stored = ReadStored(folder);
  ASSERT_EQ(stored.size(), 3u);
  for (const StoredRecord& r : stored) EXPECT_TRUE(r.pic.empty());
  EXPECT_TRUE(Near(MiddleColour(stored[0].background), Qt::red));
  EXPECT_TRUE(stored[1].background.empty());
  EXPECT_TRUE(Near(MiddleColour(stored[2].background), Qt::green));
  EXPECT_EQ(form_->ProgressBar1->GetPosition(), 0);
}

// In folder order, one row per kind of file that is not stored, second of
// four files for four records that hold a photo: a file of a picture type
// keeps its record's photo and the files after it land in their own
// records; a file of no picture type takes no record, so the last record
// has no file. The closing message names the records left as they were,
// and the progress window ends on the records the folder had files for.
TEST_F(DatabaseWindow, InFolderOrderAFileNotStoredLeavesItsOwnRecordAndNoOther) {
  const std::string photo = QtBytes(Qt::blue, "bmp");
  const std::vector<std::string> names = {"甲", "乙", "丙", "丁"};
  const struct {
    const char* kind;
    const char* file;
    std::string bytes;
    bool asked;        // whether to store it partly (declined)
    const char* line;  // the closing message's line for the file
    bool takesRecord;
  } cases[] = {
      {"damaged, declined", "b.jpg", CutOffJpeg(), true,
       "b.jpg：已损坏或不完整，按选择没有存入，第 2 条记录“乙”保留原来的图片", true},
      {"empty", "b.jpg", "", false, "b.jpg：是空文件，第 2 条记录“乙”保留原来的图片", true},
      {"not a picture", "b.png", "no png", false, "b.png：不是能读出的图片，第 2 条记录“乙”保留原来的图片", true},
      {"unsupported", "b.txt", "notes", false, "b.txt：不支持的文件，请从文件夹中清除", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string table = MakeTable(program_.DataFolder() / c.kind, names, photo);
    UseFolder(table);
    const fs::path files = program_.DataFolder() / (std::string(c.kind) + " files");
    WriteFile(files, "a.jpg", PictureBytes("jpg", Qt::green), 1);
    WriteFile(files, c.file, c.bytes, 2);
    WriteFile(files, "c.png", PictureBytes("png", Qt::red), 3);
    WriteFile(files, "d.bmp", PictureBytes("bmp", Qt::yellow), 4);
    std::string title;
    SetProgressObserver([&](TProgressWindow& w) { title = w.GetCaption(); });
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(IDYES);  // batch
    program_.dialogs.Answer(IDNO);   // in folder order
    PickFile(files / "a.jpg");
    program_.dialogs.Answer(IDYES);  // picture one
    if (c.asked) program_.dialogs.Answer(IDNO);  // not the cut picture
    ClickCenter(window_->SpeedButton1);
    SetProgressObserver({});
    EXPECT_EQ(program_.dialogs.Pending(), 0u);

    const std::vector<StoredRecord> stored = ReadStored(table);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_TRUE(Near(MiddleColour(stored[0].pic), Qt::green));
    if (c.takesRecord) {
      EXPECT_EQ(Notes().back(), Done(3, 4, {c.line}));
      EXPECT_EQ(title, "导入图片 4/4");
      EXPECT_EQ(stored[1].pic, photo);
      EXPECT_TRUE(Near(MiddleColour(stored[2].pic), Qt::red));
      EXPECT_TRUE(Near(MiddleColour(stored[3].pic), Qt::yellow));
    } else {
      EXPECT_EQ(Notes().back(), Done(3, 4, {c.line}, {"第 4 条记录“丁”"}));
      EXPECT_EQ(title, "导入图片 3/3");
      EXPECT_TRUE(Near(MiddleColour(stored[1].pic), Qt::red));
      EXPECT_TRUE(Near(MiddleColour(stored[2].pic), Qt::yellow));
      EXPECT_EQ(stored[3].pic, photo);
    }
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(stored[i].name, names[i]) << i;
    std::vector<std::string> sums;
    for (const StoredRecord& r : stored) sums.push_back(dbfreadblobs::Sum(r.pic));
    EXPECT_EQ(dbfreadblobs::Sums(table + "data.DBF", "PIC"), sums);
  }
}

// One file into the current record, from either window: its kind decides
// the stored format (icons and metafiles as PNG); a file of no supported
// kind or one that cannot be read changes nothing.
TEST_F(DatabaseWindow, SingleFileGoesIntoTheCurrentRecordOrIsRefusedBeforeTheField) {
  const std::string photo = QtBytes(Qt::blue, "bmp");
  const std::string folder = UseTable({"张三", "李四"}, photo);
  form_->Show();
  const struct {
    const char* file;
    bool batchWindow;
    const char* refusal;  // nullptr: stored
    QColor colour;
  } cases[] = {
      {"photo.JPEG", false, nullptr, Qt::red},    {"icon.ico", true, nullptr, Qt::green},
      {"pointer.cur", false, nullptr, Qt::yellow}, {"art.wmf", true, nullptr, Qt::red},
      {"art.emf", false, nullptr, Qt::red},       {"photo.jpe", false, "是不支持的文件：.jpe", {}},
      {"clip.AVI", true, "是不支持的文件：.avi", {}}, {"broken.png", false, "无法装入图像文件", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = c.file;
    const std::string kind = LowerCase(name.substr(name.rfind('.') + 1));
    const fs::path file =
        WriteFile(pictures_, name, c.refusal ? "not a picture" : PictureBytes(kind, c.colour), 0);
    form_->Table1->Last();
    const std::string before = ReadStored(folder)[1].pic;
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(IDNO);  // one file
    PickFile(file);
    program_.dialogs.Answer(IDYES);  // picture one
    ClickCenter(c.batchWindow ? static_cast<TControl*>(form_->TBSetPic) : window_->SpeedButton1);
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    if (c.refusal) {
      EXPECT_EQ(Notes().back(), c.refusal);
      EXPECT_NE(form_->Table1->State(), dsEdit);
    } else {
      EXPECT_EQ(form_->Table1->State(), dsEdit);  // stored when the record is posted
    }
    ClickCenter(form_->TBSave);
    const std::vector<StoredRecord> stored = ReadStored(folder);
    EXPECT_EQ(stored[0].pic, photo);
    if (c.refusal)
      EXPECT_EQ(stored[1].pic, before);
    else
      EXPECT_TRUE(Near(MiddleColour(stored[1].pic), c.colour));
  }
}

const char kCutQuestion[] = "图像文件“cut.jpg”已损坏或不完整，只能读出一部分，其余部分会是灰色的。\n"
                            "点击“是”仍然存入这张不完整的图片，点击“否”不存入。";

// 设置图片数据 with a cut-off JPEG: one file asks whether to store the
// part that was read (否 leaves the record's photo, 是 stores it); a batch
// asks the same for the file and names a file not stored with those that
// cannot be read. The table is read back by python's dbfread.
TEST_F(DatabaseWindow, ACutOffJpegIsReportedAndStoredOnlyWhenTheUserSaysSo) {
  const std::string photo = QtBytes(Qt::blue, "bmp");
  const std::string folder = UseTable({"张三", "李四", "王五"}, photo);
  const fs::path cut = WriteFile(pictures_, "cut.jpg", CutOffJpeg(), 2);
  form_->Show();
  auto pics = [&] { return dbfreadblobs::Sums(folder + "data.DBF", "PIC"); };
  const std::vector<std::string> before = pics();
  ASSERT_EQ(before, std::vector<std::string>(3, dbfreadblobs::Sum(photo)));
  // The question came once, with its caption, and was a yes/no one.
  auto asked = [&] {
    int count = 0;
    for (const TDialogRecord& r : program_.dialogs.Records)
      if (r.Text == kCutQuestion && r.Caption == "图片不完整" && (r.Flags & MB_TYPEMASK) == MB_YESNO) ++count;
    return count;
  };

  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "是" : "否");
    form_->Table1->First();
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(IDNO);  // one file
    PickFile(cut);
    program_.dialogs.Answer(IDYES);  // picture one
    program_.dialogs.Answer(answer);
    ClickCenter(window_->SpeedButton1);
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    EXPECT_EQ(asked(), 1);
    ClickCenter(form_->TBSave);
    const std::vector<std::string> after = pics();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1], before[1]);
    if (answer == IDNO) {
      EXPECT_EQ(after[0], before[0]);
    } else {
      EXPECT_NE(after[0], before[0]);
      const QImage stored = Decode(ReadStored(folder)[0].pic);
      ASSERT_FALSE(stored.isNull());
      EXPECT_EQ(stored.size(), QSize(160, 120));
      EXPECT_GT(qRed(stored.pixel(80, 5)), 150);  // the part that was read
    }
  }

  // In folder order: the cut file, declined, keeps its record's photo and
  // is named with that record.
  const std::string table = MakeTable(program_.DataFolder() / "ordered", {"甲", "乙", "丙"}, photo);
  UseFolder(table);
  const fs::path batch = program_.DataFolder() / "batch";
  WriteFile(batch, "a.jpg", PictureBytes("jpg", Qt::green), 1);
  WriteFile(batch, "cut.jpg", CutOffJpeg(), 2);
  WriteFile(batch, "z.png", PictureBytes("png", Qt::red), 3);  // after the cut one, no question
  program_.dialogs.Records.clear();
  program_.dialogs.Answer(IDYES);  // batch
  program_.dialogs.Answer(IDNO);   // in folder order
  PickFile(batch / "a.jpg");
  program_.dialogs.Answer(IDYES);  // picture one
  program_.dialogs.Answer(IDNO);   // not the cut picture
  ClickCenter(window_->SpeedButton1);
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(Notes().back(), Done(2, 3, {"cut.jpg：已损坏或不完整，按选择没有存入，第 2 条记录“乙”保留原来的图片"}));
  const std::vector<StoredRecord> stored = ReadStored(table);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_TRUE(Near(MiddleColour(stored[0].pic), Qt::green));
  EXPECT_EQ(stored[1].pic, photo);
  EXPECT_TRUE(Near(MiddleColour(stored[2].pic), Qt::red));
  const std::vector<std::string> read = dbfreadblobs::Sums(table + "data.DBF", "PIC");
  EXPECT_EQ(read, (std::vector<std::string>{dbfreadblobs::Sum(stored[0].pic), dbfreadblobs::Sum(photo),
                                            dbfreadblobs::Sum(stored[2].pic)}));
}

// Every question of these windows shown as the program shows it, with
// Escape typed and the close box pressed. Where 否 acts (imports into
// picture two, exports, imports one file, skips a damaged photo) neither
// answers: the question stays until a button is clicked. Where 否 leaves
// everything as it was (deleting a record), they answer 否. The table's
// files keep every byte throughout.
TEST_F(DatabaseWindow, EscapeAnswersOnlyTheQuestionsWhoseNoChangesNothing) {
  const std::string photo = QtBytes(Qt::blue, "bmp");
  const std::string folder = UseTable({"张三", "李四"}, photo);
  const fs::path png = WriteFile(pictures_, "one.png", PictureBytes("png", Qt::green), 0);
  const fs::path cut = WriteFile(pictures_, "cut.jpg", CutOffJpeg(), 1);
  form_->Show();
  const std::vector<std::string> before = tablecopy::TableFileBytes(folder);
  auto cancelDialog = [this] { program_.dialogs.AnswerDialog([](TCommonDialog*) { return false; }); };
  struct Case {
    const char* question;  // the start of its text
    TControl* start;       // the button that asks it
    std::function<void()> answers;  // the scripted answers around it
    const char* click;     // clicked once Escape did not answer; nullptr: Escape answers 否
  } cases[] = {
      {"点击是批量导入图片？", window_->SpeedButton1, cancelDialog, "否(&N)"},
      {"是否按对应图片名读入？", window_->SpeedButton1, [&] { program_.dialogs.Answer(IDYES); cancelDialog(); },
       "否(&N)"},
      {"是否当作图片一读入？", window_->SpeedButton1, [&] { program_.dialogs.Answer(IDNO); PickFile(png); },
       "是(&Y)"},
      {"图像文件“cut.jpg”已损坏", window_->SpeedButton1,
       [&] { program_.dialogs.Answer(IDNO); PickFile(cut); program_.dialogs.Answer(IDYES); }, "否(&N)"},
      {"点击[是]保存图片一？", window_->TBSavePic, {}, "否(&N)"},
      {"点击[是]导出图片一？", window_->TBBOutPutPic,
       [&] { ChooseFolder(program_.DataFolder() / "out", "PNG"); }, "否(&N)"},
      {"点击是批量导出图片？", form_->TBBatch, [&] { program_.dialogs.Answer(IDYES); }, "否(&N)"},
      {"真的要删除当前记录吗？", form_->TBReduce, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    program_.dialogs.Records.clear();
    if (c.answers) c.answers();
    bool stayed = false;
    cwtest::TRealQuestion real(program_.dialogs, c.question, [&](QMessageBox* box) {
      stayed = cwtest::SurvivesEscapeAndClose(box);
      EXPECT_TRUE(tablecopy::TableFileBytes(folder) == before);
      if (stayed && c.click) QTest::mouseClick(cwtest::BoxButton(box, c.click), Qt::LeftButton);
    });
    ClickCenter(c.start);
    EXPECT_EQ(real.Shown, 1);
    EXPECT_EQ(stayed, c.click != nullptr);
    EXPECT_EQ(real.Answer, !c.click ? IDNO : std::string(c.click) == "是(&Y)" ? IDYES : IDNO);
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    if (form_->Table1->State() != dsBrowse) form_->Table1->Cancel();
    EXPECT_TRUE(tablecopy::TableFileBytes(folder) == before);
  }
  EXPECT_EQ(ReadStored(folder).size(), 2u);
}

// A batch checks its files in one progress window and stores them in
// another, counting the records; Escape or 取消 there stops it after the
// record being done, and the records after keep their photos; stopped in
// the check nothing is stored. The table reads whole in python's dbfread.
TEST_F(DatabaseWindow, ABatchCountsItsRecordsAndStopsOnEscapeOrCancel) {
  const std::string photo = QtBytes(Qt::blue, "bmp");
  const std::vector<std::string> names = {"甲", "乙", "丙", "丁", "戊", "己"};
  const struct {
    const char* name;
    bool byName;
    const char* job;   // the window stopped
    bool escape;       // else 取消
    int stored;
  } cases[] = {
      {"by name, Escape", true, "导入图片", true, 2},
      {"in order, 取消", false, "导入图片", false, 2},
      {"in the check, Escape", true, "检查图片", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = MakeTable(program_.DataFolder() / c.name, names, photo);
    UseFolder(folder);
    const fs::path pictures = program_.DataFolder() / (std::string(c.name) + " pictures");
    for (size_t i = 0; i < names.size(); ++i) WriteFile(pictures, names[i] + ".png", PictureBytes("png", Qt::green), int(i));
    const std::string before = dbtest::ReadFile(folder + "data.DBF") + dbtest::ReadFile(folder + "data.DBT");
    std::vector<std::string> counts;
    SetProgressObserver([&](TProgressWindow& w) {
      counts.push_back(w.Job + " " + w.Text->GetCaption());
      if (w.Job != c.job || w.Done() != 2 || w.Stopped()) return;
      if (c.escape)
        QTest::keyClick(w.Widget(), Qt::Key_Escape);
      else
        ClickCenter(w.CancelButton);
    });
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(IDYES);  // batch
    program_.dialogs.Answer(c.byName ? IDYES : IDNO);
    if (c.byName) ChooseField(0);
    PickFile(pictures / "甲.png");
    program_.dialogs.Answer(IDYES);  // picture one
    ClickCenter(window_->SpeedButton1);
    SetProgressObserver({});
    EXPECT_EQ(program_.dialogs.Pending(), 0u);

    const std::string job = c.job;
    ASSERT_GE(counts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(counts.end() - 3, counts.end()),
              (std::vector<std::string>{job + " 已完成 0 / 6", job + " 已完成 1 / 6", job + " 已完成 2 / 6"}));
    EXPECT_EQ(Notes().back(), c.stored ? "已停止：已为 2 条记录存入图片（处理了 2 / 6 条记录），其余记录没有改动。"
                                       : "已停止：检查了 2 / 6 个图片，还没有存入任何图片。");
    const std::vector<StoredRecord> stored = ReadStored(folder);
    ASSERT_EQ(stored.size(), names.size());
    std::vector<std::string> sums;
    for (size_t i = 0; i < stored.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(stored[i].name, names[i]);
      if (int(i) < c.stored)
        EXPECT_TRUE(Near(MiddleColour(stored[i].pic), Qt::green));
      else
        EXPECT_EQ(stored[i].pic, photo);
      sums.push_back(dbfreadblobs::Sum(stored[i].pic));
    }
    EXPECT_EQ(dbfreadblobs::Sums(folder + "data.DBF", "PIC"), sums);
    if (!c.stored) {
      EXPECT_EQ(dbtest::ReadFile(folder + "data.DBF") + dbtest::ReadFile(folder + "data.DBT"), before);
    }
    EXPECT_EQ(form_->Table1->State(), dsBrowse);
    EXPECT_EQ(window_->ProgressBar1->GetPosition(), 0);
  }
}

// A folder with several damaged pictures: the batch asks once, naming
// them, before it stores any picture; 否 leaves them out, 是 stores them.
// The closing message names every file not stored with its reason: cut
// off and declined, empty, no picture, gone before it was stored.
TEST_F(DatabaseWindow, ABatchAsksOnceAboutAllDamagedFilesBeforeStoringAny) {
  const std::string photo = QtBytes(Qt::blue, "bmp");
  const std::vector<std::string> names = {"张三", "李四", "王五", "赵六", "钱七", "孙八"};
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "是" : "否");
    const std::string tag = answer == IDYES ? "yes" : "no";
    const std::string folder = MakeTable(program_.DataFolder() / tag, names, photo);
    UseFolder(folder);
    const fs::path pictures = program_.DataFolder() / (tag + " pictures");
    WriteFile(pictures, "张三.jpg", PictureBytes("jpg", Qt::green), 1);
    WriteFile(pictures, "李四.jpg", CutOffJpeg(), 2);
    WriteFile(pictures, "王五.JPG", CutOffJpeg(), 3);
    WriteFile(pictures, "赵六.jpg", "", 4);
    WriteFile(pictures, "钱七.png", "no picture", 5);
    const fs::path gone = WriteFile(pictures, "孙八.bmp", PictureBytes("bmp", Qt::green), 6);
    const std::string before = dbtest::ReadFile(folder + "data.DBF") + dbtest::ReadFile(folder + "data.DBT");
    const std::string question =
        "以下 2 个图像文件已损坏或不完整，只能读出一部分，其余部分会是灰色的：\n李四.jpg\n王五.JPG\n"
        "点击“是”仍然存入这些不完整的图片，点击“否”都不存入。";
    auto asked = [&] {
      int count = 0;
      for (const TDialogRecord& r : program_.dialogs.Records)
        count += r.Text == question && r.Caption == "图片不完整" && (r.Flags & MB_TYPEMASK) == MB_YESNO;
      return count;
    };
    // When the store begins the question has been asked and nothing stored;
    // then one file goes away.
    int storeStarts = 0;
    SetProgressObserver([&](TProgressWindow& w) {
      if (w.Job != "导入图片" || w.Done() != 0) return;
      ++storeStarts;
      EXPECT_EQ(asked(), 1);
      EXPECT_EQ(dbtest::ReadFile(folder + "data.DBF") + dbtest::ReadFile(folder + "data.DBT"), before);
      fs::remove(gone);
    });
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(IDYES);  // batch
    program_.dialogs.Answer(IDYES);  // by name
    ChooseField(0);
    PickFile(pictures / "张三.jpg");
    program_.dialogs.Answer(IDYES);  // picture one
    program_.dialogs.Answer(answer);
    ClickCenter(window_->SpeedButton1);
    SetProgressObserver({});
    EXPECT_EQ(program_.dialogs.Pending(), 0u);
    EXPECT_EQ(storeStarts, 1);
    EXPECT_EQ(asked(), 1);
    std::vector<std::string> skipped;
    if (answer == IDNO)
      skipped = {"李四.jpg：已损坏或不完整，按选择没有存入", "王五.JPG：已损坏或不完整，按选择没有存入"};
    skipped.insert(skipped.end(), {"赵六.jpg：是空文件", "钱七.png：不是能读出的图片", "孙八.bmp：找不到这个文件"});
    EXPECT_EQ(Notes().back(), Done(answer == IDYES ? 3 : 1, 6, skipped));
    const std::vector<StoredRecord> stored = ReadStored(folder);
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_TRUE(Near(MiddleColour(stored[0].pic), Qt::green));
    for (size_t i : {1, 2}) {
      SCOPED_TRACE(i);
      if (answer == IDNO) {
        EXPECT_EQ(stored[i].pic, photo);
      } else {
        const QImage cut = Decode(stored[i].pic);
        ASSERT_FALSE(cut.isNull());
        EXPECT_EQ(cut.size(), QSize(160, 120));
        EXPECT_GT(qRed(cut.pixel(80, 5)), 150);
      }
    }
    for (size_t i = 3; i < 6; ++i) EXPECT_EQ(stored[i].pic, photo) << i;
    std::vector<std::string> sums;
    for (const StoredRecord& r : stored) sums.push_back(dbfreadblobs::Sum(r.pic));
    EXPECT_EQ(dbfreadblobs::Sums(folder + "data.DBF", "PIC"), sums);
  }
}

// Neither batch opens a dialog on an empty table, while one file begins a
// record there; on the stock table the
// guard's question comes before any change and, unanswered by a move,
// leaves the stock files as they were.
TEST_F(DatabaseWindow, BatchesStopOnAnEmptyTableAndOnTheStockTableUnlessItMoves) {
  const std::string folder = UseTable({});
  for (const bool byName : {true, false}) {
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(IDYES);
    program_.dialogs.Answer(byName ? IDYES : IDNO);
    ClickCenter(window_->SpeedButton1);
    EXPECT_EQ(Notes().back(), byName ? "数据库的记录还是空的，未能读入图片，请先添加记录或做批量数据入库。"
                                     : "数据库姓名栏还没有记录，未能读入图片，请先添加记录并做批量数据入库。");
    EXPECT_EQ(program_.dialogs.Records.size(), 3u);
  }
  // One file into an empty table begins the record that holds it.
  const fs::path photo = WriteFile(pictures_, "one.png", PictureBytes("png", Qt::green), 0);
  program_.dialogs.Answer(IDNO);
  PickFile(photo);
  program_.dialogs.Answer(IDYES);
  ClickCenter(window_->SpeedButton1);
  form_->Show();
  ClickCenter(form_->TBSave);
  const std::vector<StoredRecord> one = ReadStored(folder);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(Near(MiddleColour(one[0].pic), Qt::green));

  const std::string stock = program_.Data("Mode/DATA") + "/";
  const std::string dbf = dbtest::ReadFile(stock + "data.DBF"), dbt = dbtest::ReadFile(stock + "data.DBT");
  auto* move = dynamic_cast<TMenuItem*>(main_->FindComponent("NMoveDB"));
  ASSERT_NE(move, nullptr);
  int moves = 0;
  move->OnClick = [&moves](TObject*) { ++moves; };  // the user cancels the collect-save
  UseFolder(main_->AppDir + "data\\Mode\\data\\");
  const std::string firstName = form_->Table1->FieldByName("AAAA")->GetAsString();
  WriteFile(pictures_, firstName + ".png", PictureBytes("png", Qt::red), 0);
  WriteFile(pictures_, "a.png", PictureBytes("png", Qt::red), 1);
  for (const bool byName : {true, false}) {
    program_.dialogs.Records.clear();
    program_.dialogs.Answer(IDYES);
    program_.dialogs.Answer(byName ? IDYES : IDNO);
    if (byName) ChooseField(0);
    PickFile(pictures_ / "a.png");
    program_.dialogs.Answer(IDYES);
    ClickCenter(window_->SpeedButton1);
    EXPECT_EQ(Notes().back(), "修改数据库前要先把数据库保存到你容易找到的目录中！");
  }
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(dbtest::ReadFile(stock + "data.DBF"), dbf);
  EXPECT_EQ(dbtest::ReadFile(stock + "data.DBT"), dbt);
}

// The export names each file after the record, made safe and never
// overwriting another; a record without the picture writes nothing, an
// empty name gives 无名 without changing the table, an empty table nothing.
// The card batch window's 导出图片 runs the same export or the save of one.
TEST_F(DatabaseWindow, ExportWritesOnePictureFilePerRecordThatHasOne) {
  const std::string folder = UseTable({"张三", "a/b", "", "张三", "..", "李四"});
  // Picture two of every record but 李四.
  {
    TTable& table = *form_->Table1;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    int i = 0;
    for (table.First(); !table.Eof() && i < 5; table.Next(), ++i) {
      table.Edit();
      table.FieldByName("BACKGROUND")->SetAsString(PictureBytes("png", colours[i]));
    }
    table.First();
  }
  const std::vector<StoredRecord> before = ReadStored(folder);
  const fs::path out = program_.DataFolder() / "out";
  form_->Show();
  program_.dialogs.Answer(IDYES);  // batch export
  ChooseFolder(out, "PNG");
  program_.dialogs.Answer(IDNO);  // picture two
  ClickCenter(form_->TBBatch);
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"__.png", "a_b.png", "张三 (2).png", "张三.png", "无名.png"}));
  EXPECT_TRUE(Near(MiddleColour(dbtest::ReadFile((out / fs::u8path("张三 (2).png")).string())), Qt::yellow));
  EXPECT_TRUE(Near(MiddleColour(dbtest::ReadFile((out / fs::u8path("无名.png")).string())), Qt::blue));
  EXPECT_EQ(ReadStored(folder)[2].name, "");
  EXPECT_EQ(ReadStored(folder).size(), before.size());

  // The save of one: the current record's picture two under a chosen name.
  form_->Table1->First();
  program_.dialogs.Answer(IDNO);  // one picture
  program_.dialogs.Answer(IDNO);  // picture two
  const fs::path saved = out / "one.bmp";
  program_.dialogs.AnswerDialog(
      [saved](TCommonDialog* d) { return static_cast<TSavePixDialog*>(d)->ChooseFiles({saved.string()}); });
  ClickCenter(form_->TBBatch);
  EXPECT_TRUE(Near(MiddleColour(dbtest::ReadFile(saved.string())), Qt::red));

  // An empty table exports nothing and gains no record.
  const std::string empty = MakeTable(program_.DataFolder() / "empty", {});
  UseFolder(empty);
  const fs::path none = program_.DataFolder() / "none";
  ChooseFolder(none, "JPG");
  program_.dialogs.Answer(IDYES);
  ClickCenter(window_->TBBOutPutPic);
  EXPECT_TRUE(fs::is_empty(none));
  EXPECT_TRUE(ReadStored(empty).empty());
}

// Amounts in capitals: a field's values staged, converted by the staging
// dialog's own button, and written into another field.
TEST_F(DatabaseWindow, CapitalAmountsGoFromOneFieldThroughTheStagingDialogIntoAnother) {
  const std::string folder = UseTable({"张三", "李四", "王五"});
  {
    TTable& table = *form_->Table1;
    const char* amounts[] = {"1234567.89", "12", nullptr};
    int i = 0;
    for (table.First(); !table.Eof(); table.Next(), ++i) {
      table.Edit();
      if (amounts[i]) table.FieldByName("CCCC")->SetAsString(amounts[i]);
    }
  }
  std::vector<std::string> staged;
  ChooseField(2);
  program_.dialogs.AnswerModal(mrOk, [&staged](TCustomForm* shown) {
    ASSERT_EQ(shown, FormInputCol);
    staged = MemoLines(FormInputCol->Memo1);
    ClickCenter(FormInputCol->SpeedButton5);
  });
  ChooseField(3);
  program_.dialogs.Answer(IDOK);  // write the column
  ClickCenter(window_->SpeedButton7);
  EXPECT_EQ(program_.dialogs.Pending(), 0u);
  EXPECT_EQ(staged, (std::vector<std::string>{"1234567.89", "12", " "}));
  const auto texts = tablecopy::StoredTexts(folder);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0][3], "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分");
  EXPECT_EQ(texts[1][3], "壹拾贰元整");
  EXPECT_EQ(texts[0][2], "1234567.89");
}

// The window's show titles the grid with the designer's captions; the
// buttons that only open other windows show them without waiting.
TEST_F(DatabaseWindow, ShowTitlesTheGridAndButtonsOpenTheirWindows) {
  UseTable({"张三"});
  main_->CheckListBox1->GetItems()->Put(0, "姓名");
  window_->Hide();
  window_->Show();
  EXPECT_EQ(window_->DBGrid1->Columns()->Items(0)->Title()->GetCaption(), "姓名");
  for (int c = 0; c < 13; ++c) EXPECT_EQ(window_->DBGrid1->Columns()->Items(c)->GetWidth(), 68);
  EXPECT_EQ(window_->DBGrid1->Columns()->Items(0)->Field()->GetAsString(), "张三");

  OpenDataForm = Make<TOpenDataForm>();
  FormExcel = Make<TFormExcel>();
  FormCatchPic = Make<TFormCatchPic>();
  FormScanner = Make<TFormScanner>();
  const std::pair<TControl*, TForm*> opens[] = {{window_->SpeedButton2, OpenDataForm},
                                                {window_->SpeedButton6, FormExcel},
                                                {window_->SBCatchPic, FormCatchPic},
                                                {window_->SBScanner, FormScanner}};
  for (const auto& [button, form] : opens) {
    SCOPED_TRACE(form->Name);
    EXPECT_FALSE(form->GetVisible());
    ClickCenter(button);
    EXPECT_TRUE(form->GetVisible());
  }
  EXPECT_TRUE(program_.dialogs.Records.empty());
}

// Return in the main window's grid and in this window's grid posts the row
// typed into, as the guide says: the record is written and another reader
// of the table finds the new text, with the grid still on that record.
TEST_F(DatabaseWindow, ReturnInEitherGridPostsTheRow) {
  // The main window shown without its start-up open, which would bind the
  // stock table.
  main_->OnShow = nullptr;
  main_->OnActivate = nullptr;
  main_->Show();
  const std::string folder = UseTable({"张三", "李四"});
  struct Grid {
    const char* name;
    TDBGrid* grid;
    const char* typed;
  } grids[] = {{"main window", main_->DBGrid1, "赵钱"}, {"database window", window_->DBGrid1, "孙李"}};
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.name);
    QWidget* widget = g.grid->Widget();
    const TRect cell = g.grid->CellRect(1, 2), frame = g.grid->FrameInsets();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(cell.Left + frame.Left + 3, cell.Top + frame.Top + 3));
    ASSERT_EQ(form_->Table1->GetRecNo(), 2);
    g.grid->SetSelectedIndex(0);
    for (QChar ch : QString::fromUtf8(g.typed))
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), {});
    ASSERT_EQ(form_->Table1->State(), dsEdit);
    QTest::keyClick(widget, Qt::Key_Return);
    EXPECT_EQ(form_->Table1->State(), dsBrowse);
    EXPECT_EQ(form_->Table1->GetRecNo(), 2);
    const dbfreadcheck::TTexts texts = dbfreadcheck::ReadTexts(folder + "data.DBF", program_.DataFolder().string());
    ASSERT_EQ(texts.error, "");
    ASSERT_EQ(texts.records.size(), 2u);
    EXPECT_EQ(texts.records[0][0], "张三");
    EXPECT_EQ(texts.records[1][0], g.typed);
  }
  main_->Hide();
}

// Ten thousand records: in the main window's grid and in this window's,
// PgDn moves a page at a time to the last record, Ctrl+End and Ctrl+Home
// go to the last and first, and the scroll bar's thumb dragged to its ends
// does the same; each time the grid shows the record it is on.
TEST_F(DatabaseWindow, PageKeysAndTheScrollBarReachTheLastOfTenThousandRecordsInEitherGrid) {
  main_->OnShow = nullptr;
  main_->OnActivate = nullptr;
  main_->Show();
  const fs::path folder = program_.DataFolder() / "many";
  fs::create_directories(folder);
  constexpr int kRecords = 10000;
  dbtest::CreateLargeCardTable(folder.string(), kRecords);
  UseFolder(folder.string() + "/");
  TTable* table = form_->Table1;
  ASSERT_EQ(table->RecordCount(), kRecords);
  for (TDBGrid* grid : {main_->DBGrid1, window_->DBGrid1}) {
    SCOPED_TRACE(grid == main_->DBGrid1 ? "main window" : "database window");
    QWidget* widget = grid->Widget();
    auto key = [widget](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(widget, k, mods); };
    // The grid shows the current record in its current row.
    auto shows = [&](int recNo) {
      EXPECT_EQ(table->GetRecNo(), recNo);
      EXPECT_EQ(grid->GetCell(1, grid->GetRow()), "R" + std::to_string(recNo));
    };
    const TRect cell = grid->CellRect(1, 1), frame = grid->FrameInsets();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(cell.Left + frame.Left + 3, cell.Top + frame.Top + 3));
    ASSERT_TRUE(grid->Focused());
    shows(1);
    const int page = grid->GetRowCount() - 1;
    ASSERT_GT(page, 1);
    key(Qt::Key_PageDown, Qt::ControlModifier);  // the last record shown
    shows(page);
    key(Qt::Key_PageDown);
    shows(2 * page);
    key(Qt::Key_End, Qt::ControlModifier);
    shows(kRecords);
    key(Qt::Key_Home, Qt::ControlModifier);
    shows(1);
    int presses = 0;
    while (table->GetRecNo() < kRecords && presses < kRecords) {
      key(Qt::Key_PageDown);
      ++presses;
    }
    shows(kRecords);
    EXPECT_EQ(presses, (kRecords - 1 + page - 1) / page);
    key(Qt::Key_Home, Qt::ControlModifier);

    QScrollBar* bar = ShownScrollBar(grid, Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), kRecords - 1);
    DragScrollThumb(bar, 1.0);
    shows(kRecords);
    DragScrollThumb(bar, 0.0);
    shows(1);
    EXPECT_EQ(table->RecordCount(), kRecords);
  }
  main_->Hide();
}

}  // namespace
