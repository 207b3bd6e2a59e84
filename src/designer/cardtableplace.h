// Which card-holder table the cards print from, as the user is told: the
// main window's status bar names it, and an open that binds another table
// says so, so that no print comes silently from another table.
#pragma once

#include <string>

class TStatusBar;
class TTable;

// The table's .dbf file as it lies on the disk (separators and letter
// case as found there); empty when the table names no file.
std::string CardTablePlace(const TTable* table);

// The status bar's table panel (the one after the bar's own three) names
// `place`.
void ShowCardTablePlace(TStatusBar* bar, const std::string& place);
// Whether the bar names a table yet: not before the window first showed
// its record, so the start's own open binds its table without a word.
bool CardTablePlaceShown(TStatusBar* bar);
// The panel's text for a place.
std::string CardTablePlaceText(const std::string& place);

// What the user is told when an open bound `now` in place of `before`.
std::string CardTableChangedText(const std::string& before, const std::string& now);
