/*
 * Names a table field for the user: picture fields by fixed names, other fields by the title of
 * their grid column, with field names matched ignoring case.
 */
#include "records/fieldtitles.h"

#include "platform/db/dbgrids.h"

std::string FieldTitleIn(TDBGrid* grid, const std::string& fieldName) {
  // The words of the picture import and the card's picture tools.
  const struct {
    const char* field;
    const char* name;
  } pictures[] = {{"PIC", "图片一"}, {"BACKGROUND", "图片二"}, {"BARCODE", "条码"}};
  for (const auto& picture : pictures)
    if (SameText(fieldName, picture.field)) return picture.name;
  // Without a grid, any field other than the three picture fields gets an empty name.
  if (!grid) return {};
  for (int c = 0; c < grid->Columns()->Count(); ++c) {
    TColumn* column = grid->Columns()->Items(c);
    if (SameText(column->GetFieldName(), fieldName)) return column->Title()->GetCaption();
  }
  return {};
}
