/*
 * Reads a stream through an 8192-byte buffer. NextToken skips separator bytes and returns either a
 * run of ASCII letters and digits, or "#" plus the trimmed rest of that line. ReadBytes takes raw
 * bytes from the buffer first and then from the stream. Release seeks the stream back over the
 * buffered bytes not yet used, so its position matches what was consumed. PxmNumber turns a token
 * into a number.
 */
#include "imaging/io/pxmtokens.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/runtime/classes.h"
#include "platform/runtime/sysutils.h"

namespace {

constexpr size_t kBufferSize = 8192;

bool IsTokenByte(int b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

}  // namespace

TPxmScanner::TPxmScanner(TStream* stream) : stream_(stream), buffer_(kBufferSize) {}

bool TPxmScanner::Refill() {
  pos_ = 0;
  const int64_t got = stream_->Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
  end_ = got > 0 ? static_cast<size_t>(got) : 0;
  return end_ > 0;
}

int TPxmScanner::NextByte() {
  if (pos_ >= end_ && !Refill()) return -1;
  return buffer_[pos_++];
}

// A token ends at the first byte that is neither letter nor digit, and that byte is consumed: for
// "12#x" the call returns "12", the '#' is dropped, and the next call returns "x". At the end of
// the stream the result is empty.
std::string TPxmScanner::NextToken() {
  int b = NextByte();
  while (b >= 0 && b != '#' && !IsTokenByte(b)) b = NextByte();
  if (b < 0) return "";
  std::string token;
  if (b == '#') {
    for (b = NextByte(); b >= 0 && b != '\r' && b != '\n'; b = NextByte())
      token.push_back(static_cast<char>(b));
    return "#" + Trim(token);
  }
  for (; IsTokenByte(b); b = NextByte()) token.push_back(static_cast<char>(b));
  return token;
}

int64_t TPxmScanner::ReadBytes(uint8_t* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    if (pos_ >= end_ && !Refill()) break;
    const size_t n = std::min<size_t>(end_ - pos_, static_cast<size_t>(count - done));
    std::memcpy(buffer + done, buffer_.data() + pos_, n);
    pos_ += n;
    done += static_cast<int64_t>(n);
  }
  return done;
}

// Unread buffered bytes plus what the stream still holds; a negative remainder counts as 0.
int64_t TPxmScanner::BytesLeft() const {
  const int64_t inStream = stream_->GetSize() - stream_->GetPosition();
  return static_cast<int64_t>(end_ - pos_) + std::max<int64_t>(0, inStream);
}

void TPxmScanner::Release() {
  stream_->Seek(-static_cast<int64_t>(end_ - pos_), soCurrent);
  pos_ = end_ = 0;
}

// -1 for an empty token or any non-digit. Larger values stop at the 32-bit signed maximum:
// "99999999999" gives 2147483647.
int64_t PxmNumber(const std::string& token) {
  if (token.empty()) return -1;
  int64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return -1;
    value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
  }
  return value;
}
