/*
 * Wraps the SANE C library behind a start count, a device list and a handle class. SaneStart runs
 * sane_init once and counts holders, SaneStop only lowers the count, and SaneReload restarts the
 * library only when no holder remains. A TSaneHandle owns one sane_open handle kept as void*. Each
 * named option call first finds the option's index through FindIndex, fetches its descriptor again
 * and checks its type and capability bits before calling sane_control_option, with FromWord and
 * ToWord turning words into doubles and back. Start, Parameters, Read and Cancel map a scan onto
 * sane_start, sane_get_parameters, sane_read and sane_cancel, and statuses are folded into
 * TSaneResult.
 */
#include "platform/devices/sane.h"

#include <sane/sane.h>

#include <cstring>
#include <mutex>

namespace {

// Guards the start count and flag below; the device list and handle calls run without it.
std::mutex gSaneLock;
// Holders counted by SaneStart and SaneStop; SaneReload restarts the library only while this is
// zero.
int gSaneUsers = 0;
bool gSaneStarted = false;

// Every status other than good, end of file and cancelled (device busy, I/O error and the rest)
// becomes srFailed.
TSaneResult FromStatus(SANE_Status status) {
  switch (status) {
    case SANE_STATUS_GOOD:
      return srOk;
    case SANE_STATUS_EOF:
      return srEof;
    case SANE_STATUS_CANCELLED:
      return srCancelled;
    default:
      return srFailed;
  }
}

// Fixed words carry a binary fraction that SANE_UNFIX turns into a double; bool and int words are
// taken as they are, so a bool reads as 0 or 1.
double FromWord(const SANE_Option_Descriptor* d, SANE_Word w) {
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
}

SANE_Word ToWord(const SANE_Option_Descriptor* d, double v) {
  if (d->type == SANE_TYPE_FIXED) return SANE_FIX(v);
  if (d->type == SANE_TYPE_BOOL) return v != 0 ? SANE_TRUE : SANE_FALSE;
  // Rounds half away from zero before the cast truncates: 2.6 becomes 3.1 and then 3, while -2.6
  // becomes -3.1 and then -3.
  return static_cast<SANE_Word>(v < 0 ? v - 0.5 : v + 0.5);
}

// Only word types whose value holds at least one word count as numbers, so the word vectors the
// callers size from d->size are never empty.
bool IsNumber(const SANE_Option_Descriptor* d) {
  return (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) &&
         d->size >= static_cast<SANE_Int>(sizeof(SANE_Word));
}

}  // namespace

bool SaneStart() {
  std::lock_guard<std::mutex> lock(gSaneLock);
  if (!gSaneStarted) {
    SANE_Int version = 0;
    // On failure neither the flag nor the count changes, and the next SaneStart tries sane_init
    // again.
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) return false;
    gSaneStarted = true;
  }
  // Counted also when the library was already running, so each true return needs one SaneStop.
  ++gSaneUsers;
  return true;
}

void SaneStop() {
  std::lock_guard<std::mutex> lock(gSaneLock);
  // Never drops below zero, so an unmatched stop does nothing; the library is left running here.
  if (gSaneUsers > 0) --gSaneUsers;
}

void SaneReload() {
  std::lock_guard<std::mutex> lock(gSaneLock);
  // Nothing happens before the first start or while anyone holds the library.
  if (!gSaneStarted || gSaneUsers > 0) return;
  sane_exit();
  SANE_Int version = 0;
  // If the new init fails the flag is cleared, and the next SaneStart runs sane_init once more.
  gSaneStarted = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

std::vector<TSaneDevice> SaneDevices() {
  std::vector<TSaneDevice> result;
  const SANE_Device** list = nullptr;
  // SANE_FALSE asks for network devices as well as local ones; a failed call or a null list gives
  // an empty vector.
  if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return result;
  for (int i = 0; list[i]; ++i) {
    const SANE_Device* d = list[i];
    // Null strings in a device entry become empty strings.
    auto text = [](const char* s) { return std::string(s ? s : ""); };
    result.push_back({text(d->name), text(d->vendor), text(d->model), text(d->type)});
  }
  return result;
}

bool TSaneHandle::Open(const std::string& device) {
  // An open handle is closed first, so a failed Open leaves the object closed.
  Close();
  SANE_Handle h = nullptr;
  if (sane_open(device.c_str(), &h) != SANE_STATUS_GOOD) return false;
  handle_ = h;
  return true;
}

void TSaneHandle::Close() {
  if (!handle_) return;
  sane_close(static_cast<SANE_Handle>(handle_));
  handle_ = nullptr;
}

int TSaneHandle::FindIndex(const std::string& name) const {
  if (!handle_) return -1;
  auto h = static_cast<SANE_Handle>(handle_);
  // Walks descriptors from 1 until the library returns null; group entries are skipped, so a group
  // never matches a name, and the first matching option wins.
  for (int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, i);
    if (!d) return -1;
    if (d->name && name == d->name && d->type != SANE_TYPE_GROUP) return i;
  }
}

TSaneOption TSaneHandle::Describe(int index) const {
  // An index with no descriptor gives a default option: kind svOther, every text empty.
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(static_cast<SANE_Handle>(handle_), index);
  TSaneOption option;
  if (!d) return option;
  auto text = [](const char* s) { return std::string(s ? s : ""); };
  option.Name = text(d->name);
  option.Title = text(d->title);
  option.Description = text(d->desc);
  switch (d->type) {
    case SANE_TYPE_BOOL: option.Kind = svBool; break;
    case SANE_TYPE_INT: option.Kind = svInt; break;
    case SANE_TYPE_FIXED: option.Kind = svFixed; break;
    case SANE_TYPE_STRING: option.Kind = svString; break;
    case SANE_TYPE_BUTTON: option.Kind = svButton; break;
    case SANE_TYPE_GROUP: option.Kind = svGroup; break;
    default: option.Kind = svOther; break;
  }
  // Relies on TSaneUnit listing its units in the order of the SANE unit values.
  option.Unit = static_cast<TSaneUnit>(d->unit);
  // String sizes are bytes including the terminator; for word types a size of 12 bytes with 4-byte
  // words gives 3 values.
  option.ValueCount = d->type == SANE_TYPE_STRING ? d->size : d->size / static_cast<int>(sizeof(SANE_Word));
  option.Active = SANE_OPTION_IS_ACTIVE(d->cap);
  option.Settable = SANE_OPTION_IS_SETTABLE(d->cap);
  option.Advanced = (d->cap & SANE_CAP_ADVANCED) != 0;
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
    option.Constraint = scRange;
    option.Min = FromWord(d, d->constraint.range->min);
    option.Max = FromWord(d, d->constraint.range->max);
    // A quant of 0 means the range has no step and comes through as Step 0.
    option.Step = FromWord(d, d->constraint.range->quant);
  } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    option.Constraint = scNumbers;
    // The first word of a word list holds the count and the values follow at 1 to n, so a list {3,
    // 75, 150, 300} gives three numbers.
    SANE_Int n = d->constraint.word_list[0];
    for (SANE_Int k = 1; k <= n; ++k) option.Numbers.push_back(FromWord(d, d->constraint.word_list[k]));
  } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
    option.Constraint = scStrings;
    // The string list ends at a null entry.
    for (int k = 0; d->constraint.string_list[k]; ++k) option.Strings.emplace_back(d->constraint.string_list[k]);
  }
  return option;
}

bool TSaneHandle::FindOption(const std::string& name, TSaneOption& option) const {
  int index = FindIndex(name);
  if (index < 0) return false;
  option = Describe(index);
  return true;
}

std::vector<TSaneOption> TSaneHandle::Options() const {
  std::vector<TSaneOption> list;
  if (!handle_) return list;
  // Option 0 is the count of options, not an option to show.
  for (int i = 1; sane_get_option_descriptor(static_cast<SANE_Handle>(handle_), i); ++i)
    list.push_back(Describe(i));
  return list;
}

bool TSaneHandle::GetNumbers(const std::string& name, std::vector<double>& values) const {
  int index = FindIndex(name);
  if (index < 0) return false;
  auto h = static_cast<SANE_Handle>(handle_);
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
  if (!IsNumber(d) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
  // One word per value; a size of 8 bytes with 4-byte words reads two values.
  std::vector<SANE_Word> words(static_cast<size_t>(d->size) / sizeof(SANE_Word));
  if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD) return false;
  values.clear();
  for (SANE_Word w : words) values.push_back(FromWord(d, w));
  return true;
}

bool TSaneHandle::Press(const std::string& name) {
  int index = FindIndex(name);
  if (index < 0) return false;
  auto h = static_cast<SANE_Handle>(handle_);
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
  if (d->type != SANE_TYPE_BUTTON || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
  // Buttons take no value, so null is passed with the set action.
  return sane_control_option(h, index, SANE_ACTION_SET_VALUE, nullptr, nullptr) == SANE_STATUS_GOOD;
}

bool TSaneHandle::GetNumber(const std::string& name, double& value) const {
  int index = FindIndex(name);
  if (index < 0) return false;
  auto h = static_cast<SANE_Handle>(handle_);
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
  if (!IsNumber(d) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
  std::vector<SANE_Word> words(static_cast<size_t>(d->size) / sizeof(SANE_Word) + 1);
  if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, words.data(), nullptr) != SANE_STATUS_GOOD) return false;
  // Only the first word is kept, also for an array with several values.
  value = FromWord(d, words[0]);
  return true;
}

bool TSaneHandle::SetNumber(const std::string& name, double value) {
  int index = FindIndex(name);
  if (index < 0) return false;
  auto h = static_cast<SANE_Handle>(handle_);
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
  if (!IsNumber(d) || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
  // Arrays take the value in every word.
  std::vector<SANE_Word> words(static_cast<size_t>(d->size) / sizeof(SANE_Word), ToWord(d, value));
  return sane_control_option(h, index, SANE_ACTION_SET_VALUE, words.data(), nullptr) == SANE_STATUS_GOOD;
}

bool TSaneHandle::GetString(const std::string& name, std::string& value) const {
  int index = FindIndex(name);
  if (index < 0) return false;
  auto h = static_cast<SANE_Handle>(handle_);
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
  // The size check rules out a zero-byte string option before the buffer is sized.
  if (d->type != SANE_TYPE_STRING || d->size <= 0 || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
  // One byte beyond the option's size stays zero, so the text ends even when the device fills
  // every byte.
  std::vector<char> text(static_cast<size_t>(d->size) + 1, '\0');
  if (sane_control_option(h, index, SANE_ACTION_GET_VALUE, text.data(), nullptr) != SANE_STATUS_GOOD) return false;
  // strnlen bounds the length to the option's size.
  value.assign(text.data(), strnlen(text.data(), static_cast<size_t>(d->size)));
  return true;
}

bool TSaneHandle::SetString(const std::string& name, const std::string& value) {
  int index = FindIndex(name);
  if (index < 0) return false;
  auto h = static_cast<SANE_Handle>(handle_);
  const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, index);
  if (d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap)) return false;
  // Text and its terminator must fit the option's size: with size 8 at most 7 characters are
  // taken, and longer text returns false without a call.
  if (value.size() + 1 > static_cast<size_t>(d->size)) return false;
  // The rest of the buffer stays zero, which ends the string.
  std::vector<char> text(static_cast<size_t>(d->size), '\0');
  std::memcpy(text.data(), value.data(), value.size());
  return sane_control_option(h, index, SANE_ACTION_SET_VALUE, text.data(), nullptr) == SANE_STATUS_GOOD;
}

TSaneResult TSaneHandle::Start() {
  if (!handle_) return srFailed;
  return FromStatus(sane_start(static_cast<SANE_Handle>(handle_)));
}

bool TSaneHandle::Parameters(TSaneFrame& frame) const {
  if (!handle_) return false;
  SANE_Parameters p;
  if (sane_get_parameters(static_cast<SANE_Handle>(handle_), &p) != SANE_STATUS_GOOD) return false;
  switch (p.format) {
    case SANE_FRAME_GRAY: frame.Format = sfGray; break;
    case SANE_FRAME_RGB: frame.Format = sfRGB; break;
    case SANE_FRAME_RED: frame.Format = sfRed; break;
    case SANE_FRAME_GREEN: frame.Format = sfGreen; break;
    case SANE_FRAME_BLUE: frame.Format = sfBlue; break;
    default: frame.Format = sfOther; break;
  }
  // Any value of last_frame other than false counts as the last frame.
  frame.LastFrame = p.last_frame != SANE_FALSE;
  frame.BytesPerLine = p.bytes_per_line;
  frame.PixelsPerLine = p.pixels_per_line;
  frame.Lines = p.lines;
  frame.Depth = p.depth;
  return true;
}

TSaneResult TSaneHandle::Read(uint8_t* buffer, int32_t size, int32_t& got) {
  got = 0;
  if (!handle_ || size <= 0) return srFailed;
  SANE_Int n = 0;
  TSaneResult r = FromStatus(sane_read(static_cast<SANE_Handle>(handle_), buffer, size, &n));
  // The count the backend reports is clamped to 0..size, so callers never see a negative or
  // oversized count.
  got = n < 0 ? 0 : (n > size ? size : n);
  return r;
}

void TSaneHandle::Cancel() {
  // Does nothing on a closed handle.
  if (handle_) sane_cancel(static_cast<SANE_Handle>(handle_));
}
