// A long document written into a PDF file on several threads. Its pages
// are split into runs of neighbouring pages; each run is drawn by one of
// the threads into a file of its own in the program's temporary folder, and
// the runs are then joined in page order (pdfjoin.h).
#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class TPdfFinish;

// Runs of neighbouring pages are at least this long: each run keeps its own
// copy of the fonts and pictures it uses.
constexpr int kLeastPagesPerPdfRun = 8;
// And at most this long: the PDF writer keeps an entry for every object and
// picture of its file until the file ends, so a long document's runs are
// cut short and each thread takes the next run when it is done.
constexpr int kMostPagesPerPdfRun = 1000;
// A document is drawn on at most this many threads at once: Qt draws text
// under one lock for the whole program (its font engines), and a card's
// page is mostly text, so more threads wait for each other rather than
// draw.
constexpr int kMostPdfThreads = 4;
// A document shorter than this is drawn on one thread less: each run's
// writer sets up its fonts and heap and takes the text lock the others
// wait on, which a short run does not win back (measured at 125 pages of
// cards: as fast on three threads, for less CPU).
constexpr int kPagesForMostPdfThreads = 250;

struct TPdfRunsSetup {
  QPageLayout Layout;  // paper and orientation, no margins
  int Dpi = 300;       // painter pixels an inch
  QString Title;
  int MostPagesARun = kMostPagesPerPdfRun;
};

// How many threads draw `pages` pages when `threads` may (at least one, at
// most kMostPdfThreads, one less below kPagesForMostPdfThreads pages).
int PdfRunCount(int pages, int threads);

// Draws `pages` pages on `threads` threads in runs of at most
// setup.MostPagesARun pages (whole rounds of one run a thread; the calling
// thread draws the first), page k by draw(k, painter) on a PDF painter of
// `setup`, joins them into one file in the temporary folder and
// hands its name to `finish`, which makes of it what the caller needs.
// `progress` hears how many pages are drawn, on the calling thread only (a
// few times a second while other threads draw); when it answers false the
// runs stop and EAbort is raised before anything is joined. Rethrows the
// first exception a drawing threw once every run has stopped; throws
// EPrinter when a run's file cannot be written or joined, or `finish`
// answers false. Every file it made is gone afterwards. With `finishing`,
// the join and `finish` run through it (counted, on a thread of their own
// while the calling thread answers the user: pdffinish.h).
using TPdfRunsProgress = std::function<bool(int drawn)>;
void WritePdfInRuns(int pages, int threads, const TPdfRunsSetup& setup,
                    const std::function<void(int page, QPainter& painter)>& draw,
                    const std::function<bool(const std::string& joined)>& finish,
                    const TPdfRunsProgress& progress = {}, TPdfFinish* finishing = nullptr);
