// The system's print queues, reached through the print system's client
// library (CUPS): which queues there are with their descriptions, which is
// the user's default, whether a queue takes jobs and prints them, its
// resolution and paper, and handing it a PDF document as a job. The
// scheduler is the one every client of the print system reaches
// (CUPS_SERVER chooses another, as the tests do); the user's default and
// saved options are the ones every client takes (lpoptions).
//
// A destination is a queue, or an instance of one the user saved with
// lpoptions ("officeA4/duplex": the queue, a slash, the instance), as lp
// and lpstat name it; every call below takes either.
#pragma once

#include <string>
#include <vector>

struct TPrintQueues {
  bool SystemRunning = false;  // false: no scheduler answered
  // The queues, each followed by the instances the user saved of it.
  std::vector<std::string> Names;
  std::vector<std::string> Descriptions;  // beside Names; empty when a queue has none
  // The user's default destination (LPDEST/PRINTER, lpoptions), else the
  // scheduler's; empty when there is none.
  std::string Default;
  // A destination the user's settings name as the default that does not
  // exist (lp and lpstat refuse it); empty otherwise.
  std::string MissingDefault;
};

// Asks the scheduler afresh every time.
TPrintQueues ReadPrintQueues();

// Stopped: the queue takes jobs but holds them until it is started again.
enum class TQueueState { Ready, Stopped, Missing, Rejecting, NoSystem };

struct TQueueStatus {
  TQueueState State = TQueueState::NoSystem;
  // What the scheduler says about the queue (printer-state-message, else
  // its state reasons); empty when it says nothing.
  std::string Reason;
  // Whether a job handed to the queue now is taken.
  bool TakesJobs() const { return State == TQueueState::Ready || State == TQueueState::Stopped; }
};

// Whether `queue` would take a job now, and print it.
TQueueStatus QueueStatus(const std::string& queue);

// The queue's own resolution in dots an inch, from its attributes or its
// PPD; 0 when it says none.
int QueueResolution(const std::string& queue);

// The destination's default paper in millimetres, short side then long
// side, as lp takes it: the paper the user saved for it (lpoptions -o
// media=...), else the queue's default; false when it names none the
// program knows.
bool QueuePaper(const std::string& queue, double& widthMm, double& lengthMm);

// The margins the queue's printer cannot print on, in millimetres, on the
// paper upright (its top the paper's top edge as it feeds); false when it
// says none.
struct TQueueMargins {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// On paper of that size (its media entry), else on its default paper.
bool QueueMargins(const std::string& queue, double widthMm, double lengthMm, TQueueMargins& margins);

// Whether the destination offers paper of that size (millimetres, either
// way round): one of its media-supported, or a size of the user's within
// the range it takes. True when it does not say what it offers.
bool QueueOffersPaper(const std::string& queue, double widthMm, double lengthMm);

// A paper as the user knows it: "A4 (210 x 297 mm)", or its size alone.
std::string PaperName(double widthMm, double lengthMm);

struct TPdfJob {
  std::string Queue, File, Title;
  int Copies = 1;
  double PaperWidthMm = 210, PaperLengthMm = 297;  // the paper upright
};

// Hands `job.File` to the queue as one job of type application/pdf, with
// the options the user saved for the destination (its instance's when it
// names one) under the ones the job sets, as lp does;
// answers the job's number and, in `status`, the queue's state as the job
// went. Throws EPrinter with the reason (in the user's language) when the
// job did not reach the queue.
int SendPdfJob(const TPdfJob& job, TQueueStatus* status = nullptr);

// The user's message for a queue that cannot take a job now.
std::string QueueStateMessage(const std::string& queue, const TQueueStatus& status);
// The user's message for a job that a stopped queue holds.
std::string StoppedQueueMessage(const std::string& queue, int job, const std::string& reason);
