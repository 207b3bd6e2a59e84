// The layout picture's files, clipboard, printing and text box through
// the menu "底图", the drawing panel and real presses on the picture: a
// new or opened picture replaces the old one only once it exists, saves
// write the unscaled source by their type or refuse the type, Copy and
// Cut wait for a range, and the text box's text is drawn into the picture.
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "designer/layoutdraw.h"
#include "support/testenv.h"
#include "platform/dialogs/commdlg.h"
#include "designer/cardtemplate.h"
#include "designer/designpicture.h"
#include "designer/screenmm.h"
#include "support/control_input.h"
#include "platform/controls/clipbrd.h"
#include "platform/graphics/gdi.h"
#include "platform/graphics/inktarget.h"
#include "platform/report/pdftest_support.h"
#include "platform/report/qreport.h"
#include "platform/runtime/sysutils.h"

using cardtest::LayoutEditor;

namespace {

class LayoutFiles : public LayoutEditor {
 protected:
  // Millimetres as the card report prints design pixels: what a size typed
  // in millimetres must come out as, within half a pixel.
  static double PrintedMm(int pixels) { return ScreenPixelsToMm(pixels); }
  // A picture file: left half red, right half blue.
  std::string WriteHalves(const std::string& name, int w, int h) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(w, h);
    b.GetCanvas()->Brush->Color = clRed;
    b.GetCanvas()->FillRect(Rect(0, 0, w / 2, h));
    b.GetCanvas()->Brush->Color = clBlue;
    b.GetCanvas()->FillRect(Rect(w / 2, 0, w, h));
    const std::string path = program.Data(name);
    b.SaveToFile(path);
    return path;
  }
  static void WriteText(const std::string& path, const char* text) { std::ofstream(path) << text; }
  void AnswerFile(const std::string& path) {
    program.dialogs.AnswerDialog([path](TCommonDialog* dialog) {
      if (path.empty()) return false;
      static_cast<TOpenDialog*>(dialog)->FileName = path;
      return true;
    });
  }
  // A black square drawn with the rectangle tool.
  void DrawSquare() {
    Click(f->RectangleButton);
    Drag({{10, 10}, {30, 30}});
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const TDialogRecord& r : program.dialogs.Records)
      if (r.Kind == TDialogRecord::Message) texts.push_back(r.Text);
    return texts;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TDialogRecord& r : program.dialogs.Records)
      if (r.Kind == TDialogRecord::Message) captions.push_back(r.Caption);
    return captions;
  }
};

// New asks to save a drawn picture, then for the size in millimetres; the
// blank picture replaces the old one only after the size was confirmed.
TEST_F(LayoutFiles, NewPictureOfAChosenSize) {
  DrawSquare();
  program.dialogs.Answer(IDCANCEL);
  Layout("新建");
  EXPECT_EQ(program.dialogs.Records.at(0).Text, "保存Untitle.JPG吗？");
  EXPECT_EQ(program.dialogs.Records.at(0).Caption, "保存");
  EXPECT_EQ(Pixel(10, 20), clBlack);

  // Yes, but the save dialog cancelled: the drawing was not written, so it
  // stays and no size is asked.
  program.dialogs.Records.clear();
  program.dialogs.Answer(IDYES);
  program.dialogs.AnswerDialog([](TCommonDialog*) { return false; });
  Layout("新建");
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  ASSERT_EQ(program.dialogs.Records.size(), 2u);
  EXPECT_EQ(program.dialogs.Records[1].Kind, TDialogRecord::Common);
  EXPECT_EQ(Pixel(10, 20), clBlack);

  // A cancelled size dialog keeps the drawn picture.
  program.dialogs.Answer(IDNO);
  program.dialogs.AnswerModal(mrCancel);
  Layout("新建");
  EXPECT_EQ(Pixel(10, 20), clBlack);
  // The dialog offers the picture's printed size.
  EXPECT_NEAR(newimageform->WidthJustfy->GetPosition(), PrintedMm(f->Drawor->GetWidth()), 0.5);
  EXPECT_NEAR(newimageform->HeighJustfy->GetPosition(), PrintedMm(f->Drawor->GetHeight()), 0.5);
  const int largestMm = int(PrintedMm(8000));
  const std::string largestText = std::to_string(largestMm);

  struct Case {
    const char *width, *height;
    int widthMm, heightMm;
  } cases[] = {{"86", "54", 86, 54}, {largestText.c_str(), "7", largestMm, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    program.dialogs.Answer(IDNO);
    program.dialogs.AnswerModal(mrOk, [&c](TCustomForm*) {
      for (auto [edit, text] : {std::pair{newimageform->ImageWidth, c.width}, {newimageform->ImageHeight, c.height}}) {
        WidgetClick(edit, {5, 5});
        QTest::keyClick(edit->Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit->Widget(), text);
      }
    });
    DrawSquare();
    Layout("新建");
    // Printed at the typed size: 86 x 54 mm is 325 x 204 pixels at 96 dpi.
    const int w = Picture()->GetWidth(), h = Picture()->GetHeight();
    ASSERT_NEAR(PrintedMm(w), c.widthMm, PrintedMm(1) / 2);
    EXPECT_NEAR(PrintedMm(h), c.heightMm, PrintedMm(1) / 2);
    EXPECT_LE(w, 8000);
    EXPECT_EQ(f->Panel2->GetWidth(), w + 10);
    EXPECT_EQ(f->Panel2->GetHeight(), h + 10);
    EXPECT_EQ(Pixel(10, 20), clWhite);
    EXPECT_EQ(f->BGFileName, "Mode\\Untitle.JPG");
    EXPECT_EQ(f->GetCaption(), "CardwrightV3.8----Mode\\Untitle.JPG");
  }
}

// Runs `act` in the modal loop of `form` once the form shows.
void WhenShown(TCustomForm* form, std::function<void()> act) {
  QTimer::singleShot(10, [form, act] {
    if (form->GetVisible())
      act();
    else
      WhenShown(form, act);
  });
}

// 新建版图's 确定 (or Enter) takes only whole millimetres from 1 to the
// largest picture: anything else is refused with a message, the dialog
// stays open with the cursor in the box at fault, and the picture stays
// until a size it can make is confirmed.
TEST_F(LayoutFiles, NewPictureRefusesSizesItCannotMake) {
  const int largestMm = int(8000 / ScreenPixelsPerMm());
  const std::string range = "尺寸应在1到" + std::to_string(largestMm) + "毫米之间！\n最大的版图为" +
                            std::to_string(largestMm) + " x " + std::to_string(largestMm) + "毫米。";
  struct Case {
    const char *width, *height;
    std::string message;
    bool widthAtFault;
  } cases[] = {
      {"abc", "54", "请输入数字！", true},  {"", "54", "请输入数字！", true},  {"86", "0", range, false},
      {"-5", "54", range, true},            {"99999", "54", range, true},     {"86", "54.5", "请输入整数！", false},
      {"86", "1e9", range, false},
  };
  DrawSquare();
  const int before = Picture()->GetWidth();
  std::vector<std::string> wanted;
  program.dialogs.Answer(IDNO);  // the drawing need not be kept
  program.dialogs.AnswerModalByLoop();
  WhenShown(newimageform, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.width) + " x " + c.height);
      cwtest::TypeOver(newimageform->ImageWidth, c.width);
      cwtest::TypeOver(newimageform->ImageHeight, c.height);
      const size_t shown = Messages().size();
      WidgetClick(newimageform->OkButton, {10, 10});
      cwtest::Settle();
      ASSERT_EQ(Messages().size(), shown + 1);
      EXPECT_EQ(Messages().back(), c.message);
      wanted.push_back(c.message);
      EXPECT_TRUE(newimageform->GetVisible()) << "the dialog stays open";
      TEdit* fault = c.widthAtFault ? newimageform->ImageWidth : newimageform->ImageHeight;
      EXPECT_EQ(newimageform->GetActiveControl(), fault);
      EXPECT_EQ(Pixel(10, 20), clBlack) << "the picture stays";
    }
    // A good size, confirmed with Enter, closes it.
    cwtest::TypeOver(newimageform->ImageWidth, "86");
    cwtest::TypeOver(newimageform->ImageHeight, "54");
    QTest::keyClick(newimageform->ImageHeight->Widget(), Qt::Key_Return);
  });
  Layout("新建");
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  EXPECT_FALSE(newimageform->GetVisible());
  EXPECT_NEAR(PrintedMm(Picture()->GetWidth()), 86, PrintedMm(1) / 2);
  EXPECT_NEAR(PrintedMm(Picture()->GetHeight()), 54, PrintedMm(1) / 2);
  EXPECT_NE(Picture()->GetWidth(), before);
  EXPECT_EQ(Pixel(10, 20), clWhite);
  // The save question, then one message per refusal.
  const std::vector<std::string> shown = Messages();
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()), wanted);

  // A dialog ended with OK by other means than its button still makes no
  // picture of a size it cannot make.
  program.dialogs.AnswerModal(mrOk, [](TCustomForm*) { cwtest::TypeOver(newimageform->ImageWidth, "-5"); });
  Layout("新建");
  EXPECT_EQ(Messages().back(), range);
  EXPECT_NEAR(PrintedMm(Picture()->GetWidth()), 86, PrintedMm(1) / 2);
}

// Open keeps the picture when the dialog is cancelled or the file cannot
// be read; a picture that loads becomes the unscaled source and is fitted.
TEST_F(LayoutFiles, OpenReplacesThePictureOnlyWhenItLoads) {
  DrawSquare();
  program.dialogs.Answer(IDNO);
  AnswerFile("");
  Layout("打开");
  EXPECT_EQ(Pixel(10, 20), clBlack);

  const std::string broken = program.Data("broken.jpg");
  WriteText(broken, "no picture");
  program.dialogs.Answer(IDNO);
  AnswerFile(broken);
  Layout("打开");
  EXPECT_EQ(Messages().back().rfind("无法装入图像文件\n" + broken + "：", 0), 0u) << Messages().back();
  EXPECT_EQ(Pixel(10, 20), clBlack);

  const std::string halves = WriteHalves("halves.bmp", 400, 300);
  program.dialogs.Answer(IDNO);
  AnswerFile(halves);
  Click(f->BChangeBG);
  EXPECT_EQ(f->ImageTemp->GetPicture()->GetWidth(), 400);
  EXPECT_EQ(f->BGFileName, halves);
  EXPECT_EQ(f->GetCaption(), "CardwrightV3.8----halves.bmp");
  EXPECT_EQ(Picture()->GetWidth(), f->Drawor->GetWidth());
  EXPECT_FALSE(f->LayoutDrawnOn());
}

// 打开 and 换标志图 offer PNG pictures among all pictures and as a type of
// their own, and read them: the layout picture and the logo take the
// picture's pixels, and a damaged PNG is refused as any unreadable picture
// is, changing nothing. A template naming the PNG logo opens with it.
TEST_F(LayoutFiles, PngPicturesAreOfferedAndRead) {
  const std::string png = program.Data("pal4.png"), bad = program.Data("cut.png");
  std::filesystem::copy_file(cwtest::DataPath("pictures/png-pal4-97x61.png"), png);
  std::filesystem::copy_file(cwtest::DataPath("pictures/png-bad-truncated.png"), bad);
  const QImage expected(QString::fromStdString(png));
  ASSERT_EQ(expected.width(), 97);
  std::vector<std::string> filters;
  auto choose = [&](const std::string& path) {
    program.dialogs.AnswerDialog([&filters, path](TCommonDialog* dialog) {
      auto* open = static_cast<TOpenDialog*>(dialog);
      filters.push_back(open->Filter);
      open->FileName = path;
      return true;
    });
  };
  auto samePixels = [&](TPicture* picture) {
    TBitmap shown;
    PictureToBitmap(picture, &shown);
    ASSERT_EQ(shown.GetWidth(), 97);
    ASSERT_EQ(shown.GetHeight(), 61);
    for (QPoint at : {QPoint(3, 3), QPoint(48, 30), QPoint(90, 55)})
      EXPECT_EQ(shown.Image().pixel(at) & 0xFFFFFF, expected.pixel(at) & 0xFFFFFF) << at.x() << "," << at.y();
  };

  choose(png);
  Layout("打开");
  samePixels(f->ImageTemp->GetPicture());
  EXPECT_EQ(f->BGFileName, png);
  choose(png);
  Click(f->BChangeAB);
  samePixels(f->SignPic->GetPicture());
  EXPECT_EQ(f->LogoPath, png);

  program.dialogs.Records.clear();
  choose(bad);
  Layout("打开");
  choose(bad);
  Click(f->BChangeAB);
  ASSERT_EQ(Messages().size(), 2u);
  for (const std::string& text : Messages()) EXPECT_EQ(text.rfind("无法装入图像文件\n" + bad + "：", 0), 0u) << text;
  samePixels(f->ImageTemp->GetPicture());
  samePixels(f->SignPic->GetPicture());
  EXPECT_EQ(f->BGFileName, png);
  EXPECT_EQ(f->LogoPath, png);

  ASSERT_EQ(filters.size(), 4u);
  for (const std::string& filter : filters) {
    const std::vector<TFileFilter> entries = ParseFileFilter(filter);
    ASSERT_FALSE(entries.empty());
    EXPECT_NE(std::find(entries[0].Patterns.begin(), entries[0].Patterns.end(), "*.png"), entries[0].Patterns.end());
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const TFileFilter& e) {
      return e.Patterns == std::vector<std::string>{"*.png"};
    }));
  }

  // The logo named by a template comes back from the PNG file.
  const std::string card = program.Data("png-logo.pmt");
  SaveCardTemplate(card, f->GatherTemplate());
  f->SignPic->GetPicture()->Assign(nullptr);
  program.dialogs.Answer(IDNO);  // 要保存修改结果吗？ not now
  program.dialogs.AnswerDialog([card](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->FileName = card;
    return true;
  });
  f->OpenNoDialog = false;  // the start-up open it arms is not run here
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(program.dialogs.Pending(), 0u);
  EXPECT_EQ(f->LogoPath, png);
  samePixels(f->SignPic->GetPicture());
}

// Saving: types other than bitmaps and JPEG are refused with the wrong-type
// box and nothing is written; a saved bitmap is the unscaled source with
// the drawing carried over; Save under the untitled name asks for a name.
TEST_F(LayoutFiles, SaveWritesTheUnscaledSourceByType) {
  const std::string halves = WriteHalves("halves.bmp", 400, 300), before = f->TemplateBGPath;
  AnswerFile(halves);
  Layout("打开");
  // A black square on the shown copy, on the red half.
  Click(f->RectangleButton);
  AnswerColour(clBlack);
  Click(f->BrushColor);
  const int w = f->Drawor->GetWidth(), h = f->Drawor->GetHeight();
  Drag({{w / 8, h / 3}, {w / 4, h / 2}});
  ASSERT_TRUE(f->LayoutDrawnOn());

  for (const char* name : {"x.ico", "x.wmf", "x.emf", "x.gif"}) {
    SCOPED_TRACE(name);
    program.dialogs.Records.clear();
    AnswerFile(program.Data(name));
    Layout("另存为");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"无法保存该文件", "保存底图出错！"}));
    EXPECT_EQ(Captions().at(0), "错误的文件类型");
    EXPECT_FALSE(FileExists(program.Data(name)));
    // The template goes on naming the picture it has.
    EXPECT_EQ(f->TemplateBGPath, before);
    EXPECT_EQ(f->BGFileName, halves);
  }

  const std::string out = program.Data("out.bmp");
  AnswerFile(out);
  Layout("另存为");
  TBitmap saved;
  saved.LoadFromFile(out);
  ASSERT_EQ(saved.GetWidth(), 400);
  ASSERT_EQ(saved.GetHeight(), 300);
  TCanvas* s = saved.GetCanvas();
  EXPECT_EQ(s->GetPixel(70, 125), clBlack);  // the square, at the source's scale
  EXPECT_EQ(s->GetPixel(10, 10), clRed);
  EXPECT_EQ(s->GetPixel(390, 290), clBlue);
  EXPECT_EQ(f->TemplateBGPath, out);
  EXPECT_FALSE(f->LayoutDrawnOn());

  // Under its own name Save writes at once; the untitled name asks.
  program.dialogs.Records.clear();
  Layout("保存");
  EXPECT_TRUE(program.dialogs.Records.empty());
  f->BGFileName = "Mode\\Untitle.JPG";
  AnswerFile("");
  Layout("保存");
  ASSERT_EQ(program.dialogs.Records.size(), 1u);
  EXPECT_EQ(program.dialogs.Records[0].Dialog, f->SaveDialog1);
}

// Saving the template saves a drawn-on layout picture first, under its
// own name and without a question; an unchanged picture is not rewritten.
TEST_F(LayoutFiles, SavingTheTemplateSavesADrawnOnPictureFirst) {
  const std::string halves = WriteHalves("halves.bmp", 400, 300), out = program.Data("out.bmp");
  AnswerFile(halves);
  Layout("打开");
  AnswerFile(out);
  Layout("另存为");
  ASSERT_EQ(f->TemplateBGPath, out);
  Click(f->RectangleButton);
  AnswerColour(clBlack);
  Click(f->BrushColor);
  const int w = f->Drawor->GetWidth(), h = f->Drawor->GetHeight();
  Drag({{w * 5 / 8, h / 3}, {w * 3 / 4, h / 2}});  // on the blue half
  ASSERT_TRUE(f->LayoutDrawnOn());

  f->TemplatePath = program.Data("mine.pmt");
  f->NSave->SetEnabled(true);
  program.dialogs.Records.clear();
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(program.dialogs.Records.empty());
  EXPECT_TRUE(FileExists(f->TemplatePath));
  TBitmap saved;
  saved.LoadFromFile(out);
  EXPECT_EQ(saved.GetCanvas()->GetPixel(275, 125), clBlack);
  EXPECT_EQ(saved.GetCanvas()->GetPixel(390, 290), clBlue);
  EXPECT_FALSE(f->LayoutDrawnOn());

  const auto stamp = std::filesystem::last_write_time(out) - std::chrono::hours(1);
  std::filesystem::last_write_time(out, stamp);
  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(std::filesystem::last_write_time(out), stamp);
}

// The picture prints at its size on the screen, whatever the printer's
// resolution: one picture of its own pixels that the printer scales, with
// no page image at the printer's resolution made for it.
TEST_F(LayoutFiles, PrintsAtTheScreenSize) {
  TCanvas* c = Picture()->GetCanvas();
  c->Brush->Color = clBlack;
  c->FillRect(Rect(0, 0, 96, 48));
  TInkTarget::ResetAreasMade();
  Layout("打印");
  EXPECT_EQ(TInkTarget::AreasMade(), 0);
  const auto images = pdftest::ListImages(program.Home().File("print.pdf"));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Width, Picture()->GetWidth());
  EXPECT_EQ(images[0].Height, Picture()->GetHeight());
  auto pages = pdftest::RenderPdf(program.Home().File("print.pdf"), 100);
  ASSERT_EQ(pages.size(), 1u);
  const QRect dark = pdftest::FirstDarkRect(pages[0]);
  const double dpi = ScreenPixelsPerInch();
  EXPECT_NEAR(pdftest::PixelsToMm(dark.width(), 100), 96 / dpi * 25.4, 0.6);
  EXPECT_NEAR(pdftest::PixelsToMm(dark.height(), 100), 48 / dpi * 25.4, 0.6);
}

// Copy and Cut wait for a range; Cut leaves the clipboard holding the
// range's old pixels and paints the range white; Paste lands at the
// range's top-left, before any range at the corner; Clear whitens all.
TEST_F(LayoutFiles, ClipboardOverTheRange) {
  Clipboard()->SetAsText("kept");
  Layout("复制");
  Layout("剪切");
  EXPECT_EQ(Clipboard()->GetAsText(), "kept");
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));

  TCanvas* c = Picture()->GetCanvas();
  c->Brush->Color = clRed;
  c->FillRect(Rect(50, 50, 60, 60));
  Click(f->PicRangButton);
  Drag({{45, 45}, {65, 65}});
  Layout("剪切");
  EXPECT_FALSE(f->RangeShown);
  EXPECT_EQ(CountNonWhite(Rect(0, 0, 200, 200)), 0);
  TBitmap held;
  held.Assign(Clipboard());
  ASSERT_EQ(held.GetWidth(), 20);
  EXPECT_EQ(held.GetCanvas()->GetPixel(10, 10), clRed);
  EXPECT_EQ(held.GetCanvas()->GetPixel(0, 0), clWhite);

  Layout("粘贴");
  EXPECT_EQ(Pixel(50, 50), clRed);
  EXPECT_EQ(Pixel(45, 45), clWhite);
  Layout("清空");
  EXPECT_EQ(CountNonWhite(Rect(0, 0, 200, 200)), 0);

  // Range copied, then pasted elsewhere by a new range.
  c->Brush->Color = clRed;
  c->FillRect(Rect(50, 50, 60, 60));
  Drag({{50, 50}, {60, 60}});
  Layout("复制");
  Drag({{100, 20}, {100, 20}});
  Layout("粘贴");
  EXPECT_EQ(Pixel(105, 25), clRed);
  EXPECT_EQ(Pixel(50, 50), clRed);
}

// Before any range Paste puts the clipboard's picture at the corner.
TEST_F(LayoutFiles, PasteBeforeAnyRangeGoesToTheCorner) {
  TBitmap green;
  green.SetSize(8, 8);
  green.GetCanvas()->Brush->Color = clLime;
  green.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  Clipboard()->Assign(&green);
  Layout("粘贴");
  EXPECT_EQ(Pixel(0, 0), clLime);
  EXPECT_EQ(Pixel(7, 7), clLime);
  EXPECT_EQ(Pixel(8, 8), clWhite);
}

// The text tool: a click opens the box there in the pen colour on the
// fill colour, the next click draws the typed text into the picture as
// text (no box background, no halo) where the box's position, read as
// picture coordinates, puts it.
TEST_F(LayoutFiles, TextToolDrawsTheTypedText) {
  AnswerColour(clRed);
  Click(f->PenColor);
  AnswerColour(clYellow);
  Click(f->BrushColor);
  Click(f->TextButton);
  EXPECT_TRUE(f->ToolBar2->GetVisible() && f->FontBox->GetEnabled() && f->TBEdit->GetVisible());
  // With the text tool the width box sets the text's size.
  WidgetClick(f->PenWidth, {5, 5});
  QTest::keyClick(f->PenWidth->Widget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(f->PenWidth->Widget(), "18");
  ClickAt(40, 30);
  ASSERT_TRUE(f->Edit->GetVisible());
  EXPECT_EQ((TPoint{f->Edit->GetLeft(), f->Edit->GetTop()}), (TPoint{40, 30}));
  EXPECT_TRUE(f->Edit->Focused());
  QTest::keyClicks(f->Edit->Widget(), "HI");
  EXPECT_EQ(f->Edit->GetColor(), clYellow);
  EXPECT_EQ(f->Edit->GetFont()->Color, clRed);
  EXPECT_EQ(f->Edit->GetFont()->GetSize(), 18);
  EXPECT_EQ(CountNonWhite(Rect(0, 0, 300, 200)), 0);

  ClickAt(250, 150);
  EXPECT_FALSE(f->Edit->GetVisible());
  EXPECT_EQ(f->Edit->GetText(), "");
  EXPECT_TRUE(f->TextPending);
  const TRect box = Rect(39, 30, 39 + f->Edit->GetWidth(), 30 + f->Edit->GetHeight());
  int red = 0, partial = 0, outside = 0, yellow = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const TColor p = Pixel(x, y);
      if (p == clWhite) continue;
      yellow += p == clYellow;
      outside += !(x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom);
      red += p == clRed;
      // Smoothed edges: red over white, with no blue in between.
      partial += p != clRed && GetRValue(p) == 255 && GetGValue(p) == GetBValue(p);
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(partial, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(yellow, 0);

  // Another tool hides the text tool bar.
  Click(f->LineButton);
  EXPECT_FALSE(f->ToolBar2->GetVisible() || f->FontBox->GetEnabled() || f->TBEdit->GetVisible());
}

// The text tool bar's style toggles stay down while on and style the box's
// selection; its alignments set the line's.
TEST_F(LayoutFiles, TextToolBarStylesTheSelection) {
  Click(f->TextButton);
  ClickAt(40, 30);
  QTest::keyClicks(f->Edit->Widget(), "AB");
  f->Edit->SelectAll();
  Click(f->SBBold);
  Click(f->SBUnderline);
  EXPECT_TRUE(f->SBBold->GetDown() && f->SBUnderline->GetDown() && !f->SBItalic->GetDown());
  EXPECT_EQ(f->Edit->FormatAt(1).Style, TFontStyles(fsBold | fsUnderline));
  Click(f->SBBold);
  EXPECT_FALSE(f->SBBold->GetDown());
  EXPECT_EQ(f->Edit->FormatAt(0).Style, TFontStyles(fsUnderline));
  Click(f->SBAlignR);
  EXPECT_EQ(f->Edit->AlignmentOfLine(0), taRightJustify);
  AnswerColour(clGreen);
  Click(f->SBTColor);
  EXPECT_EQ(f->Edit->FormatAt(0).Color, clGreen);
}

// The logo command loads a picture into the logo item and its print copy;
// a file that cannot be read is reported and changes nothing.
TEST_F(LayoutFiles, LogoPictureChanges) {
  const std::string before = f->LogoPath;
  const std::string broken = program.Data("broken.bmp");
  WriteText(broken, "BM no picture");
  AnswerFile(broken);
  Click(f->BChangeAB);
  EXPECT_EQ(Messages().back().rfind("无法装入图像文件\n" + broken + "：", 0), 0u) << Messages().back();
  EXPECT_EQ(f->LogoPath, before);

  AnswerFile(WriteHalves("logo.bmp", 30, 20));
  Choose("设置(&O)", "更换标志图(&ABG)");
  EXPECT_EQ(f->LogoPath, program.Data("logo.bmp"));
  EXPECT_EQ(f->SignPic->GetPicture()->GetWidth(), 30);
  EXPECT_EQ(f->SignPic->GetWidth(), 30);
  EXPECT_EQ(f->SignPic->GetHeight(), 20);
  EXPECT_EQ(LogoPrintBitmap->GetWidth(), 30);
}

}  // namespace

namespace {

// A press on the text box's edge handle sizes the box from that edge as
// the pointer moves (the moves and the release come while the window
// manager's size loop runs); a press inside it edits text and sizes nothing.
TEST_F(LayoutFiles, TextBoxSizesFromItsEdgeHandles) {
  Click(f->TextButton);
  ClickAt(40, 30);
  ASSERT_TRUE(f->Edit->GetVisible());
  QWidget* w = f->Edit->Widget();
  struct Case {
    TPoint at, by;
    TRect want;
  };
  const TRect home = f->Edit->GetBoundsRect();
  const int W = home.Width(), H = home.Height();
  const Case cases[] = {
      {{3, H / 2}, {-10, 0}, Rect(home.Left - 10, home.Top, home.Right, home.Bottom)},       // left edge
      {{W - 3, H - 3}, {12, 8}, Rect(home.Left, home.Top, home.Right + 12, home.Bottom + 8)},  // bottom-right
      {{W / 2, H / 2}, {12, 8}, home},                                                       // inside: text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    f->Edit->SetBoundsRect(home);
    const QPoint start = w->mapToGlobal(QPoint(c.at.x, c.at.y)), end = start + QPoint(c.by.x, c.by.y);
    QTimer::singleShot(0, w, [w, start, end] {
      QTest::mouseMove(w, w->mapFromGlobal((start + end) / 2));
      QTest::mouseMove(w, w->mapFromGlobal(end));
      QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(end));
    });
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(c.at.x, c.at.y));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(f->Edit->GetBoundsRect(), c.want);
    EXPECT_EQ(Screen->GetCursor(), crDefault);
  }
}

}  // namespace

namespace {

// The layout, logo and seal pictures are written as bitmaps, JPEG or PNG
// pictures by their names' extensions (in any letter case); the other
// types are refused with the wrong-type box and nothing is written.
TEST_F(LayoutFiles, PicturesAreSavedByTheirExtension) {
  TBitmap logo;
  logo.SetSize(30, 20);
  logo.GetCanvas()->Brush->Color = clRed;
  logo.GetCanvas()->FillRect(Rect(0, 0, 30, 20));
  f->SignPic->GetPicture()->Assign(&logo);
  f->ImageZhang->GetPicture()->Assign(&logo);
  using Save = bool (TMainForm::*)(const std::string&);
  struct Case {
    Save save;
    const char* name;
    bool written;
    int width;
  } cases[] = {
      {&TMainForm::SaveLogoPicture, "logo.BMP", true, 30},  {&TMainForm::SaveLogoPicture, "logo.jpeg", true, 30},
      {&TMainForm::SaveLogoPicture, "logo.ico", false, 0},  {&TMainForm::SaveSealPicture, "seal.jpg", true, 30},
      {&TMainForm::SaveSealPicture, "seal.emf", false, 0},  {&TMainForm::SaveLayoutPicture, "base.JPG", true, f->Drawor->GetWidth()},
      {&TMainForm::SaveLayoutPicture, "base.wmf", false, 0}, {&TMainForm::SaveLayoutPicture, "base.png", true, f->Drawor->GetWidth()},
      {&TMainForm::SaveSealPicture, "seal.PNG", true, 30},   {&TMainForm::SaveLogoPicture, "logo.tif", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.dialogs.Records.clear();
    const std::string path = program.Data(c.name);
    EXPECT_EQ((f->*c.save)(path), c.written);
    EXPECT_EQ(FileExists(path), c.written);
    EXPECT_EQ(Captions(), c.written ? std::vector<std::string>{} : std::vector<std::string>{"错误的文件类型"});
    if (!c.written) continue;
    TPicture read;
    ASSERT_NO_THROW(LoadDesignPicture(&read, path));
    EXPECT_EQ(read.GetWidth(), c.width);
  }
}

}  // namespace

namespace {

// The text box's pop-up menu and the text tool bar's clipboard buttons
// edit the box's text.
TEST_F(LayoutFiles, TextBoxPopUpAndClipboardButtons) {
  Click(f->TextButton);
  ClickAt(40, 30);
  QTest::keyClicks(f->Edit->Widget(), "AB");
  WindowClick(f->Edit, {5, 5}, Qt::RightButton);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QAction* selectAll = nullptr;
  for (QAction* action : menu->actions())
    if (action->text().toStdString() == "全选") selectAll = action;
  ASSERT_NE(selectAll, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(selectAll).center());
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(f->Edit->GetSelLength(), 2);
  Click(f->TBCut);
  EXPECT_EQ(f->Edit->GetText(), "");
  EXPECT_EQ(Clipboard()->GetAsText(), "AB");
  Click(f->TBPaste);
  Click(f->TBPaste);
  EXPECT_EQ(f->Edit->GetText(), "ABAB");
}

}  // namespace
