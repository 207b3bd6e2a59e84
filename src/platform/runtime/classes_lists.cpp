// Lists of the component framework: TList, TStrings and TStringList.
#include "platform/runtime/classes.h"
#include "platform/runtime/savestream.h"

#include <algorithm>

// TList ---------------------------------------------------------------------------

namespace {

// Raises EListError naming the bad index; shared by every checked TList access.
[[noreturn]] void ListIndexError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

int TList::Add(void* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // An index equal to Count appends.
  if (index < 0 || index > Count()) ListIndexError(index);
  items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  items_.erase(items_.begin() + index);
}

int TList::Remove(void* item) {
  // Only the first matching pointer is removed; the result is its index, or -1 with the list
  // unchanged.
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

int TList::IndexOf(void* item) const {
  // Items are compared by address only.
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Clear() { items_.clear(); }

void TList::Exchange(int a, int b) {
  if (a < 0 || a >= Count()) ListIndexError(a);
  if (b < 0 || b >= Count()) ListIndexError(b);
  std::swap(items_[a], items_[b]);
}

void TList::Move(int from, int to) {
  // Get checks from; to must be an existing index and is checked before the erase, e.g. A B C with
  // Move(0, 2) gives B C A.
  void* item = Get(from);
  if (to < 0 || to >= Count()) ListIndexError(to);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
}

void* TList::Get(int index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return items_[index];
}

void TList::Put(int index, void* item) {
  if (index < 0 || index >= Count()) ListIndexError(index);
  items_[index] = item;
}

void TList::SetCount(int count) {
  if (count < 0) throw EListError("List count out of bounds (" + std::to_string(count) + ")");
  // Growing fills new slots with nullptr; shrinking drops items from the end.
  items_.resize(static_cast<size_t>(count), nullptr);
}

void TList::Sort(const std::function<int(void*, void*)>& compare) {
  // A stable merge stays in bounds even when compare is inconsistent.
  std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

// TStrings ------------------------------------------------------------------------

namespace {

// Strings that need quotes in comma text: empty-looking separators and quotes.
bool NeedsQuotes(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',') return true;
  return false;
}

// E.g. a"b becomes "a""b".
std::string Quoted(const std::string& s) { return "\"" + StringReplaceAll(s, "\"", "\"\"") + "\""; }

// NUL is not a blank, so it stays inside unquoted items instead of splitting them.
bool IsCommaBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

}  // namespace

int TStrings::Add(const std::string& s) {
  // Works through the subclass's Insert at the end; TStringList overrides Add to keep sorted
  // order.
  int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const std::string& s, TObject* object) {
  // Uses the index Add returns, which on a sorted list is the insertion point, or with dupIgnore
  // the existing duplicate, whose object is then replaced.
  int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

void TStrings::AddStrings(const TStrings& other) {
  BeginUpdate();
  // The count is taken first, so a list may add itself.
  for (int i = 0, n = other.Count(); i < n; ++i) AddObject(other.Get(i), other.GetObject(i));
  EndUpdate();
}

// Always case-insensitive here; TStringList overrides it.
int TStrings::IndexOf(const std::string& s) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Get(i), s)) return i;
  return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

int TStrings::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    std::string s = Get(i);
    // Only the first '=' splits, and strings without one have no name; e.g. "a=b=c" has the name a
    // and the value b=c.
    size_t eq = s.find('=');
    if (eq != std::string::npos && SameText(s.substr(0, eq), name)) return i;
  }
  return -1;
}

std::string TStrings::Names(int index) const {
  std::string s = Get(index);
  size_t eq = s.find('=');
  return eq == std::string::npos ? "" : s.substr(0, eq);
}

std::string TStrings::Values(const std::string& name) const {
  int index = IndexOfName(name);
  // An absent name and an empty value both give an empty string.
  if (index < 0) return "";
  std::string s = Get(index);
  return s.substr(s.find('=') + 1);
}

void TStrings::SetValue(const std::string& name, const std::string& value) {
  int index = IndexOfName(name);
  // An empty value removes the entry rather than storing name=; on a sorted TStringList the Put
  // branch raises.
  if (value.empty()) {
    if (index >= 0) Delete(index);
  } else if (index < 0) {
    Add(name + "=" + value);
  } else {
    Put(index, name + "=" + value);
  }
}

std::string TStrings::Text() const {
  std::string text;
  // Each string, the last included, ends with CR LF, so an empty list gives an empty string.
  for (int i = 0; i < Count(); ++i) text += Get(i) + "\r\n";
  return text;
}

void TStrings::SetText(const std::string& text) {
  // One update block, so a TStringList reports a single change for the whole reload.
  BeginUpdate();
  Clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    // E.g. "a\r\n\r\nb" gives a, an empty string and b; a final line break adds no empty line.
    if (end == std::string::npos) end = text.size();
    Add(text.substr(start, end - start));
    // CR LF, a lone CR and a lone LF each end one line.
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    start = end;
  }
  EndUpdate();
}

std::string TStrings::CommaText() const {
  // A lone empty string is written as "" so it reads back as one item; empty text would read back
  // as none.
  if (Count() == 1 && Get(0).empty()) return "\"\"";
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    std::string s = Get(i);
    if (i > 0) text += ',';
    // E.g. the items a b and c give "a b",c.
    text += NeedsQuotes(s) ? Quoted(s) : s;
  }
  return text;
}

void TStrings::SetCommaText(const std::string& text) {
  // Items are separated by commas or blanks; a quoted item may hold both,
  // with "" for a quote.
  BeginUpdate();
  Clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsCommaBlank(text[i])) ++i;
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      for (++i; i < n; ++i) {
        // Inside quotes a doubled quote adds one quote, a single quote ends the item, and a
        // missing closing quote ends it at the end of the text.
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            ++i;
          } else {
            ++i;
            break;
          }
        }
        item += text[i];
      }
    } else {
      size_t start = i;
      while (i < n && !IsCommaBlank(text[i]) && text[i] != ',') ++i;
      item = text.substr(start, i - start);
    }
    Add(item);
    while (i < n && IsCommaBlank(text[i])) ++i;
    // One comma with blanks around it is one separator; two commas in a row give an empty item,
    // e.g. a,,b gives a, an empty string and b.
    if (i < n && text[i] == ',') {
      ++i;
      while (i < n && IsCommaBlank(text[i])) ++i;
    }
  }
  EndUpdate();
}

void TStrings::BeginUpdate() {
  // Only the outermost BeginUpdate and its matching EndUpdate reach SetUpdateState; nested calls
  // just count.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // An EndUpdate with no open update is ignored.
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* source) {
  auto* strings = dynamic_cast<TStrings*>(source);
  // A source that is not a string list goes to TPersistent, which asks it to AssignTo this list
  // and by default raises.
  if (!strings) {
    TPersistent::Assign(source);
    return;
  }
  // Self-assignment returns early; otherwise Clear would empty the source before AddStrings reads
  // it.
  if (strings == this) return;
  BeginUpdate();
  Clear();
  AddStrings(*strings);
  EndUpdate();
}

void TStrings::LoadFromFile(const std::string& name) {
  // Opened read-only with a shared lock, so an opener needing an exclusive lock is refused during
  // the load.
  TFileStream file(name, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TStrings::SaveToFile(const std::string& name) const {
  // Commit runs only after the text is written in full.
  TSaveFileStream file(name);
  SaveToStream(&file);
  file.Commit();
}

void TStrings::LoadFromStream(TStream* stream) {
  // Reads from the current position to the end, not from the start; the bytes pass to SetText
  // unconverted.
  int64_t size = stream->GetSize() - stream->GetPosition();
  if (size < 0) throw EReadError("Stream read error");
  std::string text(static_cast<size_t>(size), '\0');
  // ReadBuffer raises if fewer bytes arrive than GetSize promised.
  stream->ReadBuffer(text.data(), size);
  SetText(text);
}

void TStrings::SaveToStream(TStream* stream) const {
  std::string text = Text();
  stream->WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

// TStringList -------------------------------------------------------------------

namespace {

[[noreturn]] void StringListIndexError(int index) {
  throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

[[noreturn]] void SortedListError() {
  throw EStringListError("Operation not allowed on sorted string list");
}

}  // namespace

std::string TStringList::Get(int index) const {
  if (index < 0 || index >= Count()) StringListIndexError(index);
  return items_[index].text;
}

void TStringList::Put(int index, const std::string& s) {
  // Replacing text could break a sorted list's order, so it is refused; objects may still be set.
  if (sorted_) SortedListError();
  if (index < 0 || index >= Count()) StringListIndexError(index);
  Changing();
  items_[index].text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  if (index < 0 || index >= Count()) StringListIndexError(index);
  return items_[index].object;
}

void TStringList::PutObject(int index, TObject* object) {
  if (index < 0 || index >= Count()) StringListIndexError(index);
  Changing();
  items_[index].object = object;
  Changed();
}

void TStringList::Insert(int index, const std::string& s) {
  if (sorted_) SortedListError();
  // Index Count appends; sorted lists refuse positional inserts, so Add must be used there.
  if (index < 0 || index > Count()) StringListIndexError(index);
  InsertItem(index, s);
}

void TStringList::Delete(int index) {
  // Removing an item keeps the order, so sorted lists allow it.
  if (index < 0 || index >= Count()) StringListIndexError(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // An empty list fires no change events.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

int TStringList::Add(const std::string& s) {
  int index = Count();
  // On a sorted list Find sets index to the first equal string or the insertion point, and
  // dupAccept inserts before that first equal; e.g. sorted a, c with Add("b") inserts at 1.
  // Unsorted lists append without a duplicate check.
  if (sorted_ && Find(s, index)) {
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(index, s);
  return index;
}

int TStringList::IndexOf(const std::string& s) const {
  // Unlike the base IndexOf, this honors CaseSensitive through Compare.
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(items_[i].text, s) == 0) return i;
  return -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
  int low = 0;
  int high = Count() - 1;
  bool found = false;
  while (low <= high) {
    // E.g. a, b, b, c searching b: mid 1 matches so high becomes 0; mid 0 is smaller so low
    // becomes 1; index 1, found.
    int mid = low + (high - low) / 2;
    int c = Compare(items_[mid].text, s);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      // Keep looking left: the first of equal strings is the one found.
      if (c == 0) found = true;
    }
  }
  // low ends at the first position whose string is not smaller than s.
  index = low;
  return found;
}

void TStringList::Sort() {
  // A list flagged sorted is already in order, so only unsorted lists sort; stable, so equal
  // strings keep their relative order.
  if (sorted_ || Count() < 2) return;
  Changing();
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
  Changed();
}

void TStringList::Exchange(int a, int b) {
  if (a < 0 || a >= Count()) StringListIndexError(a);
  if (b < 0 || b >= Count()) StringListIndexError(b);
  Changing();
  std::swap(items_[a], items_[b]);
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // Sort runs before the flag is set, because Sort returns early on a sorted list; clearing the
  // flag keeps the current order.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetUpdateState(bool updating) {
  // BeginUpdate calls this while the count is still 0 and EndUpdate once it is back to 0, so each
  // outermost update block fires one OnChanging at its start and one OnChange at its end.
  if (updating) {
    Changing();
  } else {
    Changed();
  }
}

void TStringList::Changed() {
  // Changes inside an update block stay silent; the end of the block reports them.
  if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (updateCount_ == 0 && OnChanging) OnChanging(this);
}

void TStringList::InsertItem(int index, const std::string& s) {
  // Shared by Insert and Add after their own checks; a new item starts with no object.
  Changing();
  items_.insert(items_.begin() + index, Item{s, nullptr});
  Changed();
}

int TStringList::Compare(const std::string& a, const std::string& b) const {
  // Falls back to CompareText when CaseSensitive is off.
  return CaseSensitive ? a.compare(b) : CompareText(a, b);
}
