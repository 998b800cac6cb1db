#pragma once
// Records the renames into one folder through inotify. The kernel queues an event as the rename
// happens, so a test reads them right after the code under test returns, without waiting.

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qtm614::testing {

class RenameCounter {
 public:
  struct Rename {
    std::string from;  // the old name when it was in the same folder, else empty
    std::string to;
  };

  explicit RenameCounter(const std::string& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        watch_(fd_ < 0 ? -1
                       : ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO)) {}
  ~RenameCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  RenameCounter(const RenameCounter&) = delete;
  RenameCounter& operator=(const RenameCounter&) = delete;

  bool watching() const { return watch_ >= 0; }

  // The renames into the folder since the last call, in order.
  std::vector<Rename> take() {
    std::vector<Rename> renames;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        if ((event->mask & IN_MOVED_FROM) != 0) movedFrom_[event->cookie] = name;
        if ((event->mask & IN_MOVED_TO) != 0) {
          const auto from = movedFrom_.find(event->cookie);
          renames.push_back({from == movedFrom_.end() ? "" : from->second, name});
          if (from != movedFrom_.end()) movedFrom_.erase(from);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return renames;
  }

  // How many of the renames since the last call went to the name.
  int renamesTo(const std::string& name) {
    int count = 0;
    for (const Rename& rename : take()) count += rename.to == name ? 1 : 0;
    return count;
  }

 private:
  int fd_;
  int watch_;
  std::map<std::uint32_t, std::string> movedFrom_;  // by cookie, until its other half comes
};

}  // namespace qtm614::testing
