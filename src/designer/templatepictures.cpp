#include "designer/templatepictures.h"

#include <algorithm>
#include <exception>

#include "designer/designpicture.h"
#include "designer/templatepaths.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"

namespace {

// Returns early with found and picture empty when no name is given or no file is found. Only a
// decode exception fills fault, and an exception with an empty message gets a fixed text so the
// notice still gives a reason.
TemplatePicture ReadPicture(const std::string& named, const std::string& templatePath, const std::string& dataDir,
                            TSize fit = {}) {
  TemplatePicture read;
  read.named = named;
  if (named.empty()) return read;
  read.found = FindTemplateFile(named, templatePath, dataDir);
  if (read.found.empty()) return read;
  auto bitmap = std::make_shared<TBitmap>();
  try {
    ReadPictureFile(bitmap.get(), read.found, fit);
    // The bitmap is handed out only after ReadPictureFile returns, so a failed decode leaves
    // picture null.
    read.picture = bitmap;
  } catch (const std::exception& failure) {
    read.fault = failure.what();
    if (read.fault.empty()) read.fault = "无法解码";
  }
  return read;
}

}  // namespace

TemplatePictures ReadTemplatePictures(const CardTemplate& design, const std::string& templatePath,
                                      const std::string& dataDir) {
  // The layout picture is shown and printed at the card's size: a larger
  // one is scaled down once as it is read.
  const TSize card{std::max(design.pageData[0], 1), std::max(design.pageData[1], 1)};
  // The fourth member, standIn, starts null and is filled only when the layout picture gave no
  // pixels.
  TemplatePictures read{ReadPicture(design.sealPath, templatePath, dataDir),
                        ReadPicture(design.logoPath, templatePath, dataDir),
                        ReadPicture(design.layoutPath, templatePath, dataDir, card), nullptr};
  if (read.layout.picture) return read;
  // The stock picture goes through the same search and the same fit as the layout picture.
  read.standIn = ReadPicture(dataDir + "Mode/Untitle.JPG", templatePath, dataDir, card).picture;
  if (!read.standIn) {
    read.standIn = std::make_shared<TBitmap>();
    read.standIn->SetPixelFormat(pf24bit);
    // The same clamp as the card size: pageData {0, 200} gives a 1 by 200 white picture.
    read.standIn->SetSize(std::max(design.pageData[0], 1), std::max(design.pageData[1], 1));
    read.standIn->GetCanvas()->Brush->Color = clWhite;
    read.standIn->GetCanvas()->FillRect(Rect(0, 0, read.standIn->GetWidth(), read.standIn->GetHeight()));
  }
  return read;
}

std::string PictureNotShownText(const TemplatePicture& picture, const char* missing, const char* what,
                                const char* shownInstead) {
  if (picture.named.empty() || picture.picture) return std::string();
  const std::string kept =
      std::string("\n模板仍然使用这个文件，保存时不会改写它；现在卡片上的") + what + shownInstead + "。";
  // A missing file has no path, so the notice shows the name the template gives.
  if (picture.found.empty()) return std::string(missing) + "\n" + picture.named + kept;
  return std::string("无法装入") + what + "\"" + picture.found + "\"：" + picture.fault + kept;
}
