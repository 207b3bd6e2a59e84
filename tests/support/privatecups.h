// A print scheduler of the test's own (privatecups.py): started with the
// object and stopped when it goes; the client library is pointed at it
// while a test prints (Use) and back at the run's socket no one listens on
// afterwards (Leave).
#pragma once

#include <cups/cups.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/testenv.h"

namespace cwtest {

class PrivateCups {
 public:
  PrivateCups() {
    const char* server = std::getenv("CUPS_SERVER");
    noSystem_ = server ? server : "";
    // The scheduler's filters run as another user, who must reach the
    // folder: not below the run's private one.
    std::string pattern = "/tmp/cwcups-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      why_ = "no folder for the scheduler";
      return;
    }
    folder_ = pattern;
    chmod(folder_.c_str(), 0755);
    why_ = Run("check");
    if (why_.rfind("ok", 0) != 0) return;
    const std::string socket = Run("start");
    started_ = socket.find("cups.sock") != std::string::npos;
    why_ = started_ ? std::string() : socket;
  }
  ~PrivateCups() {
    if (started_) Run("stop");
    Leave();
    std::error_code ignored;
    if (!folder_.empty() && !std::getenv("CW_KEEP_TEST_FILES")) std::filesystem::remove_all(folder_, ignored);
  }
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool Started() const { return started_; }
  // Why it did not start.
  const std::string& Why() const { return why_; }
  // Adds the queue that lays pages out at 1,200 dpi; its name.
  std::string AddFineQueue() {
    std::string name = Run("fine");
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    return name;
  }
  // Adds a PDF queue with a description (none when empty) and lpadmin's
  // options ("-o PageSize=A5"); false when it was not added.
  bool AddQueue(const std::string& name, const std::string& description, const std::string& options = "") {
    std::string said = Run("add", " '" + name + "' '" + description + "' " + options);
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    return said == name;
  }
  // Adds a PDF queue whose printer cannot print the given millimetres
  // along each edge (its PPD's hardware margins); false when not added.
  bool AddMarginsQueue(const std::string& name, double left, double top, double right, double bottom) {
    std::string said = Run("margins", " '" + name + "' " + std::to_string(left) + " " + std::to_string(top) + " " +
                                          std::to_string(right) + " " + std::to_string(bottom));
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    return said == name;
  }
  // Adds a PDF queue that offers only `paper` (its PPD name, "A5") and no
  // size of the user's; false when not added.
  bool AddPaperQueue(const std::string& name, const std::string& paper) {
    std::string said = Run("paper", " '" + name + "' '" + paper + "'");
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    return said == name;
  }
  // Stops the scheduler and starts it again on the queues it had, as a
  // restart of the print system does.
  void Halt() { Run("halt"); }
  bool Resume() { return Run("resume").find("cups.sock") != std::string::npos; }
  const std::string& Folder() const { return folder_; }
  std::string Socket() const { return (std::filesystem::path(folder_) / "cups.sock").string(); }
  // The client library reads CUPS_SERVER once; it is told again here.
  void Use() { Point(Socket()); }
  void Leave() { Point(noSystem_); }
  // The PDF the PDF queue wrote for `job`, once written whole; what went
  // wrong otherwise.
  std::string Output(int job) {
    return Shell("/usr/bin/python3 -c \"import sys; sys.path.insert(0, '" + Helper().parent_path().string() +
                 "'); import privatecups as p; print(p.PrivateCups('" + folder_ + "').wait_output(" +
                 std::to_string(job) + "), end='')\" 2>&1");
  }

  // Runs an administration command (lpadmin, cupsreject...) on this
  // scheduler.
  void Admin(const std::string& args) { Shell("CUPS_SERVER=" + Socket() + " " + args + " 2>&1"); }

  static std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  }

 private:
  static std::filesystem::path Helper() {
    return (DataPath("") / ".." / "support" / "privatecups.py").lexically_normal();
  }
  static void Point(const std::string& server) {
    setenv("CUPS_SERVER", server.c_str(), 1);
    cupsSetServer(nullptr);
  }
  std::string Run(const std::string& command, const std::string& arguments = "") {
    return Shell("/usr/bin/python3 " + Helper().string() + " " + command + " " + folder_ + arguments + " 2>&1");
  }

  std::string folder_;
  std::string noSystem_;  // the run's socket no one listens on (testenv.cpp)
  std::string why_;
  bool started_ = false;
};

// One attribute of job `job` as the scheduler keeps it ("" when it has none).
inline std::string JobAttribute(int job, const char* name) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::string value;
  if (ipp_attribute_t* a = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr) {
    char text[1024];
    ippAttributeString(a, text, sizeof text);
    value = text;
  }
  ippDelete(response);
  return value;
}

// A test suite sharing one scheduler, started before its first test; each
// test skips (saying why) when it did not start.
template <class Base>
class WithPrivateCups : public Base {
 protected:
  static void SetUpTestSuite() { cups_ = new PrivateCups; }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }
  static inline PrivateCups* cups_ = nullptr;
};

}  // namespace cwtest
