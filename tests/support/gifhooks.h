// The GIF coder hooks installed for one test, as the card program's forms
// install them, and the previous hooks restored afterwards.
#pragma once

#include "imaging/io/giflzw.h"
#include "imaging/io/ielzwhooks.h"

namespace cwtest {

class TGifHooks {
 public:
  TGifHooks() : decompress_(DefGIF_LZWDECOMPFUNC), compress_(DefGIF_LZWCOMPFUNC) {
    DefGIF_LZWDECOMPFUNC = GIFLZWDecompress;
    DefGIF_LZWCOMPFUNC = GIFLZWCompress;
  }
  ~TGifHooks() {
    DefGIF_LZWDECOMPFUNC = decompress_;
    DefGIF_LZWCOMPFUNC = compress_;
  }
  TGifHooks(const TGifHooks&) = delete;
  TGifHooks& operator=(const TGifHooks&) = delete;

 private:
  TGIFLZWDecompFunc decompress_;
  TGIFLZWCompFunc compress_;
};

}  // namespace cwtest
