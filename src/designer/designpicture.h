// Picture files of the design items (the layout picture, the logo, the
// seal and the inserted picture): one reader, by what the file's bytes
// are, for the template's open and for every command that loads a
// picture, so a file shows everywhere or is refused everywhere.
#pragma once

#include <exception>
#include <string>

#include "platform/graphics/wintypes.h"

class TBitmap;
class TPicture;

// Writes the bitmap as a PNG file; the file is replaced only when the
// whole picture was written, else it raises.
void SavePngPicture(TBitmap* bitmap, const std::string& path);

// The picture in the file, read by what its bytes are (a PNG named .bmp is
// read as a PNG, a GIF named .JPG as a GIF; metafiles by their extension),
// as a 24-bit (or 32-bit) bitmap of its own size: palette, grey and 1-bit
// pictures come as their colours. With a `fit`, a picture more than twice
// as large on both sides is scaled down once (a JPEG decoded reduced) to
// no less than the fit. A file that cannot be read raises saying why (in
// words for the user), the bitmap left as it was.
void ReadPictureFile(TBitmap* bitmap, const std::string& path, TSize fit = {});

// ReadPictureFile into a picture.
void LoadDesignPicture(TPicture* picture, const std::string& path);

// What a command that loads a picture says when the file was refused: the
// file and why.
std::string PictureRefusedText(const std::string& path, const std::exception& why);

// A bitmap copy of whatever graphic the picture holds (empty for none).
void PictureToBitmap(TPicture* picture, TBitmap* bitmap);
