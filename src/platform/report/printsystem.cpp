#include "platform/report/printsystem.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/report/printers.h"

namespace {

struct THttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using THttp = std::unique_ptr<http_t, THttpClose>;
struct TIppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using TIpp = std::unique_ptr<ipp_t, TIppDelete>;

// A connection to the scheduler, or none when it does not answer.
THttp Connect() {
  return THttp(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr));
}

std::string QueueUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   queue.c_str());
  return uri;
}

TIpp QueueAttributes(http_t* http, const std::string& queue, std::vector<const char*> wanted) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, QueueUri(queue).c_str());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(wanted.size()), nullptr,
                wanted.data());
  TIpp response(cupsDoRequest(http, request, "/"));
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) return nullptr;
  return response;
}

// The resolution the queue's PPD names as its default ("*DefaultResolution:
// 300dpi"); 0 when it has none.
int PpdResolution(http_t* http, const std::string& queue) {
  char file[1024] = "";
  time_t modified = 0;
  // The PPD call is the one way to read a queue's PPD as it stands.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const http_status_t got = cupsGetPPD3(http, queue.c_str(), &modified, file, sizeof file);
#pragma GCC diagnostic pop
  if (got != HTTP_STATUS_OK) return 0;
  int dpi = 0;
  if (FILE* ppd = std::fopen(file, "r")) {
    char line[512];
    while (dpi == 0 && std::fgets(line, sizeof line, ppd))
      if (std::strncmp(line, "*DefaultResolution:", 19) == 0) std::sscanf(line + 19, " %d", &dpi);
    std::fclose(ppd);
  }
  std::remove(file);
  return dpi > 0 && dpi <= 9600 ? dpi : 0;
}

}  // namespace

TPrintQueues ReadPrintQueues() {
  TPrintQueues queues;
  THttp http = Connect();
  if (!http) return queues;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  TIpp response(cupsDoRequest(http.get(), request, "/"));
  queues.SystemRunning = response != nullptr;
  if (!response) return queues;
  for (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME); a;
       a = ippFindNextAttribute(response.get(), "printer-name", IPP_TAG_NAME))
    queues.Names.push_back(ippGetString(a, 0, nullptr));
  // The user's own default (lpoptions) first, then the scheduler's; only a
  // queue that exists counts.
  if (const char* name = cupsGetDefault2(http.get()))
    for (const std::string& queue : queues.Names)
      if (queue == name) queues.Default = queue;
  return queues;
}

TQueueState QueueState(const std::string& queue) {
  THttp http = Connect();
  if (!http) return TQueueState::NoSystem;
  TIpp attributes = QueueAttributes(http.get(), queue, {"printer-is-accepting-jobs", "printer-state"});
  if (!attributes) return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? TQueueState::Missing : TQueueState::NoSystem;
  ipp_attribute_t* accepting = ippFindAttribute(attributes.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !ippGetBoolean(accepting, 0)) return TQueueState::Rejecting;
  return TQueueState::Ready;
}

int QueueResolution(const std::string& queue) {
  THttp http = Connect();
  if (!http) return 0;
  if (TIpp attributes = QueueAttributes(http.get(), queue, {"printer-resolution-default"})) {
    if (ipp_attribute_t* a = ippFindAttribute(attributes.get(), "printer-resolution-default", IPP_TAG_RESOLUTION)) {
      int y = 0;
      ipp_res_t units = IPP_RES_PER_INCH;
      int x = ippGetResolution(a, 0, &y, &units);
      if (units == IPP_RES_PER_CM) x = int(x * 2.54 + 0.5);
      if (x > 0 && x <= 9600) return x;
    }
  }
  return PpdResolution(http.get(), queue);
}

std::string QueueStateMessage(const std::string& queue, TQueueState state) {
  switch (state) {
    case TQueueState::Missing:
      return "找不到打印机“" + queue +
             "”，它可能已被删除。\n请在“打印机设置”中选择另一台打印机，或选择 PDF 打印到文件。";
    case TQueueState::Rejecting:
      return "打印机“" + queue +
             "”现在不接受打印作业。\n请在打印系统中让它接受作业，或在“打印机设置”中选择另一台打印机，然后再打印。";
    case TQueueState::NoSystem:
      return "打印系统没有运行，无法打印到“" + queue +
             "”。\n请启动打印服务(CUPS)后再打印，或在“打印机设置”中选择 PDF 打印到文件。";
    case TQueueState::Ready:
      break;
  }
  return std::string();
}

int SendPdfJob(const TPdfJob& job) {
  const TQueueState state = QueueState(job.Queue);
  if (state != TQueueState::Ready) throw EPrinter(QueueStateMessage(job.Queue, state));
  THttp http = Connect();
  if (!http) throw EPrinter(QueueStateMessage(job.Queue, TQueueState::NoSystem));
  auto refused = [&job](const std::string& why) {
    return EPrinter("打印作业没有送到打印机“" + job.Queue + "”：" + why + "\n请检查打印机后再打印。");
  };
  FILE* file = std::fopen(job.File.c_str(), "rb");
  if (!file) throw refused("无法读取打印文档");
  std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);

  cups_option_t* options = nullptr;
  int count = 0;
  count = cupsAddIntegerOption("copies", std::max(1, job.Copies), count, &options);
  // Copies of a document of several pages come out one whole copy after
  // another, as a printed document's copies do.
  count = cupsAddOption("multiple-document-handling", "separate-documents-collated-copies", count, &options);
  if (pwg_media_t* media = pwgMediaForSize(int(job.PaperWidthMm * 100 + 0.5), int(job.PaperLengthMm * 100 + 0.5)))
    count = cupsAddOption("media", media->pwg, count, &options);
  const std::string title = job.Title.empty() ? "Cardwright" : job.Title;
  const int id = cupsCreateJob(http.get(), job.Queue.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (id <= 0) throw refused(cupsLastErrorString());
  if (cupsStartDocument(http.get(), job.Queue.c_str(), id, title.c_str(), CUPS_FORMAT_PDF, 1) !=
      HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http.get(), job.Queue.c_str(), id, 0);
    throw refused(cupsLastErrorString());
  }
  char buffer[65536];
  size_t read = 0;
  bool written = true;
  while (written && (read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    written = cupsWriteRequestData(http.get(), buffer, read) == HTTP_STATUS_CONTINUE;
  const bool finished = cupsFinishDocument(http.get(), job.Queue.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  if (!written || std::ferror(file) || !finished) {
    const std::string why = cupsLastErrorString();
    cupsCancelJob2(http.get(), job.Queue.c_str(), id, 0);
    throw refused(why);
  }
  return id;
}
