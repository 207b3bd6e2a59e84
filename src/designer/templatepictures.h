// The pictures a template names (its seal, its logo and its layout
// picture), each found and decoded before the card takes any of them, so
// an open changes the card only once everything it will show is at hand.
#pragma once

#include <memory>
#include <string>

#include "designer/cardtemplate.h"

class TBitmap;

struct TemplatePicture {
  std::string named;                 // the file the template names ("" for none)
  std::string found;                 // where it was found ("" when it is not there)
  std::shared_ptr<TBitmap> picture;  // its pixels; none when missing or unreadable
  std::string fault;                 // why a file found could not be read
};

struct TemplatePictures {
  TemplatePicture seal, logo, layout;
  // What the card shows when the layout picture is not read: the stock
  // picture, or a white one of the card's size when that too is not.
  std::shared_ptr<TBitmap> standIn;
};

// Finds (FindTemplateFile) and decodes every picture the template names.
// Nothing raises: a picture missing or unreadable is told by its fields.
TemplatePictures ReadTemplatePictures(const CardTemplate& design, const std::string& templatePath,
                                      const std::string& dataDir);

// What the user is told of a picture the card cannot show: the file, why,
// that the card goes on naming it and what it shows instead. `missing` is
// the notice for a file that is not there; "" when the picture was read
// or none is named.
std::string PictureNotShownText(const TemplatePicture& picture, const char* missing, const char* what,
                                const char* shownInstead);
