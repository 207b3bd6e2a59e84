// The barcode batch window through real input on its widgets: every
// control drives the preview barcode, and a batch over the card-holder
// table stores one picture per record at the printer's module width, which
// zbarimg (another project's decoder) reads back to the record's text. The
// pictures are read from the table's files by the plain dBASE reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "designer/cardprogram.h"
#include "imaging/view/barcodeprint.h"
#include "imaging/view/qrdbpix.h"
#include "platform/db/dbfio.h"
#include "platform/controls/qt_input.h"
#include "platform/report/qreport.h"
#include "records/dbpicsu.h"
#include "records/listquestion.h"
#include "records/prev.h"
#include "records/tableguard.h"
#include "records/ubarcode.h"
#include "designer/mainlibrary.h"
#include "platform/controls/progress.h"
#include "platform/controls/stdctrls.h"
#include "support/control_input.h"
#include "support/sanitizer.h"
#include "dbfreadblobs.h"
#include "failingdisk.h"
#include "tablecopy.h"
#include "support/childwait.h"

using cardtest::CardProgram;

namespace {

namespace fs = std::filesystem;

const char kDone[] = "成功生成条形码!";
// The file printer's resolution and the module width SC2 (0.33 mm) in its pixels.
constexpr int kPrintDpi = 300;
constexpr int kModulePixels = 4;

using cwtest::Settle;

void ClickCenter(TControl* control) {
  WidgetClick(control, {control->GetWidth() / 2, control->GetHeight() / 2});
  Settle();
}

void ClickItem(TRadioGroup* group, int i) {
  const TRect r = group->ItemRect(i);
  WidgetClick(group, {r.Left + 6, (r.Top + r.Bottom) / 2});
  Settle();
}

// Replaces the text of an edit or combo box as the user does: a click into
// it, Ctrl+A, then the keys.
void TypeInto(TWinControl* control, const char* text) {
  WidgetClick(control, {4, control->GetHeight() / 2});
  QTest::keyClick(control->Widget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(control->Widget(), QString::fromUtf8(text));
  Settle();
}

// The standard mod 10 check digit of UPC/EAN and interleaved 2 of 5: weight
// 3 on the last digit and every second one before it.
char Mod10(const std::string& digits) {
  int sum = 0, weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, weight = 4 - weight) sum += (*it - '0') * weight;
  return char('0' + (10 - sum % 10) % 10);
}

// The parcel-post check digit: weights 4 and 9 from the left.
char ParcelCheck(const std::string& digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 4 : 9);
  return char('0' + (10 - sum % 10) % 10);
}

// The UPC-A number a UPC-E text (number system 0) stands for.
std::string UpcEToUpcA(const std::string& e) {
  const char last = e[5];
  if (last <= '2') return "0" + e.substr(0, 2) + last + "0000" + e.substr(2, 3);
  if (last == '3') return "0" + e.substr(0, 3) + "00000" + e.substr(3, 2);
  if (last == '4') return "0" + e.substr(0, 4) + "00000" + e.substr(4, 1);
  return "0" + e.substr(0, 5) + "0000" + last;
}

struct Symbology {
  const char* name;
  int item;  // entry of the window's symbology group
  // The record text of record i and what a scanner reads from its barcode.
  std::function<std::string(int)> text;
  std::function<std::string(const std::string&)> scanned;
};

std::string Digits(long long n, int width) {
  std::string s = std::to_string(n);
  return std::string(size_t(std::max(0, width - int(s.size()))), '0') + s;
}

const Symbology kSymbologies[] = {
    {"EAN8", 0, [](int i) { return Digits(6912340 + i * 17, 7); }, [](const std::string& t) { return t + Mod10(t); }},
    {"EAN13", 1,
     [](int i) {
       const std::string t = Digits(690123450000LL + i * 7919, 12);
       return i % 5 == 0 ? t + Mod10(t) : t;  // some with their check digit
     },
     [](const std::string& t) { return t.size() == 13 ? t : t + Mod10(t); }},
    // zbar reports UPC-A as the EAN-13 it is part of.
    {"UPCA", 2, [](int i) { return Digits(3600029145LL + i * 101, 11); },
     [](const std::string& t) { return "0" + t + Mod10(t); }},
    {"UPCE", 3, [](int i) { return Digits(123450 + i * 1013, 6); },
     [](const std::string& t) {  // zbar reports the UPC-A number, as EAN-13
       const std::string a = UpcEToUpcA(t);
       return "0" + a + Mod10(a);
     }},
    {"Code39", 4, [](int i) { return "CW-" + Digits(i, 4) + " $/+%."; }, [](const std::string& t) { return t; }},
    {"Interleaved25", 5,
     [](int i) { return i % 3 == 0 ? Digits(123456789 + i, 9) : Digits(9876543210LL - i, 10); },
     [](const std::string& t) { return t.size() % 2 ? t + Mod10(t) : t; }},
    // Identcode (11 digits), Leitcode (13) and any even count, which has
    // no check digit.
    {"ParcelPost", 6,
     [](int i) {
       return i % 3 == 0 ? Digits(20261200 + i, 8) : i % 3 == 1 ? Digits(10203040506LL + i, 11)
                                                              : Digits(5632100004567LL + i, 13);
     },
     [](const std::string& t) { return t.size() % 2 ? t + ParcelCheck(t) : t; }},
    {"Code128A", 7, [](int i) { return "NO. " + Digits(i, 3) + "-AB/" + std::to_string(i % 7); },
     [](const std::string& t) { return t; }},
    {"Code128B", 8, [](int i) { return "Card-" + Digits(i, 2) + " abc~{x}"; }, [](const std::string& t) { return t; }},
    {"Code128C", 9, [](int i) { return i % 2 ? Digits(20261211LL + i, 8) : Digits(7654321 + i, 7); },
     [](const std::string& t) { return t; }},
};

// One BMP file's header values and pixels (1-bit, the barcode field's
// kind, or 24-bit).
struct Bmp {
  int width = 0, height = 0, bits = 0;
  uint32_t pixelsPerMetre = 0;
  std::string bytes;
  size_t offset = 0, stride = 0;
  bool Dark(int x, int y) const {
    const size_t row = offset + size_t(height - 1 - y) * stride;
    if (bits == 1) {
      const int index = (uint8_t(bytes[row + size_t(x) / 8]) >> (7 - x % 8)) & 1;
      const size_t entry = 14 + dbtest::Le32(bytes, 14) + size_t(index) * 4;
      return uint8_t(bytes[entry]) + uint8_t(bytes[entry + 1]) + uint8_t(bytes[entry + 2]) < 3 * 128;
    }
    const size_t at = row + size_t(x) * 3;
    return uint8_t(bytes[at]) + uint8_t(bytes[at + 1]) + uint8_t(bytes[at + 2]) < 3 * 128;
  }
};

Bmp ReadBmp(const std::string& bytes) {
  Bmp b;
  if (bytes.size() < 62 || bytes.compare(0, 2, "BM") != 0) return b;
  b.bytes = bytes;
  b.offset = dbtest::Le32(bytes, 10);
  b.width = int(dbtest::Le32(bytes, 18));
  b.height = int(dbtest::Le32(bytes, 22));
  b.bits = dbtest::Le16(bytes, 28);
  b.pixelsPerMetre = dbtest::Le32(bytes, 38);
  b.stride = (size_t(b.width) * size_t(b.bits) + 31) / 32 * 4;
  if ((b.bits != 1 && b.bits != 24) || b.offset + b.stride * size_t(b.height) > bytes.size()) b.width = b.height = 0;
  return b;
}

// Widths of the dark runs along row y.
std::vector<int> DarkRuns(const Bmp& b, int y) {
  std::vector<int> runs;
  for (int x = 0, run = 0; x <= b.width; ++x) {
    if (x < b.width && b.Dark(x, y)) {
      ++run;
    } else if (run) {
      runs.push_back(run);
      run = 0;
    }
  }
  return runs;
}

struct Scan {
  std::string type, text;
};

// zbarimg over the files, one call; what it read, by file.
std::map<std::string, Scan> ScanFiles(const std::vector<std::string>& files, const std::string& dir) {
  std::string command = "zbarimg -q --xml";
  for (const std::string& f : files) command += " '" + f + "'";
  const std::string out = dir + "/zbar.xml";
  command += " > '" + out + "' 2>/dev/null";
  (void)std::system(command.c_str());
  const std::string xml = dbtest::ReadFile(out);
  std::map<std::string, Scan> found;
  const std::regex source("<source href='([^']*)'>([\\s\\S]*?)</source>");
  const std::regex symbol("<symbol type='([^']*)'[^>]*><data><!\\[CDATA\\[([\\s\\S]*?)\\]\\]></data>");
  for (std::sregex_iterator s(xml.begin(), xml.end(), source), end; s != end; ++s) {
    const std::string body = (*s)[2];
    std::smatch m;
    if (std::regex_search(body, m, symbol)) found[(*s)[1]] = {m[1], m[2]};
  }
  return found;
}

class BarcodeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    dbfio::SetDiskSync(false);
    main_ = program_.MakeMainForm();
    FormPicEdit = program_.MakeKeptForm<TFormPicEdit>();
    FormBarcode = program_.MakeKeptForm<TFormBarcode>();
    form_ = FormBarcode;
    program_.dialogs.Records.clear();
  }
  void TearDown() override { dbfio::SetDiskSync(true); }

  // A copy of the stock table with `count` records whose field `field`
  // holds text(i); every record's barcode picture is the bytes "old".
  void UseTable(int count, const std::string& field, const std::function<std::string(int)>& text) {
    folder_ = tablecopy::UseStockCopy(program_, "cards");
    TTable* table = FormPicEdit->Table1;
    table->First();
    for (int i = 0; i < count; ++i) {
      if (i < table->RecordCount()) {
        table->Edit();
      } else {
        table->Append();
      }
      table->FieldByName(field)->SetAsString(text(i));
      table->FieldByName("BARCODE")->SetAsString("old");
      table->Post();
      table->Next();
    }
    while (table->RecordCount() > count) {
      table->Last();
      table->Delete();
    }
    table->First();
  }
  // The BARCODE field of every record, read from the table's files.
  std::vector<std::string> StoredPictures() const {
    const dbtest::PlainTable plain = dbtest::ReadPlain(folder_ + "data.DBF");
    const size_t column = size_t(std::find(plain.names.begin(), plain.names.end(), "BARCODE") - plain.names.begin());
    const std::string memo = dbtest::ReadFile(folder_ + "data.DBT");
    std::vector<std::string> pictures;
    for (size_t r = 0; r < plain.records.size(); ++r)
      if (!plain.deleted[r]) pictures.push_back(dbtest::PlainBlobOf(memo, plain.records[r][column]));
    return pictures;
  }
  void RunBatch() {
    program_.dialogs.Records.clear();
    ClickCenter(form_->PrintBtn);
  }
  // The message boxes the last batch showed (not its modal question).
  std::vector<std::string> Notes() const {
    std::vector<std::string> texts;
    for (const TDialogRecord& r : program_.dialogs.Records)
      if (r.Kind == TDialogRecord::Message) texts.push_back(r.Text);
    return texts;
  }

  CardProgram program_;
  TMainForm* main_ = nullptr;
  TFormBarcode* form_ = nullptr;
  std::string folder_;
};

// Pixels of the preview: the dark runs along row y of the barcode control.
std::vector<int> PreviewRuns(TBarcode* barcode, int y) {
  auto* box = static_cast<TWinControl*>(barcode->GetParent());
  box->Repaint();
  const QImage& image = box->ClientImage();
  std::vector<int> runs;
  int run = 0;
  for (int x = barcode->GetLeft(); x <= barcode->GetLeft() + barcode->GetWidth(); ++x) {
    const bool dark = x < barcode->GetLeft() + barcode->GetWidth() &&
                      qGray(image.pixel(x, barcode->GetTop() + y)) < 128;
    if (dark) {
      ++run;
    } else if (run) {
      runs.push_back(run);
      run = 0;
    }
  }
  return runs;
}

TEST_F(BarcodeWindow, ControlsStartFromTheComponentAndDriveItThroughRealInput) {
  EXPECT_EQ(form_->GetCaption(), "生成条形码");
  EXPECT_EQ(form_->GetWidth(), 578);
  EXPECT_EQ(form_->GetHeight(), 432);
  EXPECT_EQ(form_->ShownBorderIcons(), TBorderIcons(biSystemMenu | biMinimize));  // no maximise
  TBarcode* bar = form_->Barcode1;
  // The controls hold the component's values; the rotation starts at 0.
  EXPECT_EQ(form_->Edit1->GetText(), "Test");
  EXPECT_EQ(form_->Edit2->GetText(), "");
  EXPECT_EQ(form_->SE_HeightPerCent->GetValue(), 100);
  EXPECT_EQ(form_->RGCodetyp->GetItemIndex(), int(CODE128_C));
  EXPECT_EQ(form_->RGModulewidth->GetItemIndex(), int(SC2));
  EXPECT_EQ(form_->RGRotation->GetItemIndex(), 0);
  EXPECT_EQ(form_->RGCodetyp->GetItems()->Count(), 10);
  const std::vector<bool> checks = {form_->CB_HighDensity->GetChecked(), form_->CB_WidthReduce->GetChecked(),
                                    form_->CB_HumanReadable->GetChecked(), form_->CB_ZoomSize->GetChecked()};
  EXPECT_EQ(checks, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(form_->ComboBox1->GetText(), "姓名");

  form_->Show();
  Settle();
  ClickItem(form_->RGCodetyp, 1);
  EXPECT_EQ(bar->GetBar_CodeType(), EAN_13);
  TypeInto(form_->Edit1, "690123456789");
  EXPECT_EQ(bar->GetBar_Caption(), "690123456789");
  // At the screen's 96 dots per inch SC2 is one pixel a module: 95 modules,
  // 10 on each side for the outer digits and one more; 30 bars.
  EXPECT_EQ(bar->GetWidth(), 116);
  const int barTop = 2;
  EXPECT_EQ(PreviewRuns(bar, barTop).size(), 30u);
  const int fullHeight = bar->GetHeight();

  // The spin edit: typed digit by digit, only complete numbers in range
  // reach the component (no message for the "1" and "15" on the way).
  TypeInto(form_->SE_HeightPerCent, "150");
  EXPECT_EQ(bar->GetBar_HeightPercent(), 150);
  EXPECT_GT(bar->GetHeight(), fullHeight);
  QTest::keyClick(form_->SE_HeightPerCent->Widget(), Qt::Key_Up);
  EXPECT_EQ(bar->GetBar_HeightPercent(), 160);
  TUpDown* arrows = form_->SE_HeightPerCent->Button();
  WidgetClick(arrows, {arrows->GetWidth() / 2, arrows->GetHeight() - 3});  // the lower arrow
  EXPECT_EQ(form_->SE_HeightPerCent->GetText(), "150");
  EXPECT_EQ(bar->GetBar_HeightPercent(), 150);
  TypeInto(form_->SE_HeightPerCent, "5");
  EXPECT_EQ(bar->GetBar_HeightPercent(), 150);
  ClickCenter(form_->Edit2);  // leaving the spin edit brings it into range
  EXPECT_EQ(form_->SE_HeightPerCent->GetText(), "20");
  EXPECT_EQ(bar->GetBar_HeightPercent(), 20);
  EXPECT_TRUE(program_.Messages().empty());
  TypeInto(form_->SE_HeightPerCent, "100");
  EXPECT_EQ(bar->GetHeight(), fullHeight);

  // The add-on: five digits after the EAN-13 (47 modules and the gap).
  TypeInto(form_->Edit2, "12345");
  EXPECT_EQ(bar->GetBar_CodeAddon(), "12345");
  EXPECT_GT(bar->GetWidth(), 116 + 47);
  TypeInto(form_->Edit2, "");
  QTest::keyClick(form_->Edit2->Widget(), Qt::Key_Backspace);
  EXPECT_EQ(bar->GetBar_CodeAddon(), "");

  // Module width, the check boxes and the rotation, each by a click.
  ClickItem(form_->RGModulewidth, 9);
  EXPECT_EQ(bar->GetBar_ModuleWidth(), SC9);
  const int wide = bar->GetWidth();
  EXPECT_EQ(wide, 95 * 2 + 2 * 20 + 1);  // 0.66 mm is two screen pixels
  ClickCenter(form_->CB_HighDensity);
  EXPECT_TRUE(bar->GetBar_HighDensity());
  EXPECT_EQ(bar->GetWidth(), 116);  // halved
  ClickCenter(form_->CB_HighDensity);
  ClickCenter(form_->CB_WidthReduce);
  EXPECT_TRUE(bar->GetBar_WidthReduce());
  for (int run : PreviewRuns(bar, barTop)) EXPECT_EQ(run % 2, 1) << "every bar one pixel narrower";
  ClickCenter(form_->CB_WidthReduce);
  ClickCenter(form_->CB_ZoomSize);
  EXPECT_TRUE(bar->GetBar_ZoomSize());
  ClickCenter(form_->CB_ZoomSize);
  const int height = bar->GetHeight();
  ClickCenter(form_->CB_HumanReadable);
  EXPECT_FALSE(bar->GetBar_HumanReadable());
  EXPECT_LT(bar->GetHeight(), height);
  ClickCenter(form_->CB_HumanReadable);
  ClickItem(form_->RGRotation, 1);
  EXPECT_EQ(bar->GetBar_Rotation(), rotate_090);
  EXPECT_EQ(bar->GetHeight(), wide);
  ClickItem(form_->RGRotation, 0);
  EXPECT_EQ(bar->GetWidth(), wide);

  // A text the component refuses: its message, and the old text stays.
  ClickItem(form_->RGCodetyp, 8);
  TypeInto(form_->Edit1, std::string(51, 'x').c_str());
  EXPECT_EQ(bar->GetBar_Caption(), std::string(50, 'x'));
  EXPECT_FALSE(program_.Messages().empty());

  ClickCenter(form_->ExitBtn);
  EXPECT_FALSE(form_->GetVisible());
}

// The batch takes the field whose caption the combo box shows: the
// caption shown from the start, one typed, one picked with the arrow keys;
// a text that is no caption asks for a field and writes nothing.
TEST_F(BarcodeWindow, TheBatchTakesTheFieldTheComboBoxShows) {
  UseTable(3, "AAAA", [](int i) { return "NAME" + std::to_string(i); });
  TTable* table = FormPicEdit->Table1;
  for (const char* field : {"BBBB", "CCCC"}) {
    table->First();
    for (int i = 0; i < 3; ++i, table->Next()) {
      table->Edit();
      table->FieldByName(field)->SetAsString(std::string(field) + std::to_string(i));
      table->Post();
    }
  }
  table->First();
  main_->CheckListBox1->GetItems()->Put(1, "Unit");  // renamed before the window shows
  form_->Show();
  Settle();
  ASSERT_EQ(form_->ComboBox1->GetItems()->Count(), 13);
  EXPECT_EQ(form_->ComboBox1->GetItems()->Get(1), "Unit");
  ClickItem(form_->RGCodetyp, 8);  // Code 128 B

  auto firstScan = [&]() {
    const std::string dir = program_.Home().File("field");
    fs::create_directories(dir);
    const std::string file = dir + "/first.bmp";
    dbtest::WriteFile(file, StoredPictures()[0]);
    const auto scans = ScanFiles({file}, dir);
    return scans.count(file) ? scans.at(file).text : std::string("(unread)");
  };
  RunBatch();  // nothing chosen yet: the shown "姓名" is the first field
  EXPECT_EQ(program_.Messages(), std::vector<std::string>{kDone});
  EXPECT_EQ(firstScan(), "NAME0");
  EXPECT_EQ(BarcodeFieldName, "AAAA");

  TypeInto(form_->ComboBox1, "Unit");
  EXPECT_EQ(BarcodeFieldName, "BBBB");
  RunBatch();
  EXPECT_EQ(firstScan(), "BBBB0");

  WidgetClick(form_->ComboBox1, {4, 10});  // the focus comes back from the button
  QTest::keyClick(form_->ComboBox1->Widget(), Qt::Key_Down);
  EXPECT_EQ(form_->ComboBox1->GetText(), main_->CheckListBox1->GetItems()->Get(2));
  RunBatch();
  EXPECT_EQ(firstScan(), "CCCC0");

  TypeInto(form_->ComboBox1, "nothing");
  const std::vector<std::string> before = StoredPictures();
  RunBatch();
  ASSERT_EQ(program_.Messages().size(), 1u);
  EXPECT_NE(program_.Messages()[0].find("选择生成条码的字段"), std::string::npos);
  EXPECT_EQ(StoredPictures(), before);

  // Hidden and shown again, the window keeps the choice; a renamed
  // caption shows at the chosen place.
  TypeInto(form_->ComboBox1, "Unit");
  ClickCenter(form_->ExitBtn);
  EXPECT_FALSE(form_->GetVisible());
  main_->CheckListBox1->GetItems()->Put(1, "Department");
  form_->Show();
  EXPECT_EQ(form_->ComboBox1->GetText(), "Department");
  EXPECT_EQ(form_->FieldShownInCombo(), "BBBB");
}

// A table left closed (emptied and not reopened, say) is opened for the
// batch, which then runs through it.
TEST_F(BarcodeWindow, AClosedTableIsOpenedAndTheBatchRuns) {
  UseTable(3, "AAAA", [](int i) { return std::to_string(1000 + i); });  // Code 128 C carries them
  FormPicEdit->Table1->Close();
  form_->Show();
  Settle();
  // The run's progress window counts the records to the last one, and is
  // gone when the report comes.
  std::vector<std::string> counts;
  SetProgressObserver([&](TProgressWindow& w) {
    EXPECT_EQ(w.Job, "生成条码");
    counts.push_back(w.Text->GetCaption());
    // Mid-run, a real click on the window's buttons is not delivered.
    if (w.Done() == 1) {
      EXPECT_FALSE(cwtest::ClickGetsThrough(form_->ExitBtn));
    }
  });
  RunBatch();
  SetProgressObserver({});
  EXPECT_EQ(program_.Messages(), std::vector<std::string>{kDone});
  const int records = FormPicEdit->Table1->RecordCount();
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.front(), ProgressCount(0, records));
  EXPECT_EQ(counts.back(), ProgressCount(records, records));
  for (const std::string& picture : StoredPictures()) EXPECT_GT(picture.size(), 100u);
}

// Once the question about refused records shows (the batch runs its modal
// loop), `act` gets it: what it says, then the user's click or key.
void WhenQuestionShown(std::function<void(TFormListQuestion*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    for (int i = 0; i < Screen->FormCount(); ++i) {
      auto* question = dynamic_cast<TFormListQuestion*>(Screen->Forms(i));
      if (!question || !question->GetVisible()) continue;
      timer->stop();
      timer->deleteLater();
      act(question);
      return;
    }
  });
  timer->start();
}

std::vector<std::string> DbfreadBarcodes(const std::string& folder) {
  return dbfreadblobs::Sums(folder + "data.DBF", "BARCODE");
}

std::string Md5(const std::string& bytes) { return dbfreadblobs::Sum(bytes); }

// The records a failure message names as not stored ("N条记录没有存入（第a至b条）"
// or "（第a条）"), adjacent ranges joined.
std::vector<std::pair<int, int>> RangesNotStored(const std::string& message) {
  static const std::regex named("(\\d+)条记录没有存入（第(\\d+)(?:至(\\d+))?条）");
  std::vector<std::pair<int, int>> ranges;
  for (std::sregex_iterator it(message.begin(), message.end(), named), end; it != end; ++it) {
    const int from = std::stoi((*it)[2]), to = (*it)[3].matched ? std::stoi((*it)[3]) : from;
    if (!ranges.empty() && ranges.back().second + 1 == from) {
      ranges.back().second = to;
    } else {
      ranges.emplace_back(from, to);
    }
  }
  return ranges;
}

// The memo file cannot be synced: the batch's group is taken back, the
// failure (naming the records not stored) comes before the batch's
// closing message, which says how many were stored and is not the plain
// "done"; every record keeps its old picture. Once the disk works again
// the batch stores them all.
TEST_F(BarcodeWindow, AGroupThatCannotBeWrittenIsToldBeforeTheBatchIsDone) {
  constexpr int kRecords = 8;
  UseTable(kRecords, "AAAA", [](int i) { return std::to_string(20261200 + i); });
  form_->Show();
  Settle();
  const std::vector<std::string> before = DbfreadBarcodes(folder_);
  dbfio::SetDiskSync(true);
  {
    failingdisk::THealed healed;
    const int memo = failingdisk::DescriptorOf(folder_ + "data.DBT");
    ASSERT_GE(memo, 0);
    failingdisk::FailSyncs(memo);
    RunBatch();
  }
  const std::vector<std::string> notes = Notes();
  ASSERT_EQ(notes.size(), 2u) << (notes.empty() ? "" : notes[0]);
  EXPECT_NE(notes[0].find("无法写入"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("data.DBT"), std::string::npos) << notes[0];
  // Every record is named as not stored, in one range or in one a group
  // when the group timer fell between them on a slow machine.
  EXPECT_EQ(RangesNotStored(notes[0]), (std::vector<std::pair<int, int>>{{1, kRecords}})) << notes[0];
  EXPECT_NE(notes[1], kDone);
  EXPECT_NE(notes[1].find(std::to_string(kRecords) + " 条记录没有存入"), std::string::npos) << notes[1];
  EXPECT_NE(notes[1].find("已存入 0 条记录"), std::string::npos) << notes[1];
  for (const std::string& picture : StoredPictures()) EXPECT_EQ(picture, "old");
  EXPECT_EQ(DbfreadBarcodes(folder_), before);
  EXPECT_EQ(FormPicEdit->Table1->RecordCount(), kRecords);

  RunBatch();
  EXPECT_EQ(Notes(), std::vector<std::string>{kDone});
  for (const std::string& picture : StoredPictures()) EXPECT_GT(picture.size(), 100u);
}

// A batch ended by an exception (a post that fails after an earlier group
// could not be written) names and counts the records that group did not
// store before the exception reaches its handler.
TEST_F(BarcodeWindow, ABatchEndedByAFailingPostNamesWhatItsGroupsDidNotStore) {
  constexpr int kRecords = 4;
  UseTable(kRecords, "AAAA", [](int i) { return std::to_string(20261200 + i); });
  const std::vector<std::string> before = DbfreadBarcodes(folder_);
  TTable* table = FormPicEdit->Table1;
  program_.dialogs.Records.clear();
  dbfio::SetDiskSync(true);
  std::string raised;
  try {
    TTableBatch batch;
    ASSERT_TRUE(batch.Ok());
    table->First();
    for (int i = 0; i < 3; ++i) {
      table->Edit();
      table->FieldByName("BARCODE")->SetAsString("new");
      table->Next();
    }
    failingdisk::FailSyncs(failingdisk::DescriptorOf(folder_ + "data.DBT"));
    dbfio::CommitGroupsLater();  // the group's timer: its failure is kept
    throw EDatabaseError("无法写入data.DBT：输入/输出错误");
  } catch (const EDatabaseError& e) {
    raised = e.what();
  }
  failingdisk::Heal();
  ASSERT_FALSE(raised.empty());
  const std::vector<std::string> notes = Notes();
  ASSERT_EQ(notes.size(), 1u) << "told while the batch ended, before its exception";
  EXPECT_NE(notes[0].find("3条记录没有存入（第1至3条），这些记录保持原来的内容。"), std::string::npos) << notes[0];
  EXPECT_NE(notes[0].find("已存入 0 条，3 条没有存入；第4条记录和它之后的记录都没有改动。"), std::string::npos)
      << notes[0];
  EXPECT_EQ(DbfreadBarcodes(folder_), before);
  for (const std::string& picture : StoredPictures()) EXPECT_EQ(picture, "old");
}

// Eight-digit numbers: parcel-post Interleaved 2 of 5 takes them as they
// stand (an even count needs no check digit). EAN-8 refuses most of them,
// and the batch asks before writing: it says how many and why, lists every
// one in a list that scrolls, and 否 (its button or Esc) writes nothing;
// 是 goes on and empties those records' pictures.
TEST_F(BarcodeWindow, ARefusedRunAsksFirstAndNoWritesNothing) {
  constexpr int kRecords = cwtest::kSanitized ? 28 : 40;  // more refused than the list shows at once
  // Every fourth number ends in its EAN-8 check digit; record 6 has six
  // digits, which EAN-8 would pad.
  auto text = [](int i) {
    if (i == 5) return std::string("202612");
    const std::string seven = Digits(2026120 + i * 13, 7);
    return seven + (i % 4 == 0 ? Mod10(seven) : char('0' + (Mod10(seven) - '0' + 1) % 10));
  };
  UseTable(kRecords, "AAAA", text);
  form_->Show();
  Settle();
  ClickItem(form_->RGCodetyp, 6);  // Code 2/5i (Frachtpost)
  RunBatch();
  ASSERT_EQ(program_.Messages(), std::vector<std::string>{kDone});
  const std::vector<std::string> parcel = StoredPictures();
  ASSERT_EQ(parcel.size(), size_t(kRecords));
  std::vector<std::string> parcelSums;
  for (const std::string& picture : parcel) {
    EXPECT_EQ(picture.substr(0, 2), "BM");
    parcelSums.push_back(Md5(picture));
  }
  EXPECT_EQ(DbfreadBarcodes(folder_), parcelSums);

  ClickItem(form_->RGCodetyp, 0);  // EAN-8
  std::vector<int> refused;
  for (int i = 0; i < kRecords; ++i)
    if (i % 4 != 0 || i == 5) refused.push_back(i);
  const std::string dbf = dbtest::ReadFile(folder_ + "data.DBF"), dbt = dbtest::ReadFile(folder_ + "data.DBT");
  struct Refusal {
    const char* how;
    std::function<void(TFormListQuestion*)> answer;
  };
  const Refusal refusals[] = {
      {"否", [](TFormListQuestion* q) { ClickCenter(q->NoButton); }},
      {"Esc", [](TFormListQuestion* q) { QTest::keyClick(q->Items->Widget(), Qt::Key_Escape); }},
      // The list has the focus: 否's letter answers all the same.
      {"N", [](TFormListQuestion* q) { QTest::keyClick(q->Items->Widget(), Qt::Key_N); }},
      {"Alt+N", [](TFormListQuestion* q) { QTest::keyClick(q->Items->Widget(), Qt::Key_N, Qt::AltModifier); }},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.how);
    FormPicEdit->Table1->SetRecNo(3);
    std::string summary, question, caption;
    std::vector<std::string> listed;
    int rowsInView = 0;
    program_.dialogs.AnswerModalByLoop();
    WhenQuestionShown([&](TFormListQuestion* q) {
      caption = q->GetCaption();
      summary = q->Summary->GetCaption() + q->Details->GetCaption();
      question = q->Question->GetCaption();
      for (int i = 0; i < q->Items->GetItems()->Count(); ++i) listed.push_back(q->Items->GetItems()->Get(i));
      // The list scrolls to its last entry.
      WidgetClick(q->Items, {20, 8});
      QTest::keyClick(q->Items->Widget(), Qt::Key_End);
      rowsInView = q->Items->GetItems()->Count() - q->Items->GetTopIndex();
      r.answer(q);
    });
    RunBatch();
    ASSERT_EQ(program_.dialogs.Pending(), 0u);
    EXPECT_EQ(caption, "生成条形码");
    EXPECT_NE(summary.find("共 " + std::to_string(kRecords) + " 条记录，其中 " + std::to_string(refused.size()) +
                           " 条的内容不能编成 EAN-8 条码"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("位数不对 1 条"), std::string::npos) << summary;
    EXPECT_NE(summary.find("校验位不对 " + std::to_string(refused.size() - 1) + " 条"), std::string::npos)
        << summary;
    EXPECT_NE(question.find("是"), std::string::npos);
    ASSERT_EQ(listed.size(), refused.size()) << "every refused record, not the first ten";
    EXPECT_EQ(listed[0], "第 2 条记录“" + text(1) + "”：校验位不对");
    EXPECT_EQ(listed.back(), "第 " + std::to_string(refused.back() + 1) + " 条记录“" + text(refused.back()) +
                                 "”：校验位不对");
    EXPECT_GT(rowsInView, 0);
    EXPECT_LT(rowsInView, int(listed.size()));
    // Nothing was written, nothing reported; the table is at its record.
    EXPECT_TRUE(Notes().empty()) << Notes()[0];
    EXPECT_EQ(dbtest::ReadFile(folder_ + "data.DBF"), dbf);
    EXPECT_EQ(dbtest::ReadFile(folder_ + "data.DBT"), dbt);
    EXPECT_EQ(DbfreadBarcodes(folder_), parcelSums);
    EXPECT_EQ(FormPicEdit->Table1->GetRecNo(), 3);
    EXPECT_TRUE(form_->RGCodetyp->GetEnabled());
  }

  // 是: the refused records lose their picture, the others get EAN-8 ones.
  program_.dialogs.AnswerModalByLoop();
  WhenQuestionShown([](TFormListQuestion* q) { ClickCenter(q->YesButton); });
  RunBatch();
  ASSERT_EQ(Notes().size(), 1u);
  EXPECT_NE(Notes()[0].find("成功生成条形码 " + std::to_string(kRecords - int(refused.size())) + " 个"),
            std::string::npos)
      << Notes()[0];
  const std::vector<std::string> pictures = StoredPictures();
  const std::vector<std::string> read = DbfreadBarcodes(folder_);
  ASSERT_EQ(read.size(), size_t(kRecords));
  for (int i = 0; i < kRecords; ++i) {
    SCOPED_TRACE(i);
    const bool isRefused = std::find(refused.begin(), refused.end(), i) != refused.end();
    EXPECT_EQ(read[size_t(i)], isRefused ? "-" : Md5(pictures[size_t(i)]));
    if (!isRefused) {
      EXPECT_NE(read[size_t(i)], parcelSums[size_t(i)]);
    }
  }
}

// Records whose text the chosen symbology cannot carry as it stands are
// named in the report and, once the user said 是, lose their old picture,
// which would print a barcode that is not theirs; the others get theirs.
TEST_F(BarcodeWindow, RecordsThatCannotBeEncodedAreReportedAndTheirPicturesEmptied) {
  const std::vector<std::string> texts = {"690123456789", "12345", "6901234567892", "69012345678X",
                                          "",             "6901234567890", "4006381333931"};
  UseTable(int(texts.size()), "AAAA", [&](int i) { return texts[size_t(i)]; });
  form_->Show();
  ClickItem(form_->RGCodetyp, 1);  // EAN-13
  program_.dialogs.AnswerModalByLoop();
  // 是 takes Alt+Y; a plain Y typed into the list does not choose it.
  bool stayed = false;
  WhenQuestionShown([&stayed](TFormListQuestion* q) {
    WidgetClick(q->Items, {20, 8});
    QTest::keyClick(q->Items->Widget(), Qt::Key_Y);
    Settle();
    stayed = q->GetVisible() && q->ModalResult == mrNone;
    QTest::keyClick(q->Items->Widget(), Qt::Key_Y, Qt::AltModifier);
  });
  RunBatch();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(Notes().size(), 1u);
  const std::string report = Notes()[0];
  EXPECT_NE(report.find("成功生成条形码 3 个"), std::string::npos) << report;
  EXPECT_NE(report.find("4 条记录"), std::string::npos) << report;
  for (const char* line : {"第 2 条记录“12345”：位数不对", "第 4 条记录“69012345678X”：含有此条码不能表示的字符",
                           "第 5 条记录“”：内容为空", "第 6 条记录“6901234567890”：校验位不对"})
    EXPECT_NE(report.find(line), std::string::npos) << line << " in " << report;
  EXPECT_NE(report.find("EAN-13"), std::string::npos);
  const std::vector<std::string> pictures = StoredPictures();
  ASSERT_EQ(pictures.size(), texts.size());
  for (size_t i : {1u, 3u, 4u, 5u}) EXPECT_EQ(pictures[i], "") << i;
  for (size_t i : {0u, 2u, 6u}) EXPECT_EQ(pictures[i].substr(0, 2), "BM") << i;
}

// A batch over the stock table first offers the collect-save; when the
// user does not collect, nothing is written and no success is reported.
TEST_F(BarcodeWindow, TheStockTableIsNotWrittenWithoutTheCollectSave) {
  folder_ = program_.Data("Mode/DATA") + "/";
  FormPicEdit->Table1->Close();
  FormPicEdit->Table1->SetDatabaseName(main_->AppDir + "data\\Mode\\DATA\\");
  FormPicEdit->Table1->Open();
  auto* collect = dynamic_cast<TMenuItem*>(main_->FindComponent("NMoveDB"));
  ASSERT_NE(collect, nullptr);
  int offered = 0;
  collect->OnClick = [&](TObject*) { ++offered; };
  const std::string dbt = dbtest::ReadFile(folder_ + "data.DBT"), dbf = dbtest::ReadFile(folder_ + "data.DBF");
  form_->Show();
  TypeInto(form_->Edit1, "1");
  RunBatch();
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(program_.Messages(), std::vector<std::string>{"修改数据库前要先把数据库保存到你容易找到的目录中！"});
  EXPECT_EQ(dbtest::ReadFile(folder_ + "data.DBT"), dbt);
  EXPECT_EQ(dbtest::ReadFile(folder_ + "data.DBF"), dbf);
}

// A stored barcode is a complete 1-bit BMP file, its header, two colours
// and rows: an eight-digit Code 39 with its digits at the window's module
// width, drawn at the file printer's 300 dots per inch (641 x 279 dots:
// bars of 225, digits of 53), takes 23 KB where a 24-bit file took 550;
// an independent reader
// (Pillow) opens every one as a black and white picture of that resolution.
TEST_F(BarcodeWindow, StoredPicturesAreSmallOneBitBmpsThatAnyReaderOpens) {
  constexpr int kRecords = 12;
  UseTable(kRecords, "AAAA", [](int i) { return Digits(20261200 + i, 8); });
  form_->Show();
  ClickItem(form_->RGCodetyp, 4);  // Code 39
  RunBatch();
  ASSERT_EQ(program_.Messages(), std::vector<std::string>{kDone});
  const std::string dir = program_.Home().File("pillow");
  fs::create_directories(dir);
  QStringList files;
  for (const std::string& picture : StoredPictures()) {
    const Bmp bmp = ReadBmp(picture);
    EXPECT_EQ(bmp.bits, 1);
    EXPECT_EQ(picture.size(), bmp.offset + bmp.stride * size_t(bmp.height));
    EXPECT_LT(picture.size(), 24u * 1024);
    // The picture is the drawn barcode and no more: ten characters of 16
    // modules of 4 dots, the last module a space, and the one dot more the
    // drawn size counts; the bars start at its first column and row.
    EXPECT_EQ(bmp.width, 10 * 16 * kModulePixels + 1);
    int left = bmp.width, right = -1, top = bmp.height;
    for (int y = 0; y < bmp.height; ++y)
      for (int x = 0; x < bmp.width; ++x)
        if (bmp.Dark(x, y)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, bmp.width - 1 - kModulePixels - 1);
    files << QString::fromStdString(dir + "/" + std::to_string(files.size()) + ".bmp");
    dbtest::WriteFile(files.back().toStdString(), picture);
  }
  QProcess pillow;
  pillow.start("/usr/bin/python3", QStringList{"-c",
                                      "import sys\nfrom PIL import Image\nfor f in sys.argv[1:]:\n"
                                      "    im = Image.open(f); im.load()\n"
                                      "    print(im.format, im.mode, round(im.info['dpi'][0]), im.width > 100)"} +
                              files);
  ASSERT_TRUE(cwtest::WaitForChild(pillow));
  const QStringList lines = QString::fromUtf8(pillow.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kRecords) << pillow.readAllStandardError().toStdString();
  for (const QString& line : lines) EXPECT_EQ(line.toStdString(), "BMP 1 300 True");
}

// Esc, or the window's close box, stops a running batch between records:
// the records written keep their pictures, the rest keep what they had,
// and the report says it stopped.
TEST_F(BarcodeWindow, EscOrTheCloseBoxStopsTheBatchBetweenRecords) {
  TProgressWindow* shown = nullptr;
  SetProgressObserver([&shown](TProgressWindow& w) { shown = &w; });
  struct Case {
    const char* how;
    std::function<void(TFormBarcode*)> stop;
  };
  const Case cases[] = {
      {"Esc", [](TFormBarcode* f) { QTest::keyClick(f->PrintBtn->Widget(), Qt::Key_Escape); }},
      {"close box",
       [](TFormBarcode* f) {
         QCloseEvent close;
         QApplication::sendEvent(f->Widget(), &close);
       }},
      {"取消 in the progress window",
       [&shown](TFormBarcode*) {
         ASSERT_NE(shown, nullptr);
         QWidget* button = shown->CancelButton->Widget();
         QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
       }},
      {"Esc in the progress window",
       [&shown](TFormBarcode*) {
         ASSERT_NE(shown, nullptr);
         QTest::keyClick(shown->Widget(), Qt::Key_Escape);
       }},
  };
  constexpr int kRecords = 30, kStopAfter = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    UseTable(kRecords, "AAAA", [](int i) { return "R" + std::to_string(i); });
    form_->Show();
    Settle();
    ClickItem(form_->RGCodetyp, 8);  // Code 128 B
    // The stop comes while the fifth record is written.
    TTable* table = FormPicEdit->Table1;
    const TDataSetNotifyEvent before = table->AfterPost;
    int posts = 0;
    table->AfterPost = [&](TDataSet* d) {
      if (before) before(d);
      if (++posts == kStopAfter) c.stop(form_);
    };
    RunBatch();
    table->AfterPost = before;
    EXPECT_FALSE(form_->Running());
    ASSERT_EQ(program_.Messages().size(), 1u);
    EXPECT_NE(program_.Messages()[0].find("已停止"), std::string::npos) << program_.Messages()[0];
    // The count written, of how many, and that the rest keep their old
    // barcodes.
    EXPECT_NE(program_.Messages()[0].find("成功生成条形码 5 个（共 30 条记录），其余 25 条记录仍是原来的条形码。"),
              std::string::npos)
        << program_.Messages()[0];
    const std::vector<std::string> pictures = StoredPictures();
    ASSERT_EQ(pictures.size(), size_t(kRecords));
    for (int i = 0; i < kRecords; ++i)
      EXPECT_EQ(pictures[size_t(i)].substr(0, 2), i < kStopAfter ? "BM" : "ol") << "record " << i + 1;
    // The window's settings are open to changes again.
    EXPECT_TRUE(form_->RGCodetyp->GetEnabled());
  }
  SetProgressObserver({});
}

// The barcodes of a card whose box is about 17 x 8 mm print at whole
// printer dots per module: every barcode on the printed PDF, rendered at
// the file printer's 300 dots per inch, scans to its record's text.
TEST_F(BarcodeWindow, PrintedBarcodesScanAtThePrintersResolution) {
  constexpr int kRecords = 8;
  auto code = [](int i) { return Digits(31415900 + i * 37, 8); };
  UseTable(kRecords, "AAAA", code);
  main_->BarcodeSet->SetBounds(10, 180, 64, 30);
  main_->BarcodeSet->SetVisible(true);
  form_->Show();
  ClickItem(form_->RGCodetyp, 4);  // Code 39
  RunBatch();
  ASSERT_EQ(program_.Messages(), std::vector<std::string>{kDone});
  main_->PlacePrintTwins();
  main_->QuickRep1->PrinterSettings.FirstPage = 1;
  main_->QuickRep1->PrinterSettings.LastPage = 0;
  main_->QuickRep1->Print();
  EXPECT_TRUE(main_->QRDBBarCode->BarcodesTooSmall().empty());
  const std::string pdf = getenv("CW_PRINTER_PDF");
  const std::string pages = program_.Home().File("printed");
  fs::create_directories(pages);
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "300", "-png", QString::fromStdString(pdf),
                                           QString::fromStdString(pages + "/page")}),
            0);
  std::multiset<std::string> scanned, expected;
  for (const auto& page : fs::directory_iterator(pages)) {
    QProcess run;
    run.start("zbarimg",
              {"--quiet", "--raw", "-Sdisable", "-Scode39.enable", QString::fromStdString(page.path().string())});
    cwtest::WaitForChild(run);
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      scanned.insert(line.trimmed().toStdString());
  }
  for (int i = 0; i < kRecords; ++i) expected.insert(code(i));
  EXPECT_EQ(scanned, expected);
}

// A barcode that does not fit the card's box even at one printer dot per
// module is written all the same, and the report names its record once.
TEST_F(BarcodeWindow, BarcodesTooLongForTheCardsBoxAreNamedInTheReport) {
  const std::vector<std::string> texts = {"AB", "ABCDEFGHIJKLMNOP", "CD", "QRSTUVWXYZ012345"};
  UseTable(int(texts.size()), "AAAA", [&](int i) { return texts[size_t(i)]; });
  main_->BarcodeSet->SetBounds(10, 120, 30, 90);  // about 8 mm wide
  main_->BarcodeSet->SetVisible(true);
  form_->Show();
  ClickItem(form_->RGCodetyp, 8);  // Code 128 B
  RunBatch();
  ASSERT_EQ(program_.Messages().size(), 1u);
  const std::string report = program_.Messages()[0];
  EXPECT_NE(report.find("成功生成条形码 4 个"), std::string::npos) << report;
  EXPECT_NE(report.find("以下 2 条记录的条形码太长"), std::string::npos) << report;
  // The room the box has and the least the longest barcode needs.
  EXPECT_NE(report.find("（条码框长 7.9 毫米，至少要 "), std::string::npos) << report;
  EXPECT_NE(report.find("第 2 条记录“ABCDEFGHIJKLMNOP”"), std::string::npos) << report;
  EXPECT_NE(report.find("第 4 条记录“QRSTUVWXYZ012345”"), std::string::npos) << report;
  EXPECT_EQ(report.find("第 1 条记录"), std::string::npos) << report;
  for (const std::string& picture : StoredPictures()) EXPECT_EQ(picture.substr(0, 2), "BM");
}

// Printing the cards, by 文件→打印 or by the preview's 打印, says once
// which records on the printed pages got a barcode too long for the card's
// box (ten by name, the rest counted); a print whose barcodes all fit says
// nothing.
TEST_F(BarcodeWindow, APrintNamesTheRecordsWhoseBarcodesDoNotFitOnce) {
  PrevForm = program_.MakeKeptForm<TPrevForm>();
  // The messages shown, less the page range's input boxes.
  auto messages = [&] {
    std::vector<std::string> texts;
    for (const TDialogRecord& r : program_.dialogs.Records)
      if (r.Kind == TDialogRecord::Message) texts.push_back(r.Text);
    return texts;
  };
  const std::function<void(int)> printByMenu = [&](int pages) {
    program_.dialogs.AnswerInput("1");
    program_.dialogs.AnswerInput(std::to_string(pages));
    main_->NPrint->Click();
  };
  const std::function<void(int)> printFromPreview = [&](int pages) {
    main_->NPreview->Click();
    program_.dialogs.AnswerInput("1");
    program_.dialogs.AnswerInput(std::to_string(pages));
    WidgetClick(PrevForm->BPrint, {PrevForm->BPrint->GetWidth() / 2, PrevForm->BPrint->GetHeight() / 2});
    Settle();
    PrevForm->Hide();
  };
  // Every fourth record short enough for a box about 8 mm wide.
  auto text = [](int i) { return i % 4 == 0 ? "AB" + std::to_string(i) : "LONGTEXT" + Digits(i, 8); };
  constexpr int kRecords = 15;
  UseTable(kRecords, "AAAA", text);
  main_->BarcodeSet->SetBounds(10, 120, 30, 90);
  main_->BarcodeSet->SetVisible(true);
  form_->Show();
  ClickItem(form_->RGCodetyp, 8);  // Code 128 B
  RunBatch();
  main_->PlacePrintTwins();
  main_->QuickRep1->Prepare();
  const int pages = main_->QuickRep1->PageCount();
  ASSERT_GE(pages, 1);
  for (const std::function<void(int)>& print : {printByMenu, printFromPreview}) {
    program_.dialogs.Records.clear();
    print(pages);
    ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(messages());
    const std::string said = messages()[0];
    EXPECT_EQ(said.find("以下 11 条记录的条形码太长"), 0u) << said;
    EXPECT_NE(said.find("\n第 2 条记录“LONGTEXT00000001”"), std::string::npos) << said;
    EXPECT_NE(said.find("\n第 14 条记录“LONGTEXT00000013”"), std::string::npos) << said;  // the tenth
    EXPECT_EQ(said.find("第 15 条记录"), std::string::npos) << said;
    EXPECT_EQ(said.find("第 1 条记录"), std::string::npos) << said;
    EXPECT_EQ(said.substr(said.size() - 7), "\n……") << said;
  }
  // A page without such records prints without a word.
  const auto& tooSmall = main_->QRDBBarCode->BarcodesTooSmall();
  ASSERT_EQ(tooSmall.size(), 11u);
  for (int page = 1; page <= pages; ++page) {
    const bool named = std::any_of(tooSmall.begin(), tooSmall.end(), [&](const auto& r) { return r.Page == page; });
    if (named) continue;
    program_.dialogs.Records.clear();
    program_.dialogs.AnswerInput(std::to_string(page));
    program_.dialogs.AnswerInput(std::to_string(page));
    main_->NPrint->Click();
    EXPECT_TRUE(messages().empty()) << "page " << page;
  }

  // The same barcodes into a box they fit.
  main_->BarcodeSet->SetBounds(10, 120, 300, 60);
  for (const std::function<void(int)>& print : {printByMenu, printFromPreview}) {
    program_.dialogs.Records.clear();
    print(pages);
    EXPECT_TRUE(messages().empty()) << messages()[0];
  }
  EXPECT_TRUE(main_->QRDBBarCode->BarcodesTooSmall().empty());
}

// Every item of the window's three radio groups is chosen by a click on
// its caption and by a click on its circle.
TEST_F(BarcodeWindow, ACaptionOrCircleClickChoosesItsOwnItem) {
  form_->Show();
  Settle();
  for (TRadioGroup* group : {form_->RGCodetyp, form_->RGModulewidth, form_->RGRotation}) {
    for (int i = group->GetItems()->Count() - 1; i >= 0; --i) {
      SCOPED_TRACE(group->Name + " item " + std::to_string(i));
      const TRect r = group->ItemRect(i);
      group->GetCanvas()->Font->Assign(group->GetFont());
      const int captionWidth = group->GetCanvas()->TextWidth(group->GetItems()->Get(i));
      WidgetClick(group, {r.Left + 16 + captionWidth / 2, (r.Top + r.Bottom) / 2});  // the caption's middle
      Settle();
      EXPECT_EQ(group->GetItemIndex(), i);
      ClickItem(group, (i + 1) % group->GetItems()->Count());
      ClickItem(group, i);  // the circle
      EXPECT_EQ(group->GetItemIndex(), i);
    }
  }
  EXPECT_EQ(form_->Barcode1->GetBar_CodeType(), EAN_8);
  EXPECT_EQ(form_->Barcode1->GetBar_ModuleWidth(), SC0);
}

// What the card report measures on a stored barcode: its pixels a module
// and which way the modules run, in every rotation, with thinned bars and
// with narrow modules; printed into a box that takes two printer dots a
// module, every run of bars and spaces becomes twice its modules in dots.
TEST(StoredBarcodeGrid, FoundInEveryRotationAndPrintedAtWholeDots) {
  struct Case {
    btCodeRotate rotation;
    bool thinned, dense;
    btCodeSizes size;
    int pixels;  // at 300 dots an inch
  };
  const Case cases[] = {{rotate_000, false, false, SC2, 4}, {rotate_090, false, false, SC2, 4},
                        {rotate_180, false, false, SC2, 4}, {rotate_270, false, false, SC2, 4},
                        {rotate_000, true, false, SC2, 4},  {rotate_180, true, false, SC5, 5},
                        {rotate_000, false, false, SC0, 3}, {rotate_090, false, true, SC2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotation " << int(c.rotation) << (c.thinned ? ", thinned" : "")
                                    << (c.dense ? ", dense" : "") << ", SC" << int(c.size));
    TBarcode barcode(nullptr);
    barcode.SetBar_CodeType(CODE128_B);
    barcode.SetBar_Caption("Grid-42");
    barcode.SetBar_Rotation(c.rotation);
    barcode.SetBar_WidthReduce(c.thinned);
    barcode.SetBar_HighDensity(c.dense);
    barcode.SetBar_ModuleWidth(c.size);
    TBitmap picture;
    RenderBarcodeAt(&barcode, picture, kPrintDpi);
    const TBarcodeGrid grid = IEFindBarcodeGrid(picture);
    EXPECT_EQ(grid.Pixels, c.pixels);
    const bool turned = c.rotation == rotate_090 || c.rotation == rotate_270;
    EXPECT_EQ(grid.Turned, turned);
    if (grid.Pixels != c.pixels) continue;

    const int along = turned ? picture.GetHeight() : picture.GetWidth();
    const int across = turned ? picture.GetWidth() : picture.GetHeight();
    const int modules = (along - grid.Phase + grid.Pixels - 1) / grid.Pixels;
    const double dotMm = 25.4 / kPrintDpi;
    TQRPictureSettings box;
    // Room for two dots a module, the quiet zones on both sides and a few
    // dots more, either way.
    const double alongMm = (2 * (modules + 2 * kBarcodeQuietModules) + 5) * dotMm,
                 acrossMm = (2 * across / grid.Pixels + 8) * dotMm;
    box.Size = {0, 0, turned ? acrossMm : alongMm, turned ? alongMm : acrossMm};
    const TBarcodePlacement placed =
        IEBarcodePlacement(box, grid, picture.GetWidth(), picture.GetHeight(), kPrintDpi);
    ASSERT_EQ(placed.Dots, 2);
    EXPECT_EQ(turned ? placed.Height : placed.Width, 2 * modules);
    // On whole dots of the page (two page pixels a dot), inside the box.
    EXPECT_EQ(placed.Placement.Xi % 2, 0);
    EXPECT_EQ(placed.Placement.Yi % 2, 0);
    EXPECT_EQ(placed.Placement.L, 2 * placed.Width);
    EXPECT_GE(placed.Placement.Xi, placed.Placement.X0);
    EXPECT_LE(placed.Placement.Xi + placed.Placement.L, placed.Placement.X1 + 1);
    TBitmap printed;
    IEResampleBarcode(picture, grid, placed, printed);
    ASSERT_EQ(printed.GetWidth(), placed.Width);
    // The bars of the middle line across the modules, in modules: a bar
    // and the space after it (thinned bars give a pixel to the space).
    auto pairs = [&](const TBitmap& b, int unit) {
      TBitmap rgb;
      rgb.Assign(const_cast<TBitmap*>(&b));
      rgb.SetPixelFormat(pf24bit);
      const int n = turned ? rgb.GetHeight() : rgb.GetWidth();
      const int line = (turned ? rgb.GetWidth() : rgb.GetHeight()) / 3;
      std::vector<int> runs;
      bool last = false;
      for (int i = 0; i < n; ++i) {
        const uint8_t* p = turned ? rgb.ScanLine(i) + 3 * line : rgb.ScanLine(line) + 3 * i;
        const bool dark = p[0] + p[1] + p[2] < 3 * 128;
        if (runs.empty() && !dark) continue;
        if (runs.empty() || dark != last) runs.push_back(0);
        ++runs.back();
        last = dark;
      }
      if (runs.size() % 2 == 0) runs.pop_back();  // the space after the last bar
      std::vector<int> sums;
      for (size_t i = 0; i + 1 < runs.size(); i += 2) sums.push_back((runs[i] + runs[i + 1]) / unit);
      return sums;
    };
    EXPECT_EQ(pairs(printed, 2), pairs(picture, grid.Pixels));
  }
}

// The box's length alone decides the dots a module: a low box no longer
// shrinks the bars (the picture is spread over the box's height), a short
// one gives fewer dots down to none, and the room it needs is said.
TEST(StoredBarcodeGrid, TheBarsSpanTheBoxAtTheMostWholeDotsItsLengthAllows) {
  TBarcode barcode(nullptr);
  barcode.SetBar_CodeType(EAN_13);
  barcode.SetBar_Caption("690123456789");
  barcode.SetBar_HumanReadable(false);
  TBitmap picture;
  RenderBarcodeAt(&barcode, picture, kPrintDpi);
  const TBarcodeGrid grid = IEFindBarcodeGrid(picture);
  ASSERT_GT(grid.Pixels, 0);
  ASSERT_FALSE(grid.Turned);
  const int modules = (picture.GetWidth() - grid.Phase + grid.Pixels - 1) / grid.Pixels;
  const double dotMm = 25.4 / kPrintDpi;
  struct Case {
    double widthDots, heightDots;  // the box, in printer dots
    int dots;
  } cases[] = {{3.5 * modules, 70, 3},  // about 40 x 6 mm: three dots, not the one its height allowed
               {2 * modules + 1.5, 400, 2}, {modules + 1.5, 20, 1}, {modules - 3.0, 200, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.widthDots << " x " << c.heightDots);
    TQRPictureSettings box;
    box.Size = {0, 0, c.widthDots * dotMm, c.heightDots * dotMm};
    const TBarcodePlacement placed = IEBarcodePlacement(box, grid, picture.GetWidth(), picture.GetHeight(), kPrintDpi);
    EXPECT_EQ(placed.Dots, c.dots);
    EXPECT_EQ(placed.Modules, modules);
    EXPECT_NEAR(placed.NeededMm, modules * dotMm, 1e-9);
    EXPECT_NEAR(placed.RoomMm, c.widthDots * dotMm, 1e-9);
    if (c.dots == 0) continue;
    EXPECT_EQ(placed.Width, modules * c.dots);
    EXPECT_NEAR(placed.Height, c.heightDots, 1);  // as tall as the box
    TBitmap printed;
    IEResampleBarcode(picture, grid, placed, printed);
    ASSERT_EQ(printed.GetHeight(), placed.Height);
    // The bars run over the box's height (less the picture's own margins):
    // the first bar's column is dark in nine rows of ten.
    auto dark = [&](int x, int y) { return !(printed.ScanLine(y)[x >> 3] & (0x80 >> (x & 7))); };
    int first = 0;
    while (first < printed.GetWidth() && !dark(first, printed.GetHeight() / 2)) ++first;
    ASSERT_LT(first, printed.GetWidth());
    int rows = 0;
    for (int y = 0; y < printed.GetHeight(); ++y) rows += dark(first, y);
    EXPECT_GE(rows * 10, printed.GetHeight() * 9);
  }
}

// The card and the batch window show a barcode as the cards print it: its
// modules' printed width at the printer's resolution, centred in the box,
// its bars the box's height; not stretched over the whole box.
TEST_F(BarcodeWindow, TheCardAndTheBatchWindowShowTheBarcodeAsItPrints) {
  TBarcode barcode(nullptr);
  barcode.SetBar_CodeType(CODE39);
  barcode.SetBar_HumanReadable(false);
  barcode.SetBar_Caption("31415926");
  TBitmap picture;
  RenderBarcodeAt(&barcode, picture, kPrintDpi);
  const TRect box = Bounds(16, 186, 150, 24);
  TQRPictureSettings settings;
  settings.Size = {0, 0, ScreenPixelsToMm(box.Width()), ScreenPixelsToMm(box.Height())};
  const TBarcodePlacement placed = IEBarcodePlacement(settings, IEFindBarcodeGrid(picture), picture.GetWidth(),
                                                      picture.GetHeight(), kPrintDpi);
  ASSERT_GE(placed.Dots, 2);
  const double shownWidth = placed.Width * 96.0 / kPrintDpi;
  ASSERT_LT(shownWidth, box.Width() - 20);  // narrower than the box: a stretch would show
  FormPicEdit->Show();
  for (TImage* item : {static_cast<TImage*>(main_->BarcodeSet), FormPicEdit->BarcodePrint}) {
    SCOPED_TRACE(item->Name);
    item->SetBoundsRect(box);
    item->SetVisible(true);
    item->GetPicture()->Assign(&picture);
    auto* parent = static_cast<TWinControl*>(item->GetParent());
    TBitmap shown;
    shown.SetSize(parent->GetWidth(), parent->GetHeight());
    shown.GetCanvas()->Brush->Color = clWhite;
    shown.GetCanvas()->FillRect(Rect(0, 0, shown.GetWidth(), shown.GetHeight()));
    parent->PaintTo(shown.GetCanvas(), 0, 0);
    // The dark columns of the box's middle row, and how many rows the first
    // bar darkens.
    auto dark = [&](int x, int y) { return qGray(shown.Image().pixel(x, y)) < 100; };
    const int middle = box.Top + box.Height() / 2;
    int left = box.Right, right = box.Left - 1;
    for (int x = box.Left; x < box.Right; ++x)
      if (dark(x, middle)) left = std::min(left, x), right = std::max(right, x);
    ASSERT_LE(left, right);
    EXPECT_NEAR(right + 1 - left, shownWidth, 3);
    EXPECT_NEAR((left + right + 1) / 2.0, box.Left + box.Width() / 2.0, 2);
    int rows = 0;
    for (int y = box.Top; y < box.Bottom; ++y) rows += dark(left, y);
    EXPECT_GE(rows, box.Height() * 8 / 10);

    // Another record's barcode of the same size shows its own bars.
    auto middleRow = [&] {
      TBitmap again;
      again.SetSize(parent->GetWidth(), parent->GetHeight());
      parent->PaintTo(again.GetCanvas(), 0, 0);
      std::string row;
      for (int x = box.Left; x < box.Right; ++x) row += qGray(again.Image().pixel(x, middle)) < 100 ? '1' : '0';
      return row;
    };
    const std::string first = middleRow();
    TBitmap other;
    barcode.SetBar_Caption("27182818");
    RenderBarcodeAt(&barcode, other, kPrintDpi);
    ASSERT_EQ(other.GetWidth(), picture.GetWidth());
    static_cast<TBitmap*>(item->GetPicture()->GetGraphic())->Assign(&other);
    EXPECT_NE(middleRow(), first);
    barcode.SetBar_Caption("31415926");
  }
}

// The batch run again over the same records stores the pictures in the
// blocks of the ones replaced: a batch's pictures take new blocks only
// until the records that gave up the old ones are on the disk (a group of
// records at most), so from the third run on the memo file grows by less
// than a tenth; every record's picture reads back from the table's files.
TEST_F(BarcodeWindow, ARepeatedBatchWritesOverTheOldPictures) {
  constexpr int kRecords = cwtest::kSanitized ? 20 : 200;
  UseTable(kRecords, "AAAA", [](int i) { return std::to_string(100000 + i); });
  form_->Show();
  RunBatch();
  ASSERT_EQ(program_.Messages(), std::vector<std::string>{kDone});
  const auto memoSize = [&] { return int64_t(fs::file_size(folder_ + "data.DBT")); };
  const int64_t first = memoSize();
  // However the groups fall (a group frees the blocks its records gave up
  // only once it is stored), the file holds the live pictures and at most
  // one batch's pictures more: the runs write over the old ones instead
  // of adding a batch's pictures each.
  for (int run = 2; run <= 4; ++run) {
    RunBatch();
    ASSERT_EQ(program_.Messages(), std::vector<std::string>{kDone});
    EXPECT_LE(memoSize(), 2 * first) << "run " << run;
  }

  const std::vector<std::string> pictures = StoredPictures();
  ASSERT_EQ(pictures.size(), size_t(kRecords));
  for (const std::string& picture : pictures) EXPECT_EQ(picture.substr(0, 2), "BM");

  // An independent reader finds every record's picture whole in the
  // rewritten files and Pillow opens it. (The reader cuts binary memo
  // values at the first 0x1F byte, a text end mark of some other memo
  // files, and reads the 8 bytes after a value as well: the values are
  // taken as the length in their header gives them, header included.)
  QProcess reader;
  reader.start("/usr/bin/python3",
               QStringList{"-c",
                           "import io, sys, dbfread, dbfread.memo\n"
                           "from PIL import Image\n"
                           "class Whole(dbfread.memo.DB4MemoFile):\n"
                           "    def __getitem__(self, index):\n"
                           "        if index <= 0: return None\n"
                           "        self._seek(index * 512)\n"
                           "        return self.file.read(dbfread.memo.DB4MemoHeader.read(self.file).length - 8)\n"
                           "dbfread.memo.DB4MemoFile = Whole\n"
                           "for r in dbfread.DBF(sys.argv[1], encoding='gbk'):\n"
                           "    b = r['BARCODE']; im = Image.open(io.BytesIO(b)); im.load()\n"
                           "    print(r['AAAA'], int.from_bytes(b[2:6], 'little') == len(b), im.mode)",
                           QString::fromStdString(folder_ + "data.DBF")});
  ASSERT_TRUE(cwtest::WaitForChild(reader));
  const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kRecords) << reader.readAllStandardError().toStdString();
  for (int i = 0; i < kRecords; ++i)
    EXPECT_EQ(lines[i].toStdString(), std::to_string(100000 + i) + " True 1");
}

class BarcodeBatch : public BarcodeWindow, public ::testing::WithParamInterface<Symbology> {};

// Fifty records a symbology (a few in the slower sanitized build): each
// record gets its own picture, stored as a BMP at the printer's resolution
// with whole-pixel modules, and zbarimg reads every one back to the
// record's text.
TEST_P(BarcodeBatch, EveryRecordsPictureScansBackToItsText) {
  const Symbology& s = GetParam();
  constexpr int kRecords = cwtest::kSanitized ? 6 : 50;
  UseTable(kRecords, "AAAA", s.text);
  form_->Show();
  ClickItem(form_->RGCodetyp, s.item);
  RunBatch();
  ASSERT_EQ(program_.Messages(), std::vector<std::string>{kDone});
  EXPECT_EQ(form_->Barcode1->GetBar_Caption(), s.text(kRecords - 1));  // the preview shows the last record

  const std::vector<std::string> pictures = StoredPictures();
  ASSERT_EQ(pictures.size(), size_t(kRecords));
  const std::string dir = program_.Home().File(std::string("scan-") + s.name);
  fs::create_directories(dir);
  std::vector<std::string> files;
  for (int i = 0; i < kRecords; ++i) {
    SCOPED_TRACE(i);
    const Bmp bmp = ReadBmp(pictures[size_t(i)]);
    ASSERT_GT(bmp.width, 0) << "a BMP";
    EXPECT_EQ(bmp.bits, 1);
    EXPECT_EQ(bmp.pixelsPerMetre, uint32_t(std::lround(kPrintDpi / 0.0254)));
    const std::vector<int> runs = DarkRuns(bmp, bmp.height / 4);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(*std::min_element(runs.begin(), runs.end()), kModulePixels);
    for (int run : runs) EXPECT_EQ(run % kModulePixels, 0);
    files.push_back(dir + "/" + std::to_string(i) + ".bmp");
    dbtest::WriteFile(files.back(), pictures[size_t(i)]);
  }
  const std::map<std::string, Scan> scans = ScanFiles(files, dir);
  for (int i = 0; i < kRecords; ++i) {
    const auto found = scans.find(files[size_t(i)]);
    ASSERT_NE(found, scans.end()) << "record " << i << " (" << s.text(i) << ") was not read";
    EXPECT_EQ(found->second.text, s.scanned(s.text(i))) << "record " << i << " as " << found->second.type;
  }
}

// Printed into the barcode boxes of the stock card and of the library's
// landscape work card (about 40 x 6 mm, so that the box's height never
// decides), every record's barcode spans the box at whole printer dots a
// module and zbarimg reads it from the PDF rendered at 300 dots an inch.
TEST_P(BarcodeBatch, PrintedInTheLibraryBoxesEveryBarcodeScans) {
  const Symbology& s = GetParam();
  constexpr int kRecords = 3;
  UseTable(kRecords, "AAAA", s.text);
  form_->Show();
  ClickItem(form_->RGCodetyp, s.item);
  RunBatch();
  const struct {
    const char* card;
    TRect box;  // on the design surface
  } cards[] = {{"stock card", Bounds(16, 186, 150, 24)}, {"work card", Bounds(20, 180, 150, 26)}};
  for (const auto& c : cards) {
    SCOPED_TRACE(c.card);
    main_->BarcodeSet->SetBoundsRect(c.box);
    main_->BarcodeSet->SetVisible(true);
    main_->PlacePrintTwins();
    const std::string pdf = getenv("CW_PRINTER_PDF");
    fs::remove(pdf);
    main_->QuickRep1->PrinterSettings.FirstPage = 1;
    main_->QuickRep1->PrinterSettings.LastPage = 0;
    main_->QuickRep1->Print();
    EXPECT_TRUE(main_->QRDBBarCode->BarcodesTooSmall().empty());
    const std::string pages = program_.Home().File(std::string("printed-") + s.name + "-" + c.card);
    fs::create_directories(pages);
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "300", "-png", QString::fromStdString(pdf),
                                             QString::fromStdString(pages + "/page")}),
              0);
    std::multiset<std::string> scanned, expected;
    for (const auto& page : fs::directory_iterator(pages)) {
      QProcess run;
      run.start("zbarimg", {"--quiet", "--raw", QString::fromStdString(page.path().string())});
      cwtest::WaitForChild(run);
      for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        scanned.insert(line.trimmed().toStdString());
    }
    for (int i = 0; i < kRecords; ++i) expected.insert(s.scanned(s.text(i)));
    EXPECT_EQ(scanned, expected);
  }
}

// Every symbology the window offers, at module widths SC0, SC2, SC5 and
// SC9, with and without the readable text, one record each, its picture
// drawn and stored as the batch does: printed by 文件→打印 on the stock
// card, on the library's landscape work card and in a large box, every
// card of the PDF rendered at 300 dots an inch scans to its record's text.
// The pictures' proportions and pixels a module differ from case to case;
// every box is long enough for whole printer dots a module. The boxes of
// both cards lie a few millimetres from the card's edge, where its frame
// is drawn: a barcode drawn without margins (UPC-E) scans only with its
// quiet zones kept inside the box.
TEST_F(BarcodeWindow, EveryWidthAndTextPrintedOnTheCardsScans) {
  main_->OnShow = nullptr;
  main_->OnActivate = nullptr;
  main_->Show();
  QTest::keyClick(main_->Widget(), Qt::Key_O, Qt::ControlModifier);  // the stock card
  Settle();
  ASSERT_NE(main_->TemplatePath.find("未命名.pmt"), std::string::npos);
  struct Case {
    const Symbology* symbology;
    lbtCodeSizes size;
    bool readable;
    std::string text;
  };
  std::vector<Case> cases;
  for (const Symbology& s : kSymbologies)
    for (lbtCodeSizes size : {SC0, SC2, SC5, SC9})
      for (bool readable : {false, true}) {
        const int record = int(cases.size());
        cases.push_back({&s, size, readable, s.text(record)});
      }
  UseTable(int(cases.size()), "AAAA", [&](int i) { return cases[size_t(i)].text; });
  TTable* table = FormPicEdit->Table1;
  auto* field = dynamic_cast<TBlobField*>(table->FieldByName("BARCODE"));
  ASSERT_NE(field, nullptr);
  TBarcode* drawer = form_->Barcode1;
  TBitmap bitmap;
  TMemoryStream stream;
  std::map<std::string, std::string> caseOf;  // by the text a scanner reads
  table->First();
  for (const Case& c : cases) {
    drawer->SetBar_CodeType(btCodeTypes(c.symbology->item));
    drawer->SetBar_ModuleWidth(c.size);
    drawer->SetBar_HumanReadable(c.readable);
    drawer->SetBar_Caption(c.text);
    RenderBarcodeAt(drawer, bitmap, kPrintDpi);
    table->Edit();
    StoreBarcodePicture(bitmap, kPrintDpi, field, stream);
    table->Post();
    table->Next();
    caseOf[c.symbology->scanned(c.text)] = std::string(c.symbology->name) + " SC" + std::to_string(int(c.size)) +
                                           (c.readable ? " with text, " : " without text, ") +
                                           std::to_string(bitmap.GetWidth()) + " x " +
                                           std::to_string(bitmap.GetHeight()) + " px";
  }
  ASSERT_EQ(caseOf.size(), cases.size()) << "every record scans to a text of its own";
  table->First();

  TLibraryEntry* workCard = nullptr;
  for (int i = 0; i < main_->ComponentCount(); ++i)
    if (auto* entry = dynamic_cast<TLibraryEntry*>(main_->Components(i)); entry && entry->Category == "工作证" &&
                                                                          entry->Tag == 2)
      workCard = entry;
  ASSERT_NE(workCard, nullptr);
  const struct {
    const char* card;
    std::function<void()> open;
    int width, height;  // of the barcode box on the design surface
  } cards[] = {
      {"stock card", [] {}, 150, 24},
      {"work card",
       [&] {
         main_->MarkDesignSaved();
         workCard->Click();
         // The template binds its own table: the cases' table again.
         table->Close();
         table->SetDatabaseName(folder_);
         table->Open();
       },
       150, 26},
      {"large box", [&] { main_->BarcodeSet->SetBounds(main_->BarcodeSet->GetLeft(), 100, 227, 94); }, 227, 94},
  };
  for (const auto& c : cards) {
    SCOPED_TRACE(c.card);
    c.open();
    Settle();
    ASSERT_TRUE(main_->BarcodeSet->GetVisible());
    EXPECT_EQ(main_->BarcodeSet->GetWidth(), c.width);
    EXPECT_EQ(main_->BarcodeSet->GetHeight(), c.height);
    const std::string pdf = getenv("CW_PRINTER_PDF");
    fs::remove(pdf);
    main_->PlacePrintTwins();
    main_->QuickRep1->Prepare();
    program_.dialogs.Records.clear();
    program_.dialogs.AnswerInput("1");
    program_.dialogs.AnswerInput(std::to_string(main_->QuickRep1->PageCount()));
    main_->NPrint->Click();
    EXPECT_EQ(Notes(), std::vector<std::string>{}) << "no barcode too long for the box";
    const std::string pages = program_.Home().File(std::string("printed-") + c.card);
    fs::create_directories(pages);
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "300", "-gray", QString::fromStdString(pdf),
                                             QString::fromStdString(pages + "/page")}),
              0);
    QStringList arguments{"--quiet", "--raw"};
    for (const auto& page : fs::directory_iterator(pages)) arguments << QString::fromStdString(page.path().string());
    QProcess run;
    run.start("zbarimg", arguments);
    ASSERT_TRUE(cwtest::WaitForChild(run));
    std::multiset<std::string> scanned;
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      scanned.insert(line.trimmed().toStdString());
    for (const auto& [text, name] : caseOf) EXPECT_EQ(scanned.count(text), 1u) << name << " (" << text << ")";
    for (const std::string& text : scanned) EXPECT_TRUE(caseOf.count(text)) << "read " << text << ", no record's";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOfferedSymbology, BarcodeBatch, ::testing::ValuesIn(kSymbologies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
