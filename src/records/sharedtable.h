// The card-holder table stays shared with the other desks: it is taken for
// this program alone only for as long as it is emptied, and an open or an
// emptying that another program's use stops is named to the user, who may
// try again; it never fails silently nor leaves the table closed unasked.
#pragma once

#include <functional>
#include <string>

class TTable;

// Runs `use` (an open or an emptying of the table) again while it raises
// ETableBusy, for as long as the user asks to try again; `otherwise` says
// what giving up leaves ("暂不打开这个数据表"). False when the user gave
// up; other failures reach the caller.
bool RetryWhileTableBusy(const std::function<void()>& use, const std::string& otherwise);

// Opens the closed `table` for shared use; false when another program holds
// it and the user gave up: it stays closed.
bool OpenSharedTable(TTable* table);

// Empties `table`: closed, taken for this program alone for the emptying
// only, then opened shared again, also when the emptying was refused or
// failed. False when it was not emptied.
bool EmptySharedTable(TTable* table);
