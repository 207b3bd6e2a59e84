// The system's print queues, reached through the print system's client
// library (CUPS): which queues there are, which is the default, whether a
// queue takes jobs, its resolution, and handing it a PDF document as a job.
// The scheduler is the one every client of the print system reaches
// (CUPS_SERVER chooses another, as the tests do).
#pragma once

#include <string>
#include <vector>

struct TPrintQueues {
  bool SystemRunning = false;  // false: no scheduler answered
  std::vector<std::string> Names;
  std::string Default;  // empty when there is none
};

// Asks the scheduler afresh every time.
TPrintQueues ReadPrintQueues();

enum class TQueueState { Ready, Missing, Rejecting, NoSystem };

// Whether `queue` would take a job now.
TQueueState QueueState(const std::string& queue);

// The queue's own resolution in dots an inch, from its attributes or its
// PPD; 0 when it says none.
int QueueResolution(const std::string& queue);

struct TPdfJob {
  std::string Queue, File, Title;
  int Copies = 1;
  double PaperWidthMm = 210, PaperLengthMm = 297;  // the paper upright
};

// Hands `job.File` to the queue as one job of type application/pdf;
// answers the job's number. Throws EPrinter with the reason (in the user's
// language) when the job did not reach the queue.
int SendPdfJob(const TPdfJob& job);

// The user's message for a queue that cannot take a job now.
std::string QueueStateMessage(const std::string& queue, TQueueState state);
