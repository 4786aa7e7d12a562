/*
 * Runs a program to its end without a terminal and returns its exit status, signal and output. The
 * three runners differ in what is a pipe: nothing but an empty spare descriptor, the standard
 * input, or the standard output. Streams that are not piped to the test go to unnamed files, which
 * cannot fill up and block the child as a pipe would. Each runner prepares arguments and
 * descriptors first, forks through startChild(), serves its pipe if it has one, then waits and
 * reads the files back.
 */
#include "support/run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "support/environment.h"
#include "support/exec_args.h"

namespace testing_support {

namespace {

// runProcess() leaves this descriptor open in the program besides the standard three, reading as
// empty.
constexpr int kStrayDescriptor = 9;

// The reading end of a pipe whose writing end is closed: a descriptor of the test's own
// that reads as empty, closed on exec until it is duplicated into the child.
class EmptyPipe {
 public:
  EmptyPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    ::close(fds[1]);
    reader_ = fds[0];
  }
  ~EmptyPipe() { ::close(reader_); }
  EmptyPipe(const EmptyPipe&) = delete;
  EmptyPipe& operator=(const EmptyPipe&) = delete;
  int fd() const { return reader_; }

 private:
  int reader_ = -1;
};

// An unnamed file, read back from its start.
class CaptureFile {
 public:
  CaptureFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
  }
  // Closing a file made by tmpfile also deletes it.
  ~CaptureFile() { std::fclose(file_); }
  int fd() const { return ::fileno(file_); }

  void write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    // The child reads through the descriptor, past this stdio buffer, so the text must be in the
    // file before the fork. The rewind matters as well: the child shares the offset and would
    // otherwise start at the end.
    std::fflush(file_);
    std::rewind(file_);
  }
  std::string readAll() {
    std::string text;
    // The child's writes moved the shared offset to the end of its output.
    std::rewind(file_);
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_))
      text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_;
};

void waitFor(ProcessRun& run) {
  int status = 0;
  while (::waitpid(run.pid, &status, 0) < 0) {
    // A signal that interrupts the wait is no failure, so the wait is repeated.
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Starts `argp` in folder `dir` with `envp`; in the child, `wire` sets up the descriptors.
// Only async-signal-safe calls may happen in the child, so `wire` makes only such calls.
template <typename Wire>
pid_t startChild(std::vector<char*>& argp, std::vector<char*>& envp, const std::string& dir,
                 Wire&& wire) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The folder is changed before the exec, so a relative program path is looked up from `dir`.
    // Status 127 stands for a failed chdir or exec, as a shell uses it for a command not found.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    wire();
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

}  // namespace

ProcessRun runProcess(const std::vector<std::string>& argv, const std::string& dir,
                      const std::vector<std::string>& extraEnv, const std::string& input) {
  CaptureFile in, out, err;
  in.write(input);
  const EmptyPipe stray;
  auto args = argv;
  auto env = environmentFor(extraEnv);
  auto argp = pointers(args);
  auto envp = pointers(env);

  ProcessRun run;
  // dup2 clears close-on-exec on the copies, while the descriptors they were made from close at
  // the exec.
  run.pid = startChild(argp, envp, dir, [&] {
    ::dup2(in.fd(), 0);
    ::dup2(out.fd(), 1);
    ::dup2(err.fd(), 2);
    ::dup2(stray.fd(), kStrayDescriptor);
  });
  waitFor(run);
  run.out = out.readAll();
  run.err = err.readAll();
  return run;
}

ProcessRun runWithInputPipe(const std::vector<std::string>& argv, const std::string& dir,
                            const std::function<void(int)>& feed,
                            const std::vector<std::string>& extraEnv) {
  CaptureFile out, err;
  int pipeFds[2];
  // Close-on-exec keeps the writing end out of the program, which would otherwise hold its own
  // input open and never see its end.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  auto args = argv;
  auto env = environmentFor(extraEnv);
  auto argp = pointers(args);
  auto envp = pointers(env);

  ProcessRun run;
  run.pid = startChild(argp, envp, dir, [&] {
    ::dup2(pipeFds[0], 0);
    ::dup2(out.fd(), 1);
    ::dup2(err.fd(), 2);
  });
  ::close(pipeFds[0]);
  struct sigaction ignore {
  }, saved{};
  // SIGPIPE is ignored only after the fork, so the program does not inherit that. If it stops
  // reading early, a write in `feed` fails with EPIPE instead of killing the test.
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &saved);
  // The program runs while `feed` writes, so more than a pipe holds can be sent; closing the end
  // afterwards is what gives the program end of file.
  feed(pipeFds[1]);
  ::close(pipeFds[1]);
  ::sigaction(SIGPIPE, &saved, nullptr);
  waitFor(run);
  run.out = out.readAll();
  run.err = err.readAll();
  return run;
}

ProcessRun runWithOutputPipe(const std::vector<std::string>& argv, const std::string& dir,
                             bool readerGone, bool errorToo) {
  CaptureFile err;
  const EmptyPipe nothing;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Closed before the fork, so the pipe has no reader from the program's first write on.
  if (readerGone) ::close(pipeFds[0]);
  auto args = argv;
  auto env = environmentFor({});
  auto argp = pointers(args);
  auto envp = pointers(env);

  ProcessRun run;
  run.pid = startChild(argp, envp, dir, [&] {
    ::dup2(nothing.fd(), 0);
    ::dup2(pipeFds[1], 1);
    ::dup2(errorToo ? pipeFds[1] : err.fd(), 2);
    // A writer to a closed pipe gets SIGPIPE, as from a shell.
    ::signal(SIGPIPE, SIG_DFL);
  });
  ::close(pipeFds[1]);
  // The pipe is emptied before the wait, since a program blocked on a full pipe would never end.
  // The loop stops at 0, once every copy of the writing end is closed, which is why this process
  // gave up its own.
  if (!readerGone) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      run.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
  }
  waitFor(run);
  // With `errorToo` the error text went into the pipe and is in run.out, so this is empty.
  run.err = err.readAll();
  return run;
}

}  // namespace testing_support
