#include "platform/report/printsystem.h"

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "platform/dialogs/commdlg.h"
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

// A destination's queue and instance ("office/duplex": "office" and
// "duplex"); a queue's name never holds a slash.
struct TDestName {
  std::string Queue, Instance;
};
TDestName SplitDest(const std::string& dest) {
  const size_t slash = dest.find('/');
  if (slash == std::string::npos) return {dest, std::string()};
  return {dest.substr(0, slash), dest.substr(slash + 1)};
}

std::string DestName(const cups_dest_t& dest) {
  return dest.instance ? std::string(dest.name) + "/" + dest.instance : std::string(dest.name);
}

struct TDestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using TDest = std::unique_ptr<cups_dest_t, TDestFree>;

// The destination with the options the user saved for it, as lp reads it.
TDest NamedDest(http_t* http, const std::string& dest) {
  const TDestName name = SplitDest(dest);
  return TDest(cupsGetNamedDest(http, name.Queue.c_str(), name.Instance.empty() ? nullptr : name.Instance.c_str()));
}

std::string QueueUri(const std::string& dest) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   SplitDest(dest).Queue.c_str());
  return uri;
}

// The default the user's own settings name, as lp looks for it: LPDEST,
// else PRINTER (but "lp"), else the Default line of the user's lpoptions.
std::string UserNamedDefault() {
  const char* env = std::getenv("LPDEST");
  if (!env || !*env) env = std::getenv("PRINTER");
  if (env && *env && std::strcmp(env, "lp") != 0) return env;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::string();
  std::ifstream lpoptions(std::string(home) + "/.cups/lpoptions");
  std::string word, named;
  while (lpoptions >> word) {
    if (word == "Default" || word == "default") lpoptions >> named;
    std::getline(lpoptions, word);
  }
  return named;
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

// What the scheduler says about a queue's state: its message, else its
// reasons but the ones that only repeat the state.
std::string StateReason(ipp_t* attributes) {
  if (ipp_attribute_t* message = ippFindAttribute(attributes, "printer-state-message", IPP_TAG_TEXT)) {
    std::string text = ippGetString(message, 0, nullptr);
    if (!text.empty()) return text;
  }
  std::string reasons;
  if (ipp_attribute_t* a = ippFindAttribute(attributes, "printer-state-reasons", IPP_TAG_KEYWORD))
    for (int i = 0; i < ippGetCount(a); ++i) {
      const std::string reason = ippGetString(a, i, nullptr);
      if (reason == "none" || reason == "paused") continue;
      reasons += (reasons.empty() ? "" : "、") + reason;
    }
  return reasons;
}

// The options the user saved for `queue` (lpoptions), as every client of
// the print system reads them; none that only describe the printer.
std::vector<std::pair<std::string, std::string>> SavedOptions(http_t* http, const std::string& queue) {
  std::vector<std::pair<std::string, std::string>> saved;
  const TDest dest = NamedDest(http, queue);
  if (!dest) return saved;
  for (int i = 0; i < dest->num_options; ++i) {
    const std::string name = dest->options[i].name;
    if (name.rfind("printer-", 0) == 0 || name.rfind("marker-", 0) == 0 || name == "device-uri" ||
        name == "auth-info-required")
      continue;
    saved.emplace_back(name, dest->options[i].value);
  }
  return saved;
}

// The known paper a media name means (PWG, its IPP, legacy or PPD names);
// a list of media (media=A5,Tray1) names the first.
pwg_media_t* KnownPaper(const std::string& media) {
  const std::string name = media.substr(0, media.find(','));
  if (name.empty()) return nullptr;
  pwg_media_t* paper = pwgMediaForPWG(name.c_str());
  if (!paper) paper = pwgMediaForLegacy(name.c_str());
  if (!paper) paper = pwgMediaForPPD(name.c_str());
  return paper && paper->width > 0 && paper->length > 0 ? paper : nullptr;
}

// Hundredths of a millimetre as millimetres, within 0..100 mm.
double MarginMm(int hundredths) { return std::clamp(hundredths, 0, 10000) / 100.0; }

}  // namespace

TPrintQueues ReadPrintQueues() {
  TPrintQueues queues;
  THttp http = Connect();
  if (!http) return queues;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  const char* wanted[] = {"printer-name", "printer-info"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  TIpp response(cupsDoRequest(http.get(), request, "/"));
  // A scheduler with no queue answers "not found", which is an answer.
  queues.SystemRunning = response != nullptr || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
  if (!response) return queues;
  // One group of attributes a queue.
  std::string name, description;
  auto take = [&] {
    if (!name.empty()) {
      queues.Names.push_back(name);
      queues.Descriptions.push_back(description);
    }
    name.clear();
    description.clear();
  };
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
    const char* attribute = ippGetName(a);
    if (!attribute) {
      take();
    } else if (std::strcmp(attribute, "printer-name") == 0 && ippGetValueTag(a) == IPP_TAG_NAME) {
      name = ippGetString(a, 0, nullptr);
    } else if (std::strcmp(attribute, "printer-info") == 0 && ippGetValueTag(a) == IPP_TAG_TEXT) {
      description = ippGetString(a, 0, nullptr);
    }
  }
  take();
  // The instances the user saved (lpoptions), each after its queue.
  std::map<std::string, std::vector<std::string>> instances;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http.get(), &dests);
  for (int i = 0; i < count; ++i)
    if (dests[i].instance) instances[dests[i].name].push_back(DestName(dests[i]));
  cupsFreeDests(count, dests);
  TPrintQueues listed = queues;
  listed.Names.clear();
  listed.Descriptions.clear();
  for (size_t i = 0; i < queues.Names.size(); ++i) {
    listed.Names.push_back(queues.Names[i]);
    listed.Descriptions.push_back(queues.Descriptions[i]);
    for (const std::string& instance : instances[queues.Names[i]]) {
      listed.Names.push_back(instance);
      listed.Descriptions.push_back(queues.Descriptions[i]);
    }
  }
  // The default as every client of the print system takes it: the user's
  // (LPDEST, PRINTER, lpoptions), else the scheduler's. One the user's
  // settings name that does not exist is no default: lp refuses it.
  if (TDest chosen{cupsGetNamedDest(http.get(), nullptr, nullptr)}) {
    const std::string name = DestName(*chosen);
    if (std::find(listed.Names.begin(), listed.Names.end(), name) != listed.Names.end()) listed.Default = name;
  } else if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
    listed.MissingDefault = UserNamedDefault();
  }
  return listed;
}

TQueueStatus QueueStatus(const std::string& queue) {
  TQueueStatus status;
  THttp http = Connect();
  if (!http) return status;
  TIpp attributes = QueueAttributes(
      http.get(), queue, {"printer-is-accepting-jobs", "printer-state", "printer-state-message", "printer-state-reasons"});
  if (!attributes) {
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) status.State = TQueueState::Missing;
    return status;
  }
  status.Reason = StateReason(attributes.get());
  ipp_attribute_t* accepting = ippFindAttribute(attributes.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  ipp_attribute_t* state = ippFindAttribute(attributes.get(), "printer-state", IPP_TAG_ENUM);
  if (accepting && !ippGetBoolean(accepting, 0))
    status.State = TQueueState::Rejecting;
  else if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
    status.State = TQueueState::Stopped;
  else
    status.State = TQueueState::Ready;
  return status;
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
  return PpdResolution(http.get(), SplitDest(queue).Queue);
}

bool QueuePaper(const std::string& queue, double& widthMm, double& lengthMm) {
  THttp http = Connect();
  if (!http) return false;
  pwg_media_t* paper = nullptr;
  if (const TDest dest = NamedDest(http.get(), queue))
    if (const char* saved = cupsGetOption("media", dest->num_options, dest->options)) paper = KnownPaper(saved);
  if (!paper) {
    TIpp attributes = QueueAttributes(http.get(), queue, {"media-default"});
    ipp_attribute_t* media = attributes ? ippFindAttribute(attributes.get(), "media-default", IPP_TAG_ZERO) : nullptr;
    const char* name = media ? ippGetString(media, 0, nullptr) : nullptr;
    if (name) paper = KnownPaper(name);
  }
  if (!paper) return false;
  widthMm = std::min(paper->width, paper->length) / 100.0;
  lengthMm = std::max(paper->width, paper->length) / 100.0;
  return true;
}

bool QueueMargins(const std::string& queue, double widthMm, double lengthMm, TQueueMargins& margins) {
  THttp http = Connect();
  if (!http) return false;
  // The queue's entry for that paper (a PPD's imageable area of the size,
  // a printer's media-col-database).
  if (const TDest dest = NamedDest(http.get(), queue)) {
    cups_dinfo_t* info = cupsCopyDestInfo(http.get(), dest.get());
    cups_size_t size{};
    const bool found = info && cupsGetDestMediaBySize(http.get(), dest.get(), info, int(std::lround(widthMm * 100)),
                                                      int(std::lround(lengthMm * 100)), CUPS_MEDIA_FLAGS_DEFAULT, &size);
    cupsFreeDestInfo(info);
    if (found) {
      margins = {MarginMm(size.left), MarginMm(size.top), MarginMm(size.right), MarginMm(size.bottom)};
      return true;
    }
  }
  TIpp attributes = QueueAttributes(http.get(), queue, {"media-col-default"});
  ipp_attribute_t* media =
      attributes ? ippFindAttribute(attributes.get(), "media-col-default", IPP_TAG_BEGIN_COLLECTION) : nullptr;
  ipp_t* col = media ? ippGetCollection(media, 0) : nullptr;
  if (!col) return false;
  // Hundredths of a millimetre; a side the printer says nothing of is 0.
  auto side = [col](const char* name) {
    ipp_attribute_t* a = ippFindAttribute(col, name, IPP_TAG_INTEGER);
    return a ? MarginMm(ippGetInteger(a, 0)) : 0.0;
  };
  margins = {side("media-left-margin"), side("media-top-margin"), side("media-right-margin"),
             side("media-bottom-margin")};
  return true;
}

namespace {

// Whether the queue takes a size of the user's `width` x `length`
// (hundredths of a millimetre, short side first): a size within one of the
// ranges of its media-size-supported, whatever paper of that size is named.
bool TakesOwnSize(http_t* http, const std::string& queue, int width, int length) {
  const TIpp attributes = QueueAttributes(http, queue, {"media-size-supported"});
  ipp_attribute_t* sizes =
      attributes ? ippFindAttribute(attributes.get(), "media-size-supported", IPP_TAG_BEGIN_COLLECTION) : nullptr;
  for (int i = 0; sizes && i < ippGetCount(sizes); ++i) {
    ipp_t* size = ippGetCollection(sizes, i);
    ipp_attribute_t* x = ippFindAttribute(size, "x-dimension", IPP_TAG_RANGE);
    ipp_attribute_t* y = ippFindAttribute(size, "y-dimension", IPP_TAG_RANGE);
    if (!x || !y) continue;
    int widest = 0, longest = 0;
    const int narrowest = ippGetRange(x, 0, &widest), shortest = ippGetRange(y, 0, &longest);
    if (width >= narrowest && width <= widest && length >= shortest && length <= longest) return true;
  }
  return false;
}

}  // namespace

bool QueueOffersPaper(const std::string& queue, double widthMm, double lengthMm) {
  THttp http = Connect();
  if (!http) return true;
  const TDest dest = NamedDest(http.get(), queue);
  if (!dest) return true;
  cups_dinfo_t* info = cupsCopyDestInfo(http.get(), dest.get());
  if (!info) return true;
  // Media a printer offers: its list, and custom sizes within its range.
  const bool says = cupsFindDestSupported(http.get(), dest.get(), info, CUPS_MEDIA) != nullptr;
  cups_size_t size{};
  const int width = int(std::lround(std::min(widthMm, lengthMm) * 100));
  const int length = int(std::lround(std::max(widthMm, lengthMm) * 100));
  // A size that is also a named paper the queue does not list is found
  // by name only: the queue's own sizes are asked besides.
  const bool offered =
      cupsGetDestMediaBySize(http.get(), dest.get(), info, width, length, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0 ||
      TakesOwnSize(http.get(), queue, width, length);
  cupsFreeDestInfo(info);
  return offered || !says;
}

std::string PaperName(double widthMm, double lengthMm) {
  const double shortSide = std::min(widthMm, lengthMm), longSide = std::max(widthMm, lengthMm);
  char size[64];
  std::snprintf(size, sizeof size, "%g x %g mm", std::round(shortSide * 10) / 10, std::round(longSide * 10) / 10);
  const int width = int(std::lround(shortSide * 100)), length = int(std::lround(longSide * 100));
  const pwg_media_t* paper = pwgMediaForSize(width, length);
  // Only the papers the page setup names; a size the user typed is named
  // as typed, whatever the print system calls a paper of that size.
  if (PaperCodeOfSize(width, length) == DMPAPER_USER) return size;
  if (!paper || !paper->ppd || std::strncmp(paper->pwg, "custom_", 7) == 0) return size;
  return std::string(paper->ppd) + " (" + size + ")";
}

std::string QueueStateMessage(const std::string& queue, const TQueueStatus& status) {
  const std::string why = status.Reason.empty() ? std::string() : "（" + status.Reason + "）";
  switch (status.State) {
    case TQueueState::Missing:
      return "找不到打印机“" + queue +
             "”，它可能已被删除。\n请在“打印机设置”中选择另一台打印机，或选择 PDF 打印到文件。";
    case TQueueState::Rejecting:
      return "打印机“" + queue + "”现在不接受打印作业" + why +
             "。\n请在打印系统中让它接受作业，或在“打印机设置”中选择另一台打印机，然后再打印。";
    case TQueueState::NoSystem:
      return "打印系统没有运行，无法打印到“" + queue +
             "”。\n请启动打印服务(CUPS)后再打印，或在“打印机设置”中选择 PDF 打印到文件。";
    case TQueueState::Ready:
    case TQueueState::Stopped:
      break;
  }
  return std::string();
}

std::string StoppedQueueMessage(const std::string& queue, int job, const std::string& reason) {
  return "打印机“" + queue + "”已停止" + (reason.empty() ? std::string() : "（" + reason + "）") + "。\n作业 " +
         std::to_string(job) + " 已送到打印机，等打印机重新启动后才会打印。";
}

int SendPdfJob(const TPdfJob& job, TQueueStatus* status) {
  const TQueueStatus now = QueueStatus(job.Queue);
  if (!now.TakesJobs()) throw EPrinter(QueueStateMessage(job.Queue, now));
  if (status) *status = now;
  THttp http = Connect();
  if (!http) throw EPrinter(QueueStateMessage(job.Queue, TQueueStatus()));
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
  // What the user saved for the queue goes along where the print sets
  // nothing of its own.
  for (const auto& [name, value] : SavedOptions(http.get(), job.Queue))
    if (!cupsGetOption(name.c_str(), count, options)) count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  const std::string title = job.Title.empty() ? "Cardwright" : job.Title;
  const std::string queue = SplitDest(job.Queue).Queue;
  const int id = cupsCreateJob(http.get(), queue.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (id <= 0) throw refused(cupsLastErrorString());
  if (cupsStartDocument(http.get(), queue.c_str(), id, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http.get(), queue.c_str(), id, 0);
    throw refused(cupsLastErrorString());
  }
  char buffer[65536];
  size_t read = 0;
  bool written = true;
  while (written && (read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    written = cupsWriteRequestData(http.get(), buffer, read) == HTTP_STATUS_CONTINUE;
  const bool finished = cupsFinishDocument(http.get(), queue.c_str()) <= IPP_STATUS_OK_CONFLICTING;
  if (!written || std::ferror(file) || !finished) {
    const std::string why = cupsLastErrorString();
    cupsCancelJob2(http.get(), queue.c_str(), id, 0);
    throw refused(why);
  }
  return id;
}
