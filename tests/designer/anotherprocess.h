// A template read back by another process, as a later run of the program
// reads it from the disk: the child reads the file and hands back the
// record as plain template text.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "designer/cardtemplate.h"

namespace cardtest {

inline CardTemplate ReadTemplateInAnotherProcess(const std::string& path) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string text;
    try {
      text = FormatCardTemplate(LoadCardTemplate(path));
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
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the reader failed on " + path);
  return ParseCardTemplate(text);
}

}  // namespace cardtest
