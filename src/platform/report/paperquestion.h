// The question a print on its own paper asks before it goes to a queue
// that does not offer that paper: said before anything is sent, so the
// user may go on (the print keeps its paper) or stop.
#pragma once

#include <string>

// True when the print goes on: the queue offers the paper (nothing asked),
// or the user says so. Escape and the close box stop it.
bool PrintOnPaperTheQueueLacks(const std::string& queue, double widthMm, double lengthMm, double queueWidthMm,
                               double queueLengthMm);

// What the question says: both papers named.
std::string PaperLackedQuestion(const std::string& queue, double widthMm, double lengthMm, double queueWidthMm,
                                double queueLengthMm);
