// Text a user typed into a data-aware control, stored in its field: a text
// longer than a character field's bytes is cut there, and the user is told
// what was kept.
#pragma once

#include <string>

class TField;

// Sets `field` to `typed`; when `typed` does not fit a character field,
// says so through the dialog service with the part that was kept.
void StoreTypedText(TField* field, const std::string& typed);

// The message for a text cut to `kept` in a field of `bytes` bytes.
std::string TextCutMessage(int bytes, const std::string& kept);
