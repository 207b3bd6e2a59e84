// The font dialog: Qt's font chooser (face, style, size, underline and
// strike-out) with a colour box under it, the effects the system's font
// dialog offers. It starts on the font it was given: a system face name
// ("宋体") shows as its installed stand-in and comes back as given while the
// user keeps that stand-in.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFormLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/dialogs/commdlg.h"
#include "platform/controls/dialogframe.h"
#include "platform/graphics/fonts.h"

namespace {

// The colours of the colour box, in its order, with their names.
struct TNamedColor {
  TColor Color;
  const char* Name;
};
const TNamedColor kFontDialogColors[] = {
    {clBlack, "黑色"},  {clMaroon, "栗色"},  {clGreen, "绿色"},   {clOlive, "橄榄色"},
    {clNavy, "藏青色"}, {clPurple, "紫色"},  {clTeal, "蓝绿色"},  {clGray, "灰色"},
    {clSilver, "银色"}, {clRed, "红色"},     {clLime, "酸橙色"},  {clYellow, "黄色"},
    {clBlue, "蓝色"},   {clFuchsia, "紫红色"}, {clAqua, "水绿色"}, {clWhite, "白色"},
};

QIcon Swatch(TColor color) {
  QPixmap pixmap(24, 12);
  pixmap.fill(ToQColor(color));
  return QIcon(pixmap);
}

// The colour box: the sixteen colours, and the font's own colour as
// "自定义" when it is none of them.
QComboBox* ColorBox(QWidget* parent, TColor current) {
  auto* box = new QComboBox(parent);
  box->setObjectName("color");
  const QColor shown = ToQColor(current);
  int index = -1;
  for (const TNamedColor& c : kFontDialogColors) {
    if (ToQColor(c.Color) == shown) index = box->count();
    box->addItem(Swatch(c.Color), QString::fromUtf8(c.Name), int(c.Color));
  }
  if (index < 0) {
    const TColor own = RGB(uint8_t(shown.red()), uint8_t(shown.green()), uint8_t(shown.blue()));
    index = box->count();
    box->addItem(Swatch(own), "自定义", int(own));
  }
  box->setCurrentIndex(index);
  return box;
}

// The installed family a face name is shown as.
QString ShownFamily(const std::string& face) {
  const QString family = QString::fromStdString(MapFontFace(face));
  return QFontDatabase::families().contains(family) ? family : QString::fromStdString(face);
}

}  // namespace

bool TFontDialog::RunPlatformDialog() {
  QFont shown(ShownFamily(Font.Name));
  shown.setPointSize(std::max(1, Font.GetSize()));
  shown.setBold(Font.Style & fsBold);
  shown.setItalic(Font.Style & fsItalic);
  shown.setUnderline(Font.Style & fsUnderline);
  shown.setStrikeOut(Font.Style & fsStrikeOut);

  QDialog dialog;
  UseDialogTitleBar(&dialog);
  dialog.setWindowTitle(QString::fromStdString(DialogCaption()));
  auto* layout = new QVBoxLayout(&dialog);
  // Qt's chooser, held inside this dialog.
  auto* chooser = new QFontDialog(&dialog);
  chooser->setObjectName("font");
  chooser->setWindowFlags(Qt::Widget);
  chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  chooser->setCurrentFont(shown);
  // Enter or Escape in the chooser ends the whole dialog, not the chooser.
  QObject::connect(chooser, &QDialog::finished, &dialog, [&dialog](int result) {
    if (result == QDialog::Accepted)
      dialog.accept();
    else
      dialog.reject();
  });
  layout->addWidget(chooser);
  auto* row = new QFormLayout;
  QComboBox* colors = ColorBox(&dialog, Font.Color);
  row->addRow("颜色(&C):", colors);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton("确定", QDialogButtonBox::AcceptRole)->setObjectName("ok");
  buttons->addButton("取消", QDialogButtonBox::RejectRole)->setObjectName("cancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;

  const QFont chosen = chooser->currentFont();
  // A stand-in kept is the face the font came with.
  if (chosen.family() != ShownFamily(Font.Name)) Font.Name = chosen.family().toStdString();
  if (chosen.pointSize() > 0) Font.SetSize(chosen.pointSize());
  Font.Style = 0;
  if (chosen.bold()) Font.Style |= fsBold;
  if (chosen.italic()) Font.Style |= fsItalic;
  if (chosen.underline()) Font.Style |= fsUnderline;
  if (chosen.strikeOut()) Font.Style |= fsStrikeOut;
  Font.Color = TColor(colors->currentData().toInt());
  return true;
}
