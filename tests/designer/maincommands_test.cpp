// The main window's command layer under real input: the menus' entries,
// the tool buttons, the edge panels and the tool bars' pop-up menu, the
// windows they show, the page-range printing and the hint line.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QInputDialog>
#include <QImage>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "records/ubarcode.h"
#include "designer/cardprogram.h"
#include "imaging/view/qrdbpix.h"
#include "platform/dialogs/commdlg.h"
#include "platform/report/pdftest_support.h"
#include "platform/report/printdialog.h"
#include "platform/report/printers.h"
#include "platform/controls/qt_input.h"
#include "platform/controls/progress.h"
#include "platform/controls/stdctrls.h"
#include "records/catchpic.h"
#include "records/dbpicsu.h"
#include "records/opendata.h"
#include "records/prev.h"
#include "records/uscanner.h"
#include "records/utextdata.h"
#include "records/wh.h"
#include "support/control_input.h"
#include "support/privatecups.h"
#include "support/realquestion.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

using cwtest::Settle;

QAction* ActionOf(QMenu* menu, const std::string& text) {
  for (QAction* action : menu->actions())
    if (action->text().toStdString() == text) return action;
  return nullptr;
}

// The visible entries of a dropped menu, separators as "-".
std::vector<std::string> Entries(QMenu* menu) {
  std::vector<std::string> texts;
  for (QAction* action : menu->actions())
    if (action->isVisible()) texts.push_back(action->isSeparator() ? "-" : action->text().section('\t', 0, 0).toStdString());
  return texts;
}

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    f_ = program_.MakeMainForm();
    f_->OnShow = nullptr;
    f_->OnActivate = nullptr;
    FormPicEdit = Make<TFormPicEdit>();
    OpenDataForm = Make<TOpenDataForm>();
    FormTextData = Make<TFormTextData>();
    FormWH = Make<TFormWH>();
    FormBarcode = Make<TFormBarcode>();
    FormCatchPic = Make<TFormCatchPic>();
    FormScanner = Make<TFormScanner>();
    PrevForm = Make<TPrevForm>();
    f_->Show();
    program_.dialogs.Records.clear();
  }
  void TearDown() override {
    for (TForm* form : {static_cast<TForm*>(f_), static_cast<TForm*>(FormPicEdit), static_cast<TForm*>(OpenDataForm),
                        static_cast<TForm*>(FormTextData), static_cast<TForm*>(FormWH),
                        static_cast<TForm*>(FormBarcode), static_cast<TForm*>(FormCatchPic),
                        static_cast<TForm*>(FormScanner), static_cast<TForm*>(PrevForm)})
      if (form) form->Hide();
  }
  template <class T>
  T* Make() {
    T* form = MakeForm<T>(Application);
    program_.Keep(form);
    return form;
  }

  // Drops the top-level menu `caption` by a click on its menu-bar button.
  QMenu* Drop(const std::string& caption) {
    for (int i = 0; i < f_->ToolBar3->ButtonCount(); ++i)
      if (f_->ToolBar3->Buttons(i)->GetCaption() == caption) {
        WindowClick(f_->ToolBar3->Buttons(i), {5, 5});
        return OpenMenu();
      }
    return nullptr;
  }
  // Chooses an entry of a top-level menu with the mouse.
  void Choose(const std::string& menu, const std::string& entry) {
    QMenu* dropped = Drop(menu);
    ASSERT_NE(dropped, nullptr) << menu;
    QAction* action = ActionOf(dropped, entry);
    ASSERT_NE(action, nullptr) << entry;
    QTest::mouseClick(dropped, Qt::LeftButton, {}, dropped->actionGeometry(action).center());
    Settle();
    ASSERT_EQ(OpenMenu(), nullptr);
  }
  void ClickButton(TToolButton* button) {
    ASSERT_TRUE(button->GetVisible());
    WidgetClick(button, {button->GetWidth() / 2, button->GetHeight() / 2});
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const TDialogRecord& record : program_.dialogs.Records)
      if (record.Kind == TDialogRecord::Message) texts.push_back(record.Text);
    return texts;
  }

  CardProgram program_;
  TMainForm* f_ = nullptr;
};

TEST_F(Commands, EveryMenuDropsWithItsEntries) {
  const std::pair<std::string, std::vector<std::string>> menus[] = {
      {"文件(&F)",
       {"新建模板(&New)", "打开模板(&Open)", "最近保存的模板(fileL&ist)", "集中保存(Al&lSave)",
        "逐张生成卡图(E&xportPic)", "按页保存为图(Page&ToPic)", "卡片批量生成(&PicEdit)", "页面设置(S&etPaper)", "打印(&Print)", "打印机设置", "-", "退出(&Close)"}},
      {"编辑(&E)",
       {"撤消", "重写", "-", "复制(&Copy)", "剪切(&Cut)", "粘贴(&Paste)", "删除(&Del)", "全选(&SelectAll)", "-",
        "字体(&Font)"}},
      {"数据库(&D)", {"批量建立数据库(&CreatDB)", "整理数据库(&ModifyDB)", "选用数据库(Open&DB)...", "生成条形码"}},
      {"底图(&B)",
       {"新建", "打开", "保存", "另存为", "-", "剪切", "复制", "粘贴", "清空", "-", "打印", "插入图像", "插入公章"}},
      {"设置(&O)",
       {"版面设置(&SetWorks)", "更换标志图(&ABG)", "更换印章(&CZhang)", "-", "隐藏常用工具栏", "隐藏数据格",
        "收起选择框", "隐藏画板"}},
      {"帮助(&H)", {"帮助(&Help)"}},
  };
  for (const auto& [caption, entries] : menus) {
    SCOPED_TRACE(caption);
    QMenu* menu = Drop(caption);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), entries);
    QTest::keyClick(menu, Qt::Key_Escape);
    Settle();
  }
  // The show menu ends with the print preview.
  QMenu* show = Drop("显示(&S)");
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(Entries(show).back(), "打印预览(&PrintPreview)");
  QTest::keyClick(show, Qt::Key_Escape);
  // The layout picture's editor hooks its entries.
  EXPECT_TRUE(f_->FileSaveAs->GetEnabled());
  EXPECT_TRUE(f_->NChangeAB->GetEnabled());
}

TEST_F(Commands, MenuEntriesAndToolButtonsShowTheirWindows) {
  struct Case {
    const char* what;
    std::function<void()> act;
    TForm* window;
  } cases[] = {
      {"批量建立数据库", [&] { Choose("数据库(&D)", "批量建立数据库(&CreatDB)"); }, OpenDataForm},
      {"整理数据库", [&] { Choose("数据库(&D)", "整理数据库(&ModifyDB)"); }, FormTextData},
      {"生成条形码", [&] { Choose("数据库(&D)", "生成条形码"); }, FormBarcode},
      {"条码 glyph", [&] { cwtest::ClickMiddle(f_->SpeedButton1); }, FormBarcode},
      {"版面设置", [&] { Choose("设置(&O)", "版面设置(&SetWorks)"); }, FormWH},
      {"批量", [&] { ClickButton(f_->BDataCreat); }, OpenDataForm},
      {"数据", [&] { ClickButton(f_->BDataEdit); }, FormTextData},
      {"摄像", [&] { ClickButton(f_->TBCatchPic); }, FormCatchPic},
      {"扫描", [&] { ClickButton(f_->TBScan); }, FormScanner},
      {"出卡", [&] { ClickButton(f_->BPicOut); }, FormPicEdit},
      {"设置", [&] { ClickButton(f_->BSet); }, FormWH},
      {"grid", [&] { WindowClick(f_->DBGrid1, {40, 40}, Qt::LeftButton, true); }, FormTextData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.window->Hide();
    c.act();
    EXPECT_TRUE(c.window->GetVisible());
    c.window->Hide();
  }
  // The barcode window comes after its hint, from the menu and the glyph.
  EXPECT_EQ(Shown(), std::vector<std::string>(2, "如果您的系统安装了条形码字体也可通过字体来设置。"));
}

TEST_F(Commands, PanelTogglesFlipAndComeBack) {
  struct Case {
    const char* what;
    std::function<void()> act;
    TControl* panel;
    TMenuItem* entry;
    const char* hiddenEntry;
    const char* shownEntry;
  } cases[] = {
      {"tool bar", [&] { Choose("设置(&O)", f_->NShowBar1->GetCaption()); }, f_->ToolBar1, f_->NShowBar1,
       "显示常用工具栏", "隐藏常用工具栏"},
      {"data panel", [&] { WidgetClick(f_->Panel6, {5, 50}); }, f_->PanTools, f_->NShowTools, "显示数据格",
       "隐藏数据格"},
      {"selection panel", [&] { WidgetClick(f_->Panel7, {5, 50}); }, f_->Panel1, f_->NShowSelectT, "打开选择框",
       "收起选择框"},
      {"drawing panel", [&] { WidgetClick(f_->Panel10, {50, 5}); }, f_->Panel9, f_->NShowData, "显示画板",
       "隐藏画板"},
      {"data panel by menu", [&] { Choose("设置(&O)", f_->NShowTools->GetCaption()); }, f_->PanTools,
       f_->NShowTools, "显示数据格", "隐藏数据格"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_FALSE(c.panel->GetVisible());
    EXPECT_EQ(c.entry->GetCaption(), c.hiddenEntry);
    // An entry whose caption names what it does carries no tick.
    EXPECT_FALSE(c.entry->GetChecked());
    c.act();
    EXPECT_TRUE(c.panel->GetVisible());
    EXPECT_EQ(c.entry->GetCaption(), c.shownEntry);
    EXPECT_FALSE(c.entry->GetChecked());
  }
  EXPECT_EQ(f_->Panel6->GetCaption(), "≯");
  EXPECT_EQ(f_->Panel10->GetCaption(), "∨");
  EXPECT_TRUE(f_->NDrawP->GetChecked());  // the pop-up's 画板 is ticked while it shows
  // The text tool bar's button hides the main tool bar and stays down.
  f_->ToolBar2->Show();
  ClickButton(f_->TBShow);
  EXPECT_FALSE(f_->ToolBar1->GetVisible());
  EXPECT_TRUE(f_->TBShow->GetDown());
  EXPECT_EQ(f_->TBShow->Hint, "显示常用工具栏");
  EXPECT_FALSE(f_->NTool->GetChecked());
  ClickButton(f_->TBShow);
  EXPECT_TRUE(f_->ToolBar1->GetVisible());
  EXPECT_FALSE(f_->TBShow->GetDown());
}

TEST_F(Commands, TheToolBarsPopUpMenuTicksTheShownPanels) {
  WindowClick(f_->ToolBar1, {f_->ToolBar1->GetWidth() - 5, 5}, Qt::RightButton);
  QMenu* popup = OpenMenu();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Entries(popup), (std::vector<std::string>{"常用工具栏", "数据面板", "选择框", "画板"}));
  for (QAction* action : popup->actions()) EXPECT_TRUE(action->isChecked());
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(ActionOf(popup, "选择框")).center());
  Settle();
  EXPECT_FALSE(f_->Panel1->GetVisible());
  EXPECT_FALSE(f_->NSelectP->GetChecked());
  EXPECT_EQ(f_->Panel7->GetCaption(), "≯");
}

TEST_F(Commands, TheEditMenuWorksOnTheTextBox) {
  f_->Edit->Show();
  f_->Edit->SetText("版面文字");
  Choose("编辑(&E)", "全选(&SelectAll)");
  Choose("编辑(&E)", "复制(&Copy)");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "版面文字");
  Choose("编辑(&E)", "删除(&Del)");
  EXPECT_EQ(f_->Edit->GetText(), "");
  Choose("编辑(&E)", "粘贴(&Paste)");
  EXPECT_EQ(f_->Edit->GetText(), "版面文字");
}

TEST_F(Commands, PageRangePrintingPreparesAgainAndRefusesBadRanges) {
  const fs::path pdf = program_.Home().File("print.pdf");
  struct Case {
    const char* first;
    const char* last;
    bool printed;
  } cases[] = {{"1", "1", true}, {"0", "1", false}, {"1", "2", false},
               {"2", "1", false}, {"页", "1", false}, {" 1 ", "1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + ".." + c.last);
    fs::remove(pdf);
    program_.dialogs.Records.clear();
    program_.dialogs.AnswerInput(c.first);
    program_.dialogs.AnswerInput(c.last);
    Choose("文件(&F)", "打印(&Print)");
    ASSERT_EQ(f_->QuickRep1->PageCount(), 1);  // the stock table's three cards
    EXPECT_EQ(fs::exists(pdf), c.printed);
    EXPECT_EQ(Shown(), c.printed ? std::vector<std::string>{} : std::vector<std::string>{"页码超出范围！"});
    ASSERT_GE(program_.dialogs.Records.size(), 2u);
    EXPECT_EQ(program_.dialogs.Records[0].Caption, "打印范围设置    ");
    EXPECT_EQ(program_.dialogs.Records[0].Text, "请输入起始页码           ");
    EXPECT_EQ(program_.dialogs.Records[1].Text, "请输入结束页码           ");
  }
}

// 文件 → 打印 prepares the cards once for both the range check and the
// print, and not at all while the pages prepared before still show the
// table and the design as they are.
TEST_F(Commands, PrintingPreparesTheCardsOnceAndOnlyAfterAChange) {
  const fs::path pdf = program_.Home().File("print.pdf");
  int prepared = 0;
  f_->QuickRep1->QRPrinter->OnProgress = [&](int percent) { prepared += percent == 100; };
  TTable* table = FormPicEdit->Table1;
  struct Case {
    const char* change;
    std::function<void()> make;
    int prepares;
  } cases[] = {
      {"the first print", [] {}, 1},
      {"nothing changed", [] {}, 0},
      {"a holder's name edited", [&] {
         table->First();
         table->Edit();
         table->FieldByName("AAAA")->SetAsString("李四");
         table->Post();
       }, 1},
      // 显示图一 hides the photo the bare window shows, then arms it, and the
      // click on the card places it.
      {"the photo shown", [&] {
         ClickButton(f_->BPhoto);
         ClickButton(f_->BPhoto);
         cwtest::ClickMiddle(f_->Drawor);
       }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    fs::remove(pdf);
    prepared = 0;
    program_.dialogs.AnswerInput("1");
    program_.dialogs.AnswerInput("1");
    Choose("文件(&F)", "打印(&Print)");
    EXPECT_EQ(prepared, c.prepares);
    EXPECT_TRUE(fs::exists(pdf));
  }
  EXPECT_TRUE(f_->QRDBPicOne->GetEnabled());
}

// The cards drawn onto the pages for a print are counted in a progress
// window; Escape there stops the print before its questions, and the next
// print draws them again to the end.
TEST_F(Commands, PrintingCountsTheCardsItDrawsAndStopsOnEscape) {
  const fs::path pdf = program_.Home().File("print.pdf");
  const int cards = FormPicEdit->Table1->RecordCount();
  ASSERT_GT(cards, 0);
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "to the end");
    fs::remove(pdf);
    program_.dialogs.Records.clear();
    std::vector<std::string> counts;
    SetProgressObserver([&](TProgressWindow& w) {
      // Mid-run, a real click on the main window's buttons is not delivered.
      EXPECT_FALSE(cwtest::ClickGetsThrough(f_->BPicOut));
      // Writing the file out has a window of its own once it runs long, as
      // on a busy machine; the cards are counted while they are drawn.
      if (!stop && w.Job == "完成打印") return;
      EXPECT_EQ(w.Job, "准备打印页");
      counts.push_back(w.Text->GetCaption());
      if (stop) QTest::keyClick(w.Widget(), Qt::Key_Escape);
    });
    if (!stop) {
      program_.dialogs.AnswerInput("1");
      program_.dialogs.AnswerInput("1");
    }
    Choose("文件(&F)", "打印(&Print)");
    SetProgressObserver({});
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(fs::exists(pdf), !stop);
    if (stop) {
      EXPECT_EQ(counts.size(), 1u);
      EXPECT_TRUE(program_.dialogs.Records.empty());  // no range asked
    } else {
      EXPECT_EQ(counts.back(), ProgressCount(cards, cards));
    }
  }
}

// With no printer the cards go into a PDF file the user names, as a
// print-to-file printer does: the save dialog proposes the template's name
// in the home folder, then the folder chosen last; the status bar says
// where the file went; a cancelled name prints nothing and says nothing.
TEST_F(Commands, PrintingToAFileAsksForItsNameAndSaysWhereItWent) {
  unsetenv("CW_PRINTER_PDF");
  TPrinter* printer = Printer();
  printer->SetPrinterIndex(printer->Printers()->Count() - 1);  // the PDF file
  struct Restore {
    TPrinter* printer;
    ~Restore() { printer->SetPrinterIndex(-1); }
  } restore{printer};
  const fs::path folder = program_.Home().File("cards");
  fs::create_directories(folder);
  f_->TemplatePath = "Mode\\员工卡.pmt";
  struct Case {
    const char* name;  // typed into the dialog; nullptr cancels it
    std::string proposed, startFolder;
  } cases[] = {{"名单", "员工卡.pdf", QDir::homePath().toStdString()},
               {nullptr, "员工卡.pdf", folder.string()},
               {"第二批.pdf", "员工卡.pdf", folder.string()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "cancelled");
    program_.dialogs.Records.clear();
    program_.dialogs.AnswerInput("1");
    program_.dialogs.AnswerInput("1");
    f_->StatusBar1->GetPanels()->Items(2)->SetText("");
    std::string proposed, startFolder;
    program_.dialogs.AnswerDialog([&](TCommonDialog* dialog) {
      auto* save = dynamic_cast<TSaveDialog*>(dialog);
      if (!save) return false;
      proposed = save->FileName;
      startFolder = save->StartFolder();
      // The user goes to the folder and types the name.
      return c.name && save->ChooseFiles({(folder / c.name).string()});
    });
    Choose("文件(&F)", "打印(&Print)");
    EXPECT_EQ(proposed, c.proposed);
    EXPECT_EQ(startFolder, c.startFolder);
    const auto saves = std::count_if(program_.dialogs.Records.begin(), program_.dialogs.Records.end(),
                                     [](const TDialogRecord& r) { return r.Kind == TDialogRecord::Common; });
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    // The program stays in its data folder.
    EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()), DataDir);
    if (!c.name) {
      EXPECT_EQ(f_->StatusBar1->GetPanels()->Items(2)->GetText(), "");
      continue;
    }
    const fs::path pdf = folder / (std::string(c.name).find(".pdf") == std::string::npos ? std::string(c.name) + ".pdf"
                                                                                       : std::string(c.name));
    EXPECT_EQ(pdftest::RenderPdf(pdf.string(), 30).size(), 1u);
    EXPECT_EQ(f_->StatusBar1->GetPanels()->Items(2)->GetText(), "已打印到" + pdf.string());
  }
  EXPECT_FALSE(fs::exists(program_.Home().File("print.pdf")));
}

// The report prints the photo where the design has it at the time of
// printing: before any preview, and after a move while the preview is open.
TEST_F(Commands, PrintingPutsThePhotoWhereTheDesignHasItNow) {
  // A copy of the stock table whose every photo is plain red.
  const fs::path folder = program_.Home().File("red");
  fs::create_directories(folder);
  for (const char* file : {"data.DBF", "data.DBT", "data.MDX"})
    fs::copy_file(program_.DataFolder() / "Mode" / "DATA" / file, folder / file);
  TTable* table = FormPicEdit->Table1;
  table->Close();
  table->SetDatabaseName(folder.string() + "/");
  table->Open();
  // The photo box's shape, so that the photo fills it.
  QImage red(f_->PicOne->GetWidth(), f_->PicOne->GetHeight(), QImage::Format_RGB32);
  red.fill(QColor(220, 0, 0));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "JPG");
  for (table->First(); !table->Eof(); table->Next()) {
    table->Edit();
    table->FieldByName("PIC")->SetAsString(jpeg.toStdString());
  }
  table->First();

  // 显示图一 hides the photo the bare window shows, then arms it, a click
  // on the layout picture places it, and the user drags it further.
  ClickButton(f_->BPhoto);
  ClickButton(f_->BPhoto);
  cwtest::ClickMiddle(f_->Drawor);
  ASSERT_TRUE(f_->PicOne->GetVisible());
  const TPoint placed{f_->PicOne->GetLeft(), f_->PicOne->GetTop()};
  const auto photoOnPaper = [&](const char* how) {
    SCOPED_TRACE(how);
    const int dpi = 100;
    const std::vector<QImage> pages = pdftest::RenderPdf(program_.Home().File("print.pdf"), dpi);
    EXPECT_EQ(pages.size(), 1u);
    if (pages.empty()) return;
    const QRect photo = pdftest::FirstRectWhere(pages[0], [](const QImage& image, int x, int y) {
      const QColor c = image.pixelColor(x, y);
      return c.red() > 150 && c.green() < 60 && c.blue() < 60;
    });
    ASSERT_FALSE(photo.isNull());
    const TQRPage& page = f_->QuickRep1->Page;
    const double pxToMm = 25.4 / 96;
    EXPECT_NEAR(pdftest::PixelsToMm(photo.left(), dpi), page.LeftMargin + f_->PicOne->GetLeft() * pxToMm, 0.6);
    EXPECT_NEAR(pdftest::PixelsToMm(photo.top(), dpi), page.TopMargin + f_->PicOne->GetTop() * pxToMm, 0.6);
  };
  // A drag keeps the photo on the card: it goes where the card has room.
  const TRect card = f_->Drawor->GetBoundsRect(), was = f_->PicOne->GetBoundsRect();
  const int dx = was.Right + 37 <= card.Right ? 37 : -37, dy = was.Bottom + 23 <= card.Bottom ? 23 : -23;
  cwtest::DragBy(f_->PicOne, {10, 10}, dx, dy);
  ASSERT_EQ(f_->PicOne->GetLeft(), placed.x + dx);
  ASSERT_EQ(f_->PicOne->GetTop(), placed.y + dy);
  const TRect dragged = f_->PicOne->GetBoundsRect();
  program_.dialogs.AnswerInput("1");
  program_.dialogs.AnswerInput("1");
  Choose("文件(&F)", "打印(&Print)");
  photoOnPaper("printed before any preview");

  // Moved again while the preview is open, 预览 pressed once more.
  ClickButton(f_->BPrev);
  ASSERT_TRUE(PrevForm->GetVisible());
  // Through the frame now around it, which carries it a move behind.
  SendMouse(f_->PicOne, QEvent::MouseMove, {10, 10}, Qt::NoButton);
  SendMouse(f_->PicOne, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  for (int step = 1; step <= 5; ++step)
    SendMouse(f_->PicOne, QEvent::MouseMove, {10 - 5 * step, 10 + 6 * step}, Qt::LeftButton);
  SendMouse(f_->PicOne, QEvent::MouseButtonRelease, {-15, 40}, Qt::NoButton);
  Settle();
  // Left and down, as far as the card lets it go.
  ASSERT_NE(f_->PicOne->GetBoundsRect(), dragged);
  ASSERT_LE(f_->PicOne->GetLeft(), dragged.Left);
  ASSERT_GE(f_->PicOne->GetTop(), dragged.Top);
  ClickButton(f_->BPrev);
  fs::remove(program_.Home().File("print.pdf"));
  program_.dialogs.AnswerInput("1");
  program_.dialogs.AnswerInput("1");
  WidgetClick(PrevForm->BPrint, {PrevForm->BPrint->GetWidth() / 2, PrevForm->BPrint->GetHeight() / 2});
  photoOnPaper("printed from the preview opened again");
}

// 页面设置 opens the report's print dialog even before any preview or
// print, on the cards as they are; 打印机设置's 横向 turns the card prints,
// and 页面设置 shows the orientation it set.
TEST_F(Commands, PrinterSetupRunsThePrintersDialog) {
  const fs::path pdf = program_.Home().File("print.pdf");
  auto printDialogShows = [&](bool landscape) {
    bool shown = false;
    program_.dialogs.AnswerDialog([&](TCommonDialog* dialog) {
      auto* print = dynamic_cast<TPrintDialog*>(dialog);
      EXPECT_NE(print, nullptr);
      if (!print) return false;
      shown = true;
      EXPECT_EQ(print->MaxPage, 1);  // the stock table's three cards
      EXPECT_EQ(print->Landscape, landscape);
      return false;
    });
    Choose("文件(&F)", "页面设置(S&etPaper)");
    EXPECT_TRUE(shown);
  };
  ASSERT_EQ(f_->QuickRep1->PageCount(), 0);
  printDialogShows(false);
  EXPECT_EQ(f_->QuickRep1->PageCount(), 1);

  const TPrinterOrientation before = Printer()->Orientation;
  program_.dialogs.AnswerDialog([](TCommonDialog* dialog) {
    auto* setup = dynamic_cast<TPrinterSetupDialog*>(dialog);
    EXPECT_NE(setup, nullptr);
    if (!setup) return false;
    EXPECT_FALSE(setup->Landscape);
    setup->Landscape = true;
    return true;
  });
  Choose("文件(&F)", "打印机设置");
  EXPECT_EQ(Printer()->Orientation, poLandscape);
  EXPECT_EQ(f_->QuickRep1->Page.Orientation, poLandscape);
  program_.dialogs.AnswerInput("1");
  program_.dialogs.AnswerInput("1");
  Choose("文件(&F)", "打印(&Print)");
  const std::vector<QImage> pages = pdftest::RenderPdf(pdf.string(), 12);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_GT(pages[0].width(), pages[0].height());
  printDialogShows(true);
  Printer()->Orientation = before;
  f_->QuickRep1->Page.Orientation = poPortrait;
}

// Runs `user` on the modal Qt dialog titled `title` once it shows.
void WhenDialogShows(const QString& title, std::function<void(QDialog*)> user) {
  auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!shown || shown->windowTitle() != title) {
    QTimer::singleShot(10, [title, user] { WhenDialogShows(title, user); });
    return;
  }
  user(shown);
}

template <class T>
T* Part(QDialog* dialog, const char* name) {
  T* found = dialog->findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Clicks a radio button on its mark.
void Pick(QRadioButton* button) {
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Types `text` over a spin box's value, as a user who selected it all.
void TypeInto(QSpinBox* box, const char* text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

// The pages of a printed PDF file, rendered afresh (pictures of an earlier
// print of the same name are removed first).
std::vector<QImage> PrintedPages(const fs::path& pdf) {
  for (const auto& entry : fs::directory_iterator(pdf.parent_path()))
    if (entry.path().extension() == ".png" && entry.path().stem().string().rfind(pdf.stem().string() + "-", 0) == 0)
      fs::remove(entry.path());
  return pdftest::RenderPdf(pdf.string(), 12);
}

// 页面设置 opens the report's print dialog; what the user chooses there
// (copies, orientation, page range) is what the next print does, and the
// dialog opens on it again.
TEST_F(Commands, ThePrintDialogsChoicesHoldForTheNextPrint) {
  const fs::path pdf = program_.Home().File("print.pdf");
  auto print = [&] {
    fs::remove(pdf);
    // The proposed range, as it stands.
    program_.dialogs.AcceptInput();
    program_.dialogs.AcceptInput();
    Choose("文件(&F)", "打印(&Print)");
    return PrintedPages(pdf);
  };
  std::vector<QImage> pages = print();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_LT(pages[0].width(), pages[0].height());

  auto setUp = [&](std::function<void(QDialog*)> user) {
    bool shown = false;
    program_.dialogs.AnswerDialog([&](TCommonDialog* d) {
      EXPECT_NE(dynamic_cast<TPrintDialog*>(d), nullptr);
      QTimer::singleShot(0, [&] {
        WhenDialogShows("打印", [&](QDialog* dialog) {
          shown = true;
          user(dialog);
        });
      });
      return d->RunPlatformDialog();
    });
    Choose("文件(&F)", "页面设置(S&etPaper)");
    EXPECT_TRUE(shown);
  };
  setUp([](QDialog* dialog) {
    EXPECT_EQ(Part<QSpinBox>(dialog, "copies")->value(), 1);
    EXPECT_TRUE(Part<QRadioButton>(dialog, "portrait")->isChecked());
    EXPECT_TRUE(Part<QRadioButton>(dialog, "allPages")->isChecked());
    QCheckBox* collate = Part<QCheckBox>(dialog, "collate");
    ASSERT_NE(collate, nullptr);
    EXPECT_TRUE(collate->isChecked());
    QTest::mouseClick(collate, Qt::LeftButton, {}, QPoint(6, collate->height() / 2));
    TypeInto(Part<QSpinBox>(dialog, "copies"), "3");
    Pick(Part<QRadioButton>(dialog, "landscape"));
    QTest::mouseClick(Part<QPushButton>(dialog, "ok"), Qt::LeftButton);
  });
  EXPECT_EQ(f_->QuickRep1->PrinterSettings.Copies, 3);
  EXPECT_FALSE(f_->QuickRep1->PrinterSettings.Collate);
  pages = print();
  ASSERT_EQ(pages.size(), 3u);
  for (const QImage& page : pages) EXPECT_GT(page.width(), page.height());
  EXPECT_EQ(pages[0], pages[2]);

  // Opened again it shows the kept choice; Cancel changes nothing.
  setUp([](QDialog* dialog) {
    EXPECT_EQ(Part<QSpinBox>(dialog, "copies")->value(), 3);
    EXPECT_FALSE(Part<QCheckBox>(dialog, "collate")->isChecked());
    EXPECT_TRUE(Part<QRadioButton>(dialog, "landscape")->isChecked());
    QTest::mouseClick(Part<QPushButton>(dialog, "cancel"), Qt::LeftButton);
  });
  EXPECT_EQ(print().size(), 3u);

  // Back to one upright copy of the first page.
  setUp([](QDialog* dialog) {
    TypeInto(Part<QSpinBox>(dialog, "copies"), "1");
    Pick(Part<QRadioButton>(dialog, "portrait"));
    Pick(Part<QRadioButton>(dialog, "pageRange"));
    TypeInto(Part<QSpinBox>(dialog, "fromPage"), "1");
    TypeInto(Part<QSpinBox>(dialog, "toPage"), "1");
    QTest::mouseClick(Part<QPushButton>(dialog, "ok"), Qt::LeftButton);
  });
  EXPECT_EQ(f_->QuickRep1->PrinterSettings.FirstPage, 1);
  EXPECT_EQ(f_->QuickRep1->PrinterSettings.LastPage, 1);
  pages = print();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_LT(pages[0].width(), pages[0].height());
  EXPECT_TRUE(Shown().empty());
}

// The range 文件→打印 proposes is the report's real one: taken as proposed
// (each box confirmed as it stands) it prints every page, however many
// there are.
TEST_F(Commands, PrintingProposesTheReportsPageRange) {
  const fs::path pdf = program_.Home().File("print.pdf");
  // The stock table's cards, then a copy of it with more card holders.
  const fs::path folder = program_.Home().File("many");
  fs::create_directories(folder);
  for (const char* file : {"data.DBF", "data.DBT", "data.MDX"})
    fs::copy_file(program_.DataFolder() / "Mode" / "DATA" / file, folder / file);
  for (bool many : {false, true}) {
    SCOPED_TRACE(many ? "many cards" : "the stock cards");
    if (many) {
      TTable* table = FormPicEdit->Table1;
      table->Close();
      table->SetDatabaseName(folder.string() + "/");
      table->Open();
      for (int i = 0; i < 12; ++i) {
        table->Append();
        table->FieldByName("AAAA")->SetAsString("持卡人" + std::to_string(i));
        table->Post();
      }
      table->First();
    }
    fs::remove(pdf);
    program_.dialogs.Records.clear();
    program_.dialogs.AcceptInput();
    program_.dialogs.AcceptInput();
    Choose("文件(&F)", "打印(&Print)");
    const int count = f_->QuickRep1->PageCount();
    if (many)
      EXPECT_GT(count, 1);
    else
      EXPECT_EQ(count, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(int(PrintedPages(pdf).size()), count);
  }
}

// A print to a file called off at the save dialog prints nothing and
// leaves the report's own range as it was for the next print.
TEST_F(Commands, CancellingThePrintToAFileKeepsTheReportsRange) {
  unsetenv("CW_PRINTER_PDF");
  Printer()->ChoosePrinter("PDF");
  auto& settings = f_->QuickRep1->PrinterSettings;
  settings.FirstPage = settings.LastPage = 0;
  program_.dialogs.Records.clear();
  program_.dialogs.AnswerInput("1");
  program_.dialogs.AnswerInput("1");
  program_.dialogs.AnswerDialog([](TCommonDialog* dialog) { return false; });
  Choose("文件(&F)", "打印(&Print)");
  ASSERT_FALSE(program_.dialogs.Records.empty());
  EXPECT_EQ(program_.dialogs.Records.back().Kind, TDialogRecord::Common);
  EXPECT_EQ(settings.FirstPage, 0);
  EXPECT_EQ(settings.LastPage, 0);
  EXPECT_FALSE(Printer()->Printing());
  Printer()->SetPrinterIndex(-1);
}

// The pointer moving over a widget, as the window system reports it.
void MoveOver(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

TEST_F(Commands, TheHintLineShowsTheLongHintOfThePointedControl) {
  QWidget* bar = f_->ToolBar1->Widget();
  const TRect button = f_->BPrev->GetBoundsRect();
  MoveOver(bar, QPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
  Settle();
  EXPECT_EQ(f_->StatusBar1->GetPanels()->Items(0)->GetText(), "打印预览");
  f_->Panel6->Hint = "数据|显示或隐藏右边的数据格";
  MoveOver(f_->Panel6->Widget(), QPoint(5, 40));
  Settle();
  EXPECT_EQ(f_->StatusBar1->GetPanels()->Items(0)->GetText(), "显示或隐藏右边的数据格");
}

// Left to right, each main tool button's caption, and the hint line as the
// pointer rests on it at the start.
TEST_F(Commands, TheMainToolButtonsShowTheirCaptionsAndHints) {
  const std::pair<const char*, const char*> expected[] = {
      {"新建", "新建"},   {"打开", "打开"},         {"保存", "保存"},     {"预览", "打印预览"},
      {"批量", "批量读入数据"}, {"数据", "修改数据库"}, {"摄像", ""},     {"扫描", ""},
      {"出卡", "批量生成效果图"}, {"设置", "设置"},   {"字体", "字体"},     {"", ""},
      {"文字", "显示标题"}, {"图一", "显示相片"},     {"图二", "显示各张背景"}, {"标志", ""},
      {"条码", ""},       {"印章", ""},             {"版图", "显示版图"}, {"帮助", "帮助"}};
  TToolBar* bar = f_->ToolBar1;
  ASSERT_EQ(bar->ButtonCount(), int(std::size(expected)));
  for (int i = 0; i < bar->ButtonCount(); ++i) {
    TToolButton* button = bar->Buttons(i);
    SCOPED_TRACE(button->Name);
    EXPECT_EQ(button->GetCaption(), expected[i].first);
    if (button->Style == tbsSeparator) continue;
    // Off the bar first, so that every button is a new place to rest on.
    MoveOver(f_->StatusBar1->Widget(), QPoint(5, 5));
    const TRect r = button->GetBoundsRect();
    MoveOver(bar->Widget(), QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    Settle();
    EXPECT_EQ(f_->StatusBar1->GetPanels()->Items(0)->GetText(), expected[i].second);
  }
}

// Printing to the queues of a print scheduler of the test's own.
class CommandsOnQueues : public cwtest::WithPrivateCups<Commands> {
 protected:
  void SetUp() override {
    if (!cups_->Started()) GTEST_SKIP() << "no private print scheduler: " << cups_->Why();
    Commands::SetUp();
    cups_->Use();
    unsetenv("CW_PRINTER_PDF");
    Printer()->RefreshPrinters();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    Commands::TearDown();
    Printer()->ChoosePrinter("");
    cups_->Leave();
    // The queues seen here are forgotten: the tests after print into a file.
    setenv("CW_PRINTER_PDF", program_.Home().File("print.pdf").c_str(), 1);
    Printer()->RefreshPrinters();
  }
  // Every job the scheduler has had, done or not.
  static int Jobs() {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
  }
};

// 文件→打印 called off at either page-range box, by Escape or by 取消 on
// the real box, ends there: no job reaches the queue, and a print into a
// file asks for no file and writes none.
TEST_F(CommandsOnQueues, EscapeOrCancelOnEitherRangeBoxPrintsNothing) {
  const int jobs = Jobs();
  const fs::path out = fs::path(cups_->Folder()) / "out";
  const auto written = std::distance(fs::directory_iterator(out), fs::directory_iterator());
  for (const char* printer : {"cwpdf", "PDF"})
    for (const char* prompt : {"请输入起始页码", "请输入结束页码"})
      for (const bool escape : {true, false}) {
        SCOPED_TRACE(std::string(printer) + " " + prompt + (escape ? " Escape" : " 取消"));
        Printer()->ChoosePrinter(printer);
        program_.dialogs.Records.clear();
        const bool second = std::string(prompt) == "请输入结束页码";
        if (second) program_.dialogs.AcceptInput();
        cwtest::TRealInput box(program_.dialogs, prompt, [escape](QInputDialog* d) { cwtest::RefuseInput(d, escape); });
        Choose("文件(&F)", "打印(&Print)");
        EXPECT_EQ(box.Shown, 1);
        EXPECT_FALSE(box.Answer);
        EXPECT_EQ(program_.dialogs.Pending(), 0u);
        // Only the range was asked: no file name, no message.
        EXPECT_EQ(program_.dialogs.Records.size(), second ? 1u : 0u);
        EXPECT_FALSE(Printer()->Printing());
        EXPECT_EQ(f_->StatusBar1->GetPanels()->Items(2)->GetText(), "");
      }
  EXPECT_EQ(Jobs(), jobs);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), written);
}

TEST(RemoveBlanksOf, DropsEveryBlankAndNothingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"  张 三  ", "张三"}, {"无空格", "无空格"}, {"", ""}, {"a\tb c", "a\tbc"}, {"   ", ""}};
  for (const auto& [text, kept] : cases) EXPECT_EQ(RemoveBlanks(text), kept) << text;
}

}  // namespace
