// Runs a program on a pseudo-terminal, as a user at a terminal would: what is typed goes in
// all at once once the program has shown something (its first prompt; the terminal keeps the
// rest until read), and what the program writes comes back.
#pragma once

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace sdf::test {

struct TerminalResult {
  int Code = -1;
  std::string Screen;  // stdout and stderr as the terminal showed them
};

inline TerminalResult RunOnTerminal(const std::filesystem::path& folder,
                                    const std::filesystem::path& program,
                                    const std::vector<std::string>& args, const std::string& typed) {
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (chdir(folder.c_str()) == 0) execv(program.c_str(), argv.data());
    _exit(127);
  }
  TerminalResult r;
  if (child < 0) return r;
  char buffer[4096];
  ssize_t got = read(master, buffer, sizeof buffer);
  if (got > 0) r.Screen.append(buffer, static_cast<std::size_t>(got));
  if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return r;
  while ((got = read(master, buffer, sizeof buffer)) > 0) r.Screen.append(buffer, static_cast<std::size_t>(got));
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace sdf::test
