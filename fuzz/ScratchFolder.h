#pragma once
// A private folder for one fuzzing run, below TMPDIR (or /tmp), removed with all it holds when
// the run ends, however it ends: a run that fails stops at once (a trap, a sanitizer's report,
// libFuzzer's _Exit), past every exit handler, so a small process of its own waits for the run
// to end and removes the folder then.
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzscratch {

// Starts the process that removes folder once this one has ended: a shell that reads a pipe
// whose write end only this process holds (close-on-exec, so no program it starts keeps it) and
// removes the folder when it reads its end. It runs in a session of its own, so the run's own
// interrupt does not end it first, and it holds no terminal or log of the run. Between fork and
// exec the child only calls what is safe there, so the run may already have threads.
inline void RemoveWhenDone(const std::string& folder) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) abort();
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) abort();
  const pid_t child = fork();
  if (child < 0) abort();
  if (child == 0) {
    if (dup2(ends[0], 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(1);
    setsid();
    execl("/bin/sh", "sh", "-c", "cat >/dev/null; exec rm -rf -- \"$0\"", folder.c_str(), static_cast<char*>(nullptr));
    _exit(1);
  }
  close(ends[0]);
  close(null);
  // The write end stays open, unused, until this process ends.
}

// The folder, made on the first call; name starts its name.
inline const std::string& Folder(const char* name) {
  // Never destroyed: the exit handler that removes the folder still needs its name.
  static const std::string& folder = *new std::string([name] {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    RemoveWhenDone(pattern);
    return pattern;
  }());
  static const bool removed = [] {
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return true;
  }();
  (void)removed;
  return folder;
}

// Folders for a program's per-user places (settings, home, data, runtime, temporary) made below
// root, and the environment pointed at them, so a run never touches the user's own.
inline void PointUserFoldersAt(const std::string& root) {
  for (const char* sub : {"/config", "/home", "/data", "/runtime", "/tmp"}) {
    if (mkdir((root + sub).c_str(), 0700) != 0) abort();
  }
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("TMPDIR", (root + "/tmp").c_str(), 1);
}

}  // namespace fuzzscratch
