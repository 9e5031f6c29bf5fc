/*
 * Starts other programs with their standard streams on pipes, using posix_spawn and the current
 * environment. TChildProcess keeps one child running: WriteLine and Ask feed its input, while
 * ReadLine and ReadAll drain its output through the pending_ buffer, so the two kinds of read can
 * be mixed without losing bytes. Wait reaps the child, and Kill only sends the signal, so Wait
 * must still follow it. CloseInput should come before a wait for a child that reads until its
 * input ends, as the destructor does. RunProgram runs a program to its end, collecting standard
 * output and standard error apart. SelfPath and BinaryDirectory locate the running executable.
 */
#include "tools/cairn/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

// The process's own environment, passed to each child unchanged.
extern char** environ;

namespace cairn::tool {

TChildProcess::TChildProcess(const std::vector<std::string>& argv) {
  int in_pipe[2];
  int out_pipe[2];
  // Close-on-exec: a child that another thread starts meanwhile must not
  // keep this child's pipes open, or reading to their end would wait for it.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the new descriptor, so descriptors 0 and 1 survive the exec while
  // the pipe descriptors themselves close.
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // posix_spawn does not search PATH, so argv[0] must be a path to the program. The char pointers
  // in args point into argv's strings.
  int error = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends, so the child holds the only write end of the output pipe
  // and reads see end of file once it exits.
  close(in_pipe[0]);
  close(out_pipe[1]);
  input_ = in_pipe[1];
  output_ = out_pipe[0];
  if (error != 0) throw std::runtime_error("posix_spawn failed for " + argv[0]);
}

// Input is closed first so that a child reading until end of input can finish. Output stays open
// through the wait, so a child still writing does not meet a closed pipe.
TChildProcess::~TChildProcess() {
  CloseInput();
  if (pid_ > 0) Wait();
  if (output_ >= 0) close(output_);
}

// Lines arrive in 256-byte reads and may split across them. With pending_ holding "ab\ncd", this
// returns "ab" and keeps "cd". At end of file or on a read error it returns whatever is left, and
// empty on later calls.
std::string TChildProcess::ReadLine() {
  for (;;) {
    size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    char buffer[256];
    ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) {
      std::string rest;
      rest.swap(pending_);
      return rest;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

// Starts from pending_ so that lines already buffered by ReadLine are kept. It reads until every
// write end is closed, normally when the child exits.
std::string TChildProcess::ReadAll() {
  std::string all;
  all.swap(pending_);
  char buffer[4096];
  ssize_t n;
  while ((n = read(output_, buffer, sizeof buffer)) > 0)
    all.append(buffer, static_cast<size_t>(n));
  return all;
}

void TChildProcess::WriteLine(const std::string& line) {
  std::string text = line + "\n";
  size_t written = 0;
  // write may take only part of the text, so the loop resumes at the first byte not yet written.
  while (written < text.size()) {
    ssize_t n = write(input_, text.data() + written, text.size() - written);
    if (n <= 0) throw std::runtime_error("cannot write to the child");
    written += static_cast<size_t>(n);
  }
}

// Fits a child that answers each input line with exactly one output line.
std::string TChildProcess::Ask(const std::string& line) {
  WriteLine(line);
  return ReadLine();
}

void TChildProcess::CloseInput() {
  // Setting -1 lets CloseInput be called again, as the destructor does, without closing a reused
  // descriptor.
  if (input_ >= 0) close(input_);
  input_ = -1;
}

int TChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  // Clearing pid_ makes later Wait calls return -1 at once, and the destructor then does not wait
  // again.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TChildProcess::Kill() {
  // The child is not reaped here, so a Wait call must follow.
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

TRunResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // These ends are close-on-exec already; the explicit closes keep the child from holding them at
  // all.
  for (int fd : {in_pipe[1], out_pipe[0], err_pipe[0]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (error != 0) throw std::runtime_error("posix_spawn failed for " + argv[0]);
  // The input is small: write it whole, then read both outputs to their end.
  size_t written = 0;
  while (written < input.size()) {
    ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // Closing the write end gives the child end of input.
  close(in_pipe[1]);
  TRunResult result;
  // Both pipes are polled together, so a child that fills one pipe while the other is still open
  // cannot stall the loop. A read of 0 or less marks a pipe as finished.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      } else {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string SelfPath() {
  char path[PATH_MAX];
  // readlink does not add a terminator, so the string is built from its length n. An empty string
  // means the lookup failed.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n <= 0 ? std::string() : std::string(path, static_cast<size_t>(n));
}

std::string BinaryDirectory() {
  std::string exe = SelfPath();
  size_t slash = exe.find_last_of('/');
  // For "/opt/tools/cairn" this gives "/opt/tools"; a path with no slash gives ".".
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

}  // namespace cairn::tool
