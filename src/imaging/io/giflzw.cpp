// GIF LZW decoder and the two encoders (LZW with a hashed dictionary, and
// run coding with codes the decoder's table is known to hold).
#include "imaging/io/giflzw.h"

#include <array>
#include <cstring>
#include <memory>

#include "imaging/core/iestreams.h"
#include "imaging/io/iecodecutils.h"
#include "platform/runtime/classes.h"

namespace {

// GIF codes never exceed 12 bits, so kTableSize bounds both dictionaries and the decoder's string
// stack.
constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;  // 4096 codes

// Rows of a frame in the order its data holds them: natural, or the four
// interlace passes. Past the last row Row() stays at or beyond the height.
class TGifRowOrder {
 public:
  TGifRowOrder(int64_t height, bool interlaced) : height_(height), interlaced_(interlaced) {}

  int64_t Row() const { return row_; }

  // Interlaced order: pass 0 takes rows 0, 8, 16…, pass 1 takes 4, 12…, pass 2 takes 2, 6…, and
  // pass 3 takes the odd rows. A pass whose next row falls past the height moves on to the next
  // pass. After pass 3 the row stays past the height, which ends the readers. Example, height 3:
  // rows 0, 2, 1, then 3.
  void Next() {
    if (!interlaced_) {
      ++row_;
      return;
    }
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    row_ += kStep[pass_];
    while (row_ >= height_ && pass_ < 3) {
      ++pass_;
      row_ = kStart[pass_];
    }
  }

 private:
  int64_t height_;
  bool interlaced_;
  int64_t row_ = 0;
  int pass_ = 0;
};

// Walks the pixels of an index buffer in the frame's row order.
class TPixelReader {
 public:
  TPixelReader(const uint8_t* data, int32_t height, int32_t width, bool interlaced, uint8_t mask)
      : data_(data), height_(height), width_(width), rows_(height, interlaced), mask_(mask) {}

  // A zero or negative width counts as done at once, so Next never indexes an empty frame.
  bool Done() const { return width_ <= 0 || rows_.Row() >= height_; }

  uint8_t Next() {
    // The index is row-major in 64 bits. The mask keeps only the code size's low bits, so each
    // value is a valid literal.
    const uint8_t p = data_[rows_.Row() * width_ + column_] & mask_;
    if (++column_ >= width_) {
      column_ = 0;
      rows_.Next();
    }
    return p;
  }

 private:
  const uint8_t* data_;
  int64_t height_;
  int64_t width_;
  TGifRowOrder rows_;
  int64_t column_ = 0;
  uint8_t mask_;
};

// Data sub-blocks of at most `blockSize` bytes, then (at Finish) what is
// left and the terminator.
class TSubBlockWriter {
 public:
  TSubBlockWriter(TStream* stream, int blockSize) : stream_(stream), blockSize_(blockSize) {}

  void Put(uint8_t b) {
    // block_[0] is kept for the length byte, so data starts at index 1. A block goes out as soon
    // as it holds blockSize_ bytes, so blockSize_ must be at most 255.
    block_[1 + length_++] = b;
    if (length_ == blockSize_) Flush();
  }

  void Flush() {
    // An empty block is never written, because a zero length byte would read as the terminator.
    if (length_ == 0) return;
    block_[0] = static_cast<uint8_t>(length_);
    stream_->WriteBuffer(block_.data(), length_ + 1);
    length_ = 0;
  }

  void Finish() {
    Flush();
    const uint8_t terminator = 0;
    stream_->WriteBuffer(&terminator, 1);
  }

 private:
  TStream* stream_;
  int blockSize_;
  int length_ = 0;
  std::array<uint8_t, 256> block_{};
};

// Codes packed least significant bit first.
class TCodePacker {
 public:
  explicit TCodePacker(TSubBlockWriter& out) : out_(out) {}

  void Put(int code, int width) {
    // Each code is placed above the bits still pending, and whole bytes leave from the bottom. At
    // most 7 bits stay pending, so a 12-bit code needs at most 19 bits. Example: 3 pending bits
    // plus a 9-bit code make 12 bits; one byte goes out and 4 bits stay.
    accumulator_ |= static_cast<uint32_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      out_.Put(static_cast<uint8_t>(accumulator_));
      accumulator_ >>= 8;
      bits_ -= 8;
    }
  }

  // A partial last byte goes out too.
  void Flush() {
    if (bits_ > 0) out_.Put(static_cast<uint8_t>(accumulator_));
    accumulator_ = 0;
    bits_ = 0;
  }

 private:
  TSubBlockWriter& out_;
  uint32_t accumulator_ = 0;
  int bits_ = 0;
};

// Decoding ------------------------------------------------------------------------

// Appends every data sub-block up to a 0 length or the end of the stream.
void ReadSubBlocks(TStream* stream, TIEByteArray& data) {
  for (;;) {
    uint8_t length = 0;
    if (!IEReadExact(stream, &length, 1) || length == 0) return;
    // A sub-block cut short by the end of the stream also ends the read.
    if (data.AppendFromStream(stream, length) < length) return;
  }
}

// Decodes a whole code stream held in memory into the index buffer. Codes below clear_ are
// literals, clear_ resets the dictionary and end_ stops decoding. Each code after the first since
// a clear adds an entry: the previous string plus the first byte of the current one.
class TLzwDecoder {
 public:
  TLzwDecoder(int codeSize, const TIEByteArray& data, int32_t height, int32_t width,
              bool interlaced, uint8_t* buffer)
      : codeSize_(codeSize), clear_(1 << codeSize), end_(clear_ + 1), data_(data.Data),
        totalBits_(data.Size * 8), height_(height), width_(width), rows_(height, interlaced),
        buffer_(buffer) {}

  // False on bad data.
  bool Run() {
    Reset();
    int c = 0;
    // A stream too short for even one code counts as success, with nothing written.
    if (!ReadCode(c)) return true;
    for (;;) {
      // A full table takes nothing but a clear (or the end).
      if (full_ && c != clear_ && c != end_) return false;
      if (c == end_) return true;
      if (c == clear_) {
        Reset();
        do {
          // Runs of clear codes are skipped; running out of data after a clear still counts as
          // success.
          if (!ReadCode(c)) return true;
        } while (c == clear_);
        // An end code here is good only when nothing but the padding of
        // the last byte follows.
        if (c == end_) return totalBits_ - bitPos_ < 8;
        // Right after a clear the table holds only literals, so any larger code is taken as index
        // 0.
        if (c >= nextFree_) c = 0;
        Put(static_cast<uint8_t>(c));
        // No entry is added for the first code after a clear, because there is no previous string
        // yet.
        previous_ = c;
      } else if (c < nextFree_) {
        const uint8_t first = OutputString(c);
        if (previous_ >= 0) AddEntry(previous_, first);
        previous_ = c;
      } else if (c == nextFree_ && previous_ >= 0) {
        // The code about to be defined: its string is the previous string plus that string's own
        // first byte, so the entry is added before output. Example: previous "ab" gives "aba".
        AddEntry(previous_, FirstByte(previous_));
        OutputString(c);
        previous_ = c;
      } else {
        // A code above nextFree_, or nextFree_ with no previous code, cannot be decoded.
        return false;
      }
      if (!ReadCode(c)) return true;
    }
  }

 private:
  void Reset() {
    // limit_ is the entry count at which the next, wider code width starts.
    width_bits_ = codeSize_ + 1;
    nextFree_ = clear_ + 2;
    limit_ = 1 << width_bits_;
    full_ = false;
    previous_ = -1;
  }

  // A code that does not lie whole inside the data is never read, so trailing padding bits never
  // become a code.
  bool Exhausted() const { return bitPos_ + width_bits_ > totalBits_; }

  bool ReadCode(int& code) {
    if (Exhausted()) return false;
    const int64_t at = bitPos_ >> 3;
    const int64_t bytes = totalBits_ >> 3;
    // Up to three bytes are gathered from the code's first byte, fewer at the end of the data. The
    // bits already used are shifted out and width_bits_ bits are masked; 7 plus 12 bits fit in
    // three bytes. Example: bitPos_ 10 and width 9 read bytes 1 and 2, shifted right by 2.
    uint32_t v = data_[at];
    if (at + 1 < bytes) v |= static_cast<uint32_t>(data_[at + 1]) << 8;
    if (at + 2 < bytes) v |= static_cast<uint32_t>(data_[at + 2]) << 16;
    code = static_cast<int>((v >> (bitPos_ & 7)) & ((1u << width_bits_) - 1));
    bitPos_ += width_bits_;
    return true;
  }

  void AddEntry(int prefix, uint8_t suffix) {
    if (full_) return;
    prefix_[nextFree_] = static_cast<uint16_t>(prefix);
    suffix_[nextFree_] = suffix;
    // When nextFree_ reaches limit_ the width grows by one bit; at 12 bits the table is marked
    // full instead, and later entries are dropped. Example: code size 2 starts at 3 bits with
    // nextFree_ 6; entries 6 and 7 bring it to 8, and the width becomes 4.
    if (++nextFree_ < limit_) return;
    if (width_bits_ < kMaxBits) {
      ++width_bits_;
      limit_ <<= 1;
    } else {
      full_ = true;
    }
  }

  uint8_t FirstByte(int code) const {
    while (code >= clear_) code = prefix_[code];
    return static_cast<uint8_t>(code);
  }

  // Writes the string of a code; returns its first byte.
  uint8_t OutputString(int code) {
    int depth = 0;
    // Suffixes are collected on stack_ from the last byte back and written in reverse after the
    // literal at the chain's root. A chain visits each code at most once, so kTableSize slots are
    // enough.
    while (code >= clear_) {
      stack_[depth++] = suffix_[code];
      code = prefix_[code];
    }
    const auto first = static_cast<uint8_t>(code);
    Put(first);
    while (depth > 0) Put(stack_[--depth]);
    return first;
  }

  // Bytes for rows past the height are dropped.
  void Put(uint8_t b) {
    const int64_t row = rows_.Row();
    if (row < height_ && column_ < width_) buffer_[row * width_ + column_] = b;
    // The column wraps after width_ bytes, and the row then advances in interlace order.
    if (++column_ >= width_) {
      column_ = 0;
      rows_.Next();
    }
  }

  const int codeSize_;
  const int clear_;
  const int end_;
  const uint8_t* data_;
  const int64_t totalBits_;
  const int64_t height_;
  const int64_t width_;
  TGifRowOrder rows_;
  uint8_t* buffer_;
  int64_t column_ = 0;
  int64_t bitPos_ = 0;

  int width_bits_ = 0;
  int nextFree_ = 0;
  int limit_ = 0;
  bool full_ = false;
  // -1 while no code has been read since the last clear.
  int previous_ = -1;
  std::array<uint16_t, kTableSize> prefix_{};
  std::array<uint8_t, kTableSize> suffix_{};
  std::array<uint8_t, kTableSize> stack_{};
};

// LZW encoding ----------------------------------------------------------------------

constexpr int kHashSize = 5003;

// Greedy LZW over the pixel stream. The current string is held as its code, prefix. Each new pixel
// either extends the string through the hash table or ends it: the string's code is written and
// string plus pixel becomes a new entry.
class TLzwEncoder {
 public:
  TLzwEncoder(TStream* stream, int codeSize)
      : out_(stream, 254), packer_(out_), initBits_(codeSize + 1), clear_(1 << codeSize),
        end_(clear_ + 1) {}

  void Encode(TPixelReader& pixels) {
    bits_ = initBits_;
    maxCode_ = (1 << bits_) - 1;
    nextFree_ = clear_ + 2;
    // -1 marks an empty slot; keys built below are never negative.
    keys_.fill(-1);
    // No pixels gives only a clear and an end code.
    if (pixels.Done()) {
      Output(clear_);
      Output(end_);
      out_.Finish();
      return;
    }
    // The first pixel starts the string; it is a literal, so its code is its value.
    int prefix = pixels.Next();
    Output(clear_);
    while (!pixels.Done()) {
      const int p = pixels.Next();
      // The key packs pixel and prefix into one number, unique because the prefix is below 4096.
      // The first probe mixes both and stays below 4096, inside the 5003 slots.
      const int32_t key = (p << kMaxBits) + prefix;
      int i = (p << 4) ^ prefix;
      if (keys_[i] == key) {
        prefix = codes_[i];
        continue;
      }
      if (keys_[i] >= 0) {
        // Collisions probe backwards by the step kHashSize - i (1 from slot 0), wrapping around.
        // The probe stops at the key or at a slot without a positive key, and that slot takes a
        // new entry.
        const int step = i == 0 ? 1 : kHashSize - i;
        bool found = false;
        do {
          i -= step;
          if (i < 0) i += kHashSize;
          if (keys_[i] == key) {
            found = true;
            break;
          }
        } while (keys_[i] > 0);
        if (found) {
          prefix = codes_[i];
          continue;
        }
      }
      // No entry extends the string, so its code goes out and the pixel starts the next string.
      Output(prefix);
      prefix = p;
      if (nextFree_ < kTableSize) {
        codes_[i] = static_cast<uint16_t>(nextFree_++);
        keys_[i] = key;
      } else {
        // With all 4096 codes used, the table is emptied and a clear is sent. clearPending_ makes
        // Output write that clear at the current width and then drop back to the initial width.
        keys_.fill(-1);
        nextFree_ = clear_ + 2;
        clearPending_ = true;
        Output(clear_);
      }
    }
    Output(prefix);
    Output(end_);
    out_.Finish();
  }

 private:
  void Output(int code) {
    packer_.Put(code, bits_);
    // The width grows only after a code is written, once nextFree_ has passed maxCode_; the
    // decoder, which adds no entry for the first code after a clear, widens at the same point.
    // Example, code size 2: the third code after a clear goes out at 3 bits, nextFree_ is then 8 >
    // 7, and the fourth code goes out at 4 bits, as the decoder reads it.
    if (nextFree_ > maxCode_ || clearPending_) {
      if (clearPending_) {
        bits_ = initBits_;
        maxCode_ = (1 << bits_) - 1;
        clearPending_ = false;
      } else {
        ++bits_;
        // At 12 bits maxCode_ is 4096, which nextFree_ never passes, so the width stays at 12.
        maxCode_ = bits_ == kMaxBits ? kTableSize : (1 << bits_) - 1;
      }
    }
    if (code == end_) packer_.Flush();
  }

  TSubBlockWriter out_;
  TCodePacker packer_;
  const int initBits_;
  const int clear_;
  const int end_;
  int bits_ = 0;
  int maxCode_ = 0;
  int nextFree_ = 0;
  bool clearPending_ = false;
  std::array<int32_t, kHashSize> keys_{};
  std::array<uint16_t, kHashSize> codes_{};
};

// Run coding without a dictionary ------------------------------------------------------
//
// After a clear the decoder adds one table entry per code it reads; when a
// run of one pixel value is coded as pixel, pixel, then the codes of runs of
// 2, 3, ... those entries are exactly the runs of that pixel, so later runs
// can be sent as repeats of the longest such entry.

// Integer square root by Newton's iteration, started above the root.
uint64_t ISqrt(uint64_t x) {
  // r starts at a power of two no smaller than the root, and each step lowers it to (x/r + r)/2
  // until it stops falling. Example, x = 10: r goes 4, 3, then (3 + 3)/2 = 3 is returned.
  if (x < 2) return x;
  uint64_t r = 1;
  for (uint64_t v = x; v; v >>= 2) r <<= 1;
  for (;;) {
    const uint64_t v = (x / r + r) / 2;
    if (v == r || v == r + 1) return r;
    r = v;
  }
}

// Codes needed to send n pixels as runs of 1, 2, ..., m, 1, 2, ... .
uint64_t TriangleCount(uint64_t n, uint64_t m) {
  uint64_t cost = 0;
  // A full round of runs 1 to m covers m(m+1)/2 pixels for m codes. The rest needs the smallest d
  // with d(d+1)/2 >= n; ISqrt gives a start and the two loops correct it. Example, n = 10 and m =
  // 3: one round costs 3 and leaves 4, then d = 3 (runs 1, 2, 1), 6 codes in all.
  const uint64_t perRound = m * (m + 1) / 2;
  while (n >= perRound) {
    cost += m;
    n -= perRound;
  }
  if (n > 0) {
    uint64_t d = ISqrt(n);
    while (d > 0 && d * (d + 1) >= 2 * n) --d;
    while (d * (d + 1) < 2 * n) ++d;
    cost += d;
  }
  return cost;
}

// Sends each run of equal pixels either as literals or as codes naming the decoder's own entries
// for runs of that pixel, whichever takes fewer codes. It mirrors the decoder's code width and
// table count so both sides stay in step without a dictionary here.
class TRunEncoder {
 public:
  // base_ is the first entry the decoder defines after a clear. A clear comes by maxCodes_ codes
  // at the latest, so the decoder's highest entry is 4093 and its table never fills.
  TRunEncoder(TStream* stream, int codeSize)
      : out_(stream, 255), packer_(out_), initBits_(codeSize + 1), clear_(1 << codeSize),
        end_(clear_ + 1), base_(clear_ + 2), initBump_(clear_ - 1),
        initClearPoint_(initBits_ > 3 ? clear_ - 2 : 9), maxCodes_(kTableSize - 3 - clear_) {}

  void Encode(TPixelReader& pixels) {
    Reset();
    Output(clear_);
    // -1 never equals a masked pixel, so the first pixel always starts a run.
    int pixel = -1;
    uint64_t count = 0;
    while (!pixels.Done()) {
      const int p = pixels.Next();
      if (count > 0 && p != pixel) {
        Flush(pixel, count);
        count = 0;
      }
      if (p == pixel) {
        ++count;
      } else {
        pixel = p;
        count = 1;
      }
    }
    // Output here does not flush, so the packer's partial byte is flushed before the terminator.
    if (count > 0) Flush(pixel, count);
    Output(end_);
    packer_.Flush();
    out_.Finish();
  }

 private:
  void Output(int code) { packer_.Put(code, bits_); }

  void Reset() {
    // Between runs the clear point is clear_ - 2, just below initBump_ = clear_ - 1, so for code
    // size 3 or more plain codes never widen. For code size 2 the point is 9 codes, past the first
    // widening at 3.
    bits_ = initBits_;
    bump_ = initBump_;
    clearPoint_ = initClearPoint_;
    count_ = 0;
    tableLength_ = 0;
    justCleared_ = true;
  }

  void OutputClear() {
    Output(clear_);
    Reset();
  }

  void Plain(int code) {
    justCleared_ = false;
    Output(code);
    ++count_;
    // Each code counts toward the decoder's table. When count_ reaches bump_ the width grows, and
    // the next bump comes 2^(bits-1) codes later. Example, code size 2: 3 bits for codes 1 to 3, 4
    // bits up to code 11, then 5 bits.
    if (count_ >= bump_) {
      ++bits_;
      bump_ += uint64_t{1} << (bits_ - 1);
    }
    // At the clear point a clear goes out at once, and justCleared_ then tells the callers the
    // table is empty.
    if (count_ >= clearPoint_) OutputClear();
  }

  void RestoreClearPoint() {
    clearPoint_ = initClearPoint_;
    // Ends the raised limit of a run coded through the table; if more codes than the normal point
    // are already used, the table is cleared now.
    if (count_ >= clearPoint_) OutputClear();
  }

  void Flush(int pixel, uint64_t n) {
    // A single pixel goes out as a literal. Right after a clear, runs come from the fresh table,
    // and existing run entries for this pixel are repeated. Otherwise a clear plus fresh runs is
    // used when, counting the clear, it takes fewer codes than n literals. Example, n = 10: 1 + 4
    // codes (runs 1, 2, 3, 4) beat 10.
    if (n == 1) {
      Plain(pixel);
    } else if (justCleared_) {
      FlushFromClear(pixel, n);
    } else if (tableLength_ > 1 && tablePixel_ == pixel) {
      FlushWithTable(pixel, n);
    } else if (1 + TriangleCount(n, maxCodes_) < n) {
      OutputClear();
      FlushFromClear(pixel, n);
    } else {
      for (; n > 0; --n) Plain(pixel);
    }
  }

  // Sends runs of 1, 2, 3, and so on: first the literal, then code base_ + k - 2 for a run of k.
  // The decoder adds that entry as it reads that very code; for k = 2 this is the case where a
  // code equals its next free entry. tableLength_ follows the longest run entry the decoder holds.
  void FlushFromClear(int pixel, uint64_t n) {
    // Raised to maxCodes_ so the table is used to its end during the run.
    clearPoint_ = maxCodes_;
    tablePixel_ = pixel;
    uint64_t k = 1;
    while (n > 0) {
      if (k == 1) {
        tableLength_ = 1;
        Plain(pixel);
        --n;
      } else if (n >= k) {
        tableLength_ = k;
        Plain(base_ + static_cast<int>(k) - 2);
        n -= k;
      } else if (n == 1) {
        ++tableLength_;
        Plain(pixel);
        n = 0;
      } else {
        ++tableLength_;
        Plain(base_ + static_cast<int>(n) - 2);
        n = 0;
      }
      // count_ at 0 means Plain has just cleared the table, so the runs start again from 1.
      k = count_ == 0 ? 1 : k + 1;
    }
    RestoreClearPoint();
  }

  void FlushWithTable(int pixel, uint64_t n) {
    // Repeats of the longest run entry, plus at most one code for the remainder. If that would
    // pass maxCodes_, only the codes left before the clear become repeats, and the remainder costs
    // a clear and fresh runs. Example: tableLength_ 5 and n = 12 give two repeats and the entry
    // for 2, 3 codes.
    uint64_t repeats = n / tableLength_;
    uint64_t leftover = n % tableLength_;
    uint64_t leftoverCost = leftover > 0 ? 1 : 0;
    if (count_ + repeats + leftoverCost > maxCodes_) {
      repeats = maxCodes_ - count_;
      leftover = n - repeats * tableLength_;
      leftoverCost = 1 + TriangleCount(leftover, maxCodes_);
    }
    // Starting over from a clear wins when it needs fewer codes.
    if (1 + TriangleCount(n, maxCodes_) < repeats + leftoverCost) {
      OutputClear();
      FlushFromClear(pixel, n);
      return;
    }
    clearPoint_ = maxCodes_;
    for (; repeats > 0; --repeats) Plain(base_ + static_cast<int>(tableLength_) - 2);
    // The last repeat may reach maxCodes_ and clear the table, so the remainder then starts fresh
    // runs.
    if (leftover > 0) {
      if (justCleared_)
        FlushFromClear(pixel, leftover);
      else if (leftover == 1)
        Plain(pixel);
      else
        Plain(base_ + static_cast<int>(leftover) - 2);
    }
    RestoreClearPoint();
  }

  TSubBlockWriter out_;
  TCodePacker packer_;
  const int initBits_;
  const int clear_;
  const int end_;
  const int base_;
  const uint64_t initBump_;
  const uint64_t initClearPoint_;
  const uint64_t maxCodes_;

  int bits_ = 0;
  uint64_t bump_ = 0;
  uint64_t clearPoint_ = 0;
  uint64_t count_ = 0;
  uint64_t tableLength_ = 0;
  int tablePixel_ = -1;
  bool justCleared_ = true;
};

// Code size from the bits per pixel: 2 to 8.
int CodeSize(int32_t bitsPerPixel) {
  // Code sizes run from 2 to 8: one-bit pictures still use 2 and deeper values are capped.
  // Example: 1 bit per pixel gives 2 and a pixel mask of 3.
  if (bitsPerPixel < 2) return 2;
  return bitsPerPixel > 8 ? 8 : bitsPerPixel;
}

// The single code size byte that precedes the data sub-blocks.
void WriteCodeSize(TStream* stream, int codeSize) {
  const auto byte = static_cast<uint8_t>(codeSize);
  stream->WriteBuffer(&byte, 1);
}

}  // namespace

// Buffer holds Width x Height bytes, row-major. A bad code size or bad data puts the stream back
// at its start, though the buffer may already hold part of the picture.
void GIFLZWDecompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced,
                      uint8_t* Buffer) {
  const int64_t start = Stream->GetPosition();
  uint8_t codeSize = 0;
  if (!IEReadExact(Stream, &codeSize, 1) || codeSize < 2 || codeSize > 9) {
    Stream->SetPosition(start);
    return;
  }
  TIEByteArray data;
  ReadSubBlocks(Stream, data);
  // With no data nothing is decoded, and the position stays after the sub-blocks.
  if (data.Size == 0) return;
  // The tables are 16 KB: kept off the stack of callers deep in a form.
  auto decoder = std::make_unique<TLzwDecoder>(codeSize, data, Height, Width, Interlaced, Buffer);
  if (!decoder->Run()) Stream->SetPosition(start);
}

void GIFLZWCompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced,
                    const uint8_t* Data, int32_t BitsPerPixel) {
  const int codeSize = CodeSize(BitsPerPixel);
  WriteCodeSize(Stream, codeSize);
  TPixelReader pixels(Data, Height, Width, Interlaced, static_cast<uint8_t>((1 << codeSize) - 1));
  // The encoder goes on the heap for its two hash tables.
  auto encoder = std::make_unique<TLzwEncoder>(Stream, codeSize);
  encoder->Encode(pixels);
}

void GIFNONLZWCompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced,
                       const uint8_t* Data, int32_t BitsPerPixel) {
  const int codeSize = CodeSize(BitsPerPixel);
  WriteCodeSize(Stream, codeSize);
  TPixelReader pixels(Data, Height, Width, Interlaced, static_cast<uint8_t>((1 << codeSize) - 1));
  // Same framing as GIFLZWCompress, but the run encoder keeps no dictionary and stays on the
  // stack.
  TRunEncoder encoder(Stream, codeSize);
  encoder.Encode(pixels);
}
