// The program's own message box flag, beside the system's MB_ ones of the
// dialog service: Escape and the close box answer a question of 是 and 否
// alone as 否. Only for a question whose 否 leaves everything as it was
// (quit or not, which template to start from, replace a file or not);
// without it such a question ignores Escape and has no close box, so that
// neither a key nor a click runs an answer the user did not choose.
#pragma once

constexpr unsigned MB_ESCAPEASNO = 0x80000000u;
