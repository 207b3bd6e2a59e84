// A template read back by another process, as a later run of the program
// reads it from the disk: the child reads the file and hands back the
// record as plain template text.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "designer/cardtemplate.h"

namespace cardtest {

// Each file read by one child, in order: a table of cases saved one file a
// row costs one process, not one a row.
inline std::vector<CardTemplate> ReadTemplatesInAnotherProcess(const std::vector<std::string>& paths) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string text;
    try {
      // Each record after its length, so that the parent can part them.
      for (const std::string& path : paths) {
        const std::string one = FormatCardTemplate(LoadCardTemplate(path));
        text += std::to_string(one.size()) + "\n" + one;
      }
    } catch (...) {
      _exit(2);
    }
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(pipeEnds[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(3);
      done += size_t(n);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the reader failed on " + (paths.empty() ? std::string() : paths[0]));
  std::vector<CardTemplate> designs;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const size_t size = std::stoul(text.substr(at, end - at));
    designs.push_back(ParseCardTemplate(std::string_view(text).substr(end + 1, size)));
    at = end + 1 + size;
  }
  if (designs.size() != paths.size()) throw std::runtime_error("the reader handed back too few templates");
  return designs;
}

inline CardTemplate ReadTemplateInAnotherProcess(const std::string& path) {
  return ReadTemplatesInAnotherProcess({path}).front();
}

}  // namespace cardtest
