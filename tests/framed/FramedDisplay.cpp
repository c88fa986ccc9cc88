/*
 * Runs a private X server and a window manager as child processes and tears them down again. Start
 * finds both programs, makes a temporary folder for their logs and configuration, reads the
 * display number from a pipe, then starts the manager on that display and waits for the file that
 * marks it ready. The name is set only at the end, so the display counts as available only when
 * both came up. Stop undoes a full or a partial start but leaves the reason for a failure
 * readable.
 */
#include "tests/framed/FramedDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tests/common/WaitUntil.h"

namespace zuftest {

namespace {

// An empty entry means the current folder: with "/usr/bin::/bin" the second candidate is "./" plus
// the program. Returns "" when no entry holds an executable.
std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// In the child: ends with the test process however that ends, keeps its chatter in a file.
void BecomeHelper(const std::string& log) {
  // The death signal setting survives execv, so it still holds once the helper program has
  // replaced this process.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const int null = open("/dev/null", O_RDONLY);
  if (null >= 0) dup2(null, STDIN_FILENO);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& log, const std::vector<std::string>& environment) {
  // The pointers borrow from the caller's strings, which stay valid in the child's copy of memory
  // until execv.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  BecomeHelper(log);
  for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
  // A session manager of the caller's desktop is not the display's.
  unsetenv("SESSION_MANAGER");
  execv(program.c_str(), argv.data());
  // Reached only when execv fails; _exit keeps the child from running the test process's exit
  // handlers or flushing its copied buffers.
  _exit(127);
}

// The child's end: asked first, waited for.
void End(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  // A signal can interrupt the wait, so it is repeated; otherwise the child could be left
  // unreaped.
  while (waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
  }
  *pid = -1;
}

// A true result has also reaped the child, so its pid must not be signalled or waited for
// afterwards.
bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

std::string Tail(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return "";
  std::string text;
  if (FILE* f = std::fopen(file.c_str(), "r")) {
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  // Only the last 400 bytes go into the failure message.
  return text.size() > 400 ? text.substr(text.size() - 400) : text;
}

}  // namespace

bool FramedDisplay::Start() {
  Stop();
  const std::string server = FindOnPath("Xvfb");
  const std::string manager = FindOnPath("openbox");
  if (server.empty() || manager.empty()) {
    why_ = server.empty() ? "Xvfb is not installed" : "openbox is not installed";
    return false;
  }
  std::error_code ec;
  std::string pattern = std::filesystem::temp_directory_path(ec).string() + "/zuf-framed-XXXXXX";
  if (ec || !mkdtemp(pattern.data())) {
    why_ = "no folder for the display's files";
    return false;
  }
  // Set only once mkdtemp has made the folder, because Stop deletes whatever this names.
  folder_ = pattern;

  // The server writes the number it took, once it takes connections, to the pipe it is given.
  int numberPipe[2];
  if (pipe(numberPipe) != 0) {
    why_ = "no pipe";
    return false;
  }
  fcntl(numberPipe[0], F_SETFD, FD_CLOEXEC);
  // A desktop of 1600 x 1200 logical pixels at the scale the suite runs at.
  const char* scaleText = std::getenv("QT_SCALE_FACTOR");
  // An unset factor or one below 1 counts as 1; a factor of 1.5 gives a 2400x1800x24 screen.
  const double scale = scaleText && std::atof(scaleText) >= 1.0 ? std::atof(scaleText) : 1.0;
  const std::string screen = std::to_string(static_cast<int>(1600 * scale)) + "x" +
                             std::to_string(static_cast<int>(1200 * scale)) + "x24";
  server_ = Spawn(server,
                  {"-displayfd", std::to_string(numberPipe[1]), "-screen", "0", screen,
                   "-nolisten", "tcp"},
                  folder_ + "/server.log", {});
  // With the parent's writing end closed, a server that dies ends the read below with end-of-file
  // instead of leaving it to the timeout.
  close(numberPipe[1]);
  std::string number;
  for (;;) {
    pollfd p{numberPipe[0], POLLIN, 0};
    const int ready = poll(&p, 1, 60000);
    if (ready < 0 && errno == EINTR) continue;
    char c = 0;
    if (ready <= 0 || read(numberPipe[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(numberPipe[0]);
  if (server_ <= 0 || number.empty()) {
    // The log is read before Stop, which removes the folder it lies in.
    why_ = "Xvfb did not start: " + Tail(folder_ + "/server.log");
    Stop();
    return false;
  }
  const std::string display = ":" + number;

  // The manager runs the start command once it manages the screen; until then windows are not
  // framed.
  const std::string readyFile = folder_ + "/manager-ready";
  std::filesystem::create_directories(folder_ + "/config", ec);
  manager_ = Spawn(manager, {"--sm-disable", "--startup", "touch '" + readyFile + "'"},
                   folder_ + "/manager.log",
                   {"DISPLAY=" + display, "XDG_CONFIG_HOME=" + folder_ + "/config",
                    "XDG_CONFIG_DIRS=/etc/xdg"});
  bool died = false;
  // The pid is tested first, since waitpid would take the -1 of a failed fork to mean any child.
  const bool up = manager_ > 0 && WaitUntil([&] {
                    if (Exited(manager_)) died = true;
                    return died || std::filesystem::exists(readyFile);
                  }) && !died;
  if (!up) {
    // Exited already reaped it, so End must skip this pid, which the system may reuse.
    if (died) manager_ = -1;
    why_ = "openbox did not start: " + Tail(folder_ + "/manager.log");
    Stop();
    return false;
  }
  name_ = display;
  why_.clear();
  return true;
}

void FramedDisplay::Stop() {
  End(&manager_);
  End(&server_);
  name_.clear();
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }
}

}  // namespace zuftest
