// A card text's colour set through the font command's dialog, worked with
// the mouse and keyboard: the dialog opens on the text's font, the colour
// and underline chosen there are the text's, printed and kept in the
// template.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

#include "designer/cardprogram.h"
#include "designer/cardtemplate.h"
#include "platform/dialogs/commdlg.h"
#include "platform/report/pdftest_support.h"
#include "platform/controls/qt_input.h"
#include "records/dbpicsu.h"
#include "support/control_input.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

// Runs `user` on the modal Qt dialog titled `title` once it shows.
void WhenDialogShows(const QString& title, std::function<void(QDialog*)> user) {
  auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!shown || shown->windowTitle() != title) {
    QTimer::singleShot(10, [title, user] { WhenDialogShows(title, user); });
    return;
  }
  user(shown);
}

bool Green(const QImage& image, int x, int y) {
  const QColor c = image.pixelColor(x, y);
  return c.green() > 90 && c.red() < 70 && c.blue() < 70;
}

TEST(TextColour, TheFontDialogSetsAColourThatPrintsAndIsSaved) {
  CardProgram program;
  TMainForm* f = program.MakeMainForm();
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  f->OnShow = nullptr;
  f->OnActivate = nullptr;
  f->Show();
  // The start opens the stock template without a dialog.
  ASSERT_TRUE(f->OpenNoDialog);
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
  cwtest::Settle();
  // The stock card shows the holder's name in its first field text.
  TControl* name = f->DBTexts[0];
  ASSERT_TRUE(name->GetVisible());
  const std::string face = f->QRDBTexts[0]->GetFont()->Name;
  const int size = f->QRDBTexts[0]->GetFont()->GetSize();
  f->Shape1->Hide();
  f->SelectedItem = -1;
  WidgetClick(f->Panel2, {name->GetLeft() + 6, name->GetTop() + name->GetHeight() / 2});
  ASSERT_EQ(f->SelectedItem, 0);
  ASSERT_FALSE(f->SelectedIsTitle);

  bool shown = false;
  program.dialogs.AnswerDialog([&](TCommonDialog* d) {
    QTimer::singleShot(0, [&] {
      WhenDialogShows("字体", [&](QDialog* dialog) {
        shown = true;
        // It opens on the text's own face and size, not on a default.
        auto* chooser = dialog->findChild<QFontDialog*>("font");
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->currentFont().family().toStdString(), MapFontFace(face));
        EXPECT_EQ(chooser->currentFont().pointSize(), size);
        auto* colour = dialog->findChild<QComboBox*>("color");
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->currentText(), "黑色");
        // Two steps down the colour box: 绿色.
        colour->setFocus();
        QTest::keyClick(colour, Qt::Key_Down);
        QTest::keyClick(colour, Qt::Key_Down);
        EXPECT_EQ(colour->currentText(), "绿色");
        for (QCheckBox* box : chooser->findChildren<QCheckBox*>())
          if (box->text().contains("Underline")) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
      });
    });
    return d->RunPlatformDialog();
  });
  WindowClick(f->BFont, {f->BFont->GetWidth() / 2, f->BFont->GetHeight() / 2});
  cwtest::Settle();
  ASSERT_TRUE(shown);
  for (TControl* text : {static_cast<TControl*>(f->QRDBTexts[0]), name}) {
    EXPECT_EQ(text->GetFont()->Color, clGreen);
    EXPECT_EQ(text->GetFont()->Style, TFontStyles(fsUnderline));
    // The face keeps its system name while its stand-in was kept.
    EXPECT_EQ(text->GetFont()->Name, face);
    EXPECT_EQ(text->GetFont()->GetSize(), size);
  }

  // Printed in green where the name stands on the first card.
  program.dialogs.AnswerInput("1");
  program.dialogs.AnswerInput("1");
  f->NPrint->Click();
  const std::vector<QImage> pages = pdftest::RenderPdf(program.Home().File("print.pdf"), 100);
  ASSERT_EQ(pages.size(), 1u);
  const QRect green = pdftest::FirstRectWhere(pages[0], Green);
  ASSERT_FALSE(green.isNull());
  const TQRPage& page = f->QuickRep1->Page;
  const double pxToMm = 25.4 / 96;
  EXPECT_NEAR(pdftest::PixelsToMm(green.left(), 100), page.LeftMargin + f->QRDBTexts[0]->GetLeft() * pxToMm, 2);
  EXPECT_NEAR(pdftest::PixelsToMm(green.top(), 100), page.TopMargin + f->QRDBTexts[0]->GetTop() * pxToMm, 2);

  // Kept in the template as the file is read back.
  const std::string saved = program.Home().File("green.pmt");
  program.dialogs.AnswerDialog([saved](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->FileName = saved;
    return true;
  });
  f->NSaveAs->Click();
  const CardTemplate design = LoadCardTemplate(saved);
  EXPECT_EQ(design.dataTexts[0].font.color, int(clGreen));
  EXPECT_EQ(design.dataTexts[0].font.style, unsigned(tfsUnderline));
  EXPECT_EQ(design.dataTexts[0].font.name, face);
}

}  // namespace
