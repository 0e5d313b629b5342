#include "platform/posix/Process.h"

#include "platform/Bundle.h"
#include "platform/Files.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace posix {

std::expected<pid_t, std::string> spawnDetached(const std::string& executable, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{executable};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (auto& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_t pid = 0;
  const int status = ::posix_spawn(&pid, executable.c_str(), nullptr, nullptr, pointers.data(), environ);
  if (status != 0) return std::unexpected(executable + ": " + std::strerror(status));
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return pid;
}

std::vector<BundleProcess> runningBundleProcesses() {
  std::vector<BundleProcess> out;
  DIR* proc = ::opendir("/proc");
  if (!proc) return out;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    char link[4096];
    const std::string linkPath = std::string("/proc/") + entry->d_name + "/exe";
    const ssize_t length = ::readlink(linkPath.c_str(), link, sizeof link - 1);
    if (length <= 0) continue;
    const std::string executable(link, static_cast<std::size_t>(length));
    const std::string macOS = platform::Files::parentFolder(executable);
    const std::string bundlePath = platform::Files::parentFolder(platform::Files::parentFolder(macOS));
    if (!macOS.ends_with("/Contents/MacOS") || !bundlePath.ends_with(".app")) continue;
    const auto bundle = platform::Bundle::at(bundlePath);
    const auto slash = bundlePath.find_last_of('/');
    std::string name = bundlePath.substr(slash + 1);
    name.resize(name.size() - 4);
    out.push_back(BundleProcess{static_cast<pid_t>(pid), bundle ? bundle->identifier() : std::nullopt, name, bundlePath});
  }
  ::closedir(proc);
  return out;
}

bool askToActivate(pid_t pid) { return ::kill(pid, SIGUSR1) == 0; }

}  // namespace posix
