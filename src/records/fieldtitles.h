// How the card-holder windows name a table field to the user: a text
// field by the title of its column in the grid the user works in, a
// picture field by the picture's name on the card.
#pragma once

#include <string>

class TDBGrid;

// The title of `fieldName`'s column in `grid`; for a picture field its
// name ("图片一", "图片二", "条码"); "" when the grid shows no such column.
std::string FieldTitleIn(TDBGrid* grid, const std::string& fieldName);
