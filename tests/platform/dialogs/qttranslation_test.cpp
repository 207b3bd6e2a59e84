// Qt's stock dialogs in the program's language, as the running program
// shows them through the dialog service, and Escape answering them as
// their cancel button.
#include "platform/dialogs/qttranslation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/dialogs/commdlg.h"
#include "support/testenv.h"

namespace {

// The translation for one test; Qt's English comes back after it.
class QtInChinese : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UseQtTranslation()); }
  void TearDown() override { DropQtTranslation(); }
};

TEST_F(QtInChinese, TheFileDialogSpeaksChineseAndEscapeCancelsIt) {
  cwtest::TempDir dir;
  TSaveDialog dialog(nullptr);
  dialog.InitialDir = dir.path().string();
  dialog.FileName = "名单.pdf";
  dialog.Filter = "PDF 文件 (*.pdf)|*.pdf";
  QString lookIn, cancel, accept;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!qt) return;
    shown = true;
    if (auto* label = qt->findChild<QLabel*>("lookInLabel")) lookIn = label->text();
    if (auto* box = qt->findChild<QDialogButtonBox*>()) {
      if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) cancel = b->text();
      for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) accept = b->text();
    }
    QTest::keyClick(qt, Qt::Key_Escape);
  });
  EXPECT_FALSE(dialog.Execute());
  ASSERT_TRUE(shown);
  EXPECT_EQ(lookIn.toStdString(), "查找范围：");
  EXPECT_EQ(cancel.toStdString(), "取消");
  EXPECT_EQ(accept.toStdString(), "保存(&S)");
}

TEST_F(QtInChinese, StandardButtonsAndTheDefaultLocaleFollow) {
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text().toStdString(), "确定");
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), "取消");
  EXPECT_EQ(QLocale().name().toStdString(), "zh_CN");
  // A language with no translation installed changes nothing.
  EXPECT_FALSE(UseQtTranslation("yo_NG"));
  EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text().toStdString(), "取消");
  DropQtTranslation();
  EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text().toStdString(), "Cancel");
}

}  // namespace
