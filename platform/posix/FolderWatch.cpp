/*
 * Watches one folder through inotify and reports coalesced changes to a handler on the main queue.
 * A reader thread polls the inotify descriptor and an eventfd, merges what it reads into a pending
 * set under a mutex, and queues one main-queue task to deliver it. Opening and destroying a watch
 * both belong to the main thread; destruction signals the eventfd and joins the reader, so the
 * shared state outlives the thread that uses it.
 */
#include "platform/FolderWatch.h"

#include "platform/FileDescriptor.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::uint32_t writeMask = IN_CLOSE_WRITE | IN_MODIFY;
constexpr std::uint32_t renameMask = IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF;
constexpr std::uint32_t linkMask = IN_CREATE | IN_DELETE;

void addChanges(FolderChanges& into, std::uint32_t mask) {
  // The kernel dropped events: any of them may have happened.
  if ((mask & IN_Q_OVERFLOW) != 0) mask |= writeMask | renameMask | linkMask;
  into.write = into.write || (mask & writeMask) != 0;
  into.rename = into.rename || (mask & renameMask) != 0;
  into.link = into.link || (mask & linkMask) != 0;
}

void addChanges(FolderChanges& into, const FolderChanges& more) {
  into.write = into.write || more.write;
  into.rename = into.rename || more.rename;
  into.link = into.link || more.link;
}

}  // namespace

struct FolderWatch::State {
  State(int inotify, int stop, Handler handler) : inotifyFd(inotify), stopFd(stop), handler(std::move(handler)) {}

  FileDescriptor inotifyFd;
  FileDescriptor stopFd;
  Handler handler;
  std::atomic<bool> alive{true};
  std::thread reader;

  // Changes read but not yet delivered; one delivery at a time is queued so a burst of
  // events costs one main-queue task.
  std::mutex pendingMutex;
  FolderChanges pending;
  bool deliveryQueued = false;
};

std::expected<std::unique_ptr<FolderWatch>, FolderWatchError> FolderWatch::open(const std::string& path,
                                                                                Handler handler) {
  assertMainThread("FolderWatch::open");
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return std::unexpected(errno == ENOENT || errno == ENOTDIR ? FolderWatchError::missing : FolderWatchError::unavailable);
  }
  if (S_ISLNK(info.st_mode)) return std::unexpected(FolderWatchError::symbolicLink);
  if (!S_ISDIR(info.st_mode)) return std::unexpected(FolderWatchError::notAFolder);

  // Non-blocking, so the inner read loop in the reader ends with an error once the queue is
  // drained instead of hanging there, out of reach of the stop descriptor.
  FileDescriptor inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (inotify.get() < 0) return std::unexpected(FolderWatchError::unavailable);
  // IN_DONT_FOLLOW and IN_ONLYDIR keep a folder swapped for a link or file after the check out.
  const std::uint32_t mask = writeMask | renameMask | linkMask | IN_DONT_FOLLOW | IN_ONLYDIR;
  if (::inotify_add_watch(inotify.get(), path.c_str(), mask) < 0) {
    if (errno == ENOENT) return std::unexpected(FolderWatchError::missing);
    if (errno == ENOTDIR) return std::unexpected(FolderWatchError::notAFolder);
    return std::unexpected(FolderWatchError::unavailable);
  }
  FileDescriptor stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (stop.get() < 0) return std::unexpected(FolderWatchError::unavailable);

  auto state = std::make_shared<State>(inotify.release(), stop.release(), std::move(handler));

  // The reader uses a plain pointer, valid because the destructor joins it before letting go of
  // the state. Delivery tasks are not joined, so they get the weak pointer and do nothing if the
  // state is gone.
  State* raw = state.get();
  std::weak_ptr<State> weak = state;
  raw->reader = std::thread([raw, weak] {
    alignas(struct inotify_event) char buffer[4096];
    pollfd fds[2] = {{raw->inotifyFd.get(), POLLIN, 0}, {raw->stopFd.get(), POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Checked before the inotify descriptor, so a stop wins over events that are still waiting.
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) return;  // the inotify descriptor failed
      FolderChanges arrived;
      for (;;) {
        const ssize_t length = ::read(raw->inotifyFd.get(), buffer, sizeof buffer);
        if (length <= 0) break;
        for (ssize_t offset = 0; offset < length;) {
          const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
          addChanges(arrived, event->mask);
          // Records vary in length: a header of sizeof(inotify_event) bytes, then len bytes of
          // padded name. A 16-byte header with len 16 moves the offset by 32.
          offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
      }
      if (!arrived.any()) continue;
      std::lock_guard lock(raw->pendingMutex);
      addChanges(raw->pending, arrived);
      // The task already queued will pick up what was just merged, as it reads pending only when
      // it runs.
      if (raw->deliveryQueued) continue;
      raw->deliveryQueued = true;
      MainQueue::async([weak] {
        // This shared pointer keeps the state, and the handler within it, alive even if the
        // handler destroys the watch while it runs.
        auto state = weak.lock();
        if (!state || !state->alive.load()) return;
        FolderChanges changes;
        {
          std::lock_guard lock(state->pendingMutex);
          changes = state->pending;
          state->pending = {};
          // Cleared under the same lock that empties pending, and before the handler runs, so a
          // change arriving during the handler queues a new delivery.
          state->deliveryQueued = false;
        }
        state->handler(changes);
      });
    }
  });
  return std::unique_ptr<FolderWatch>(new FolderWatch(std::move(state)));
}

FolderWatch::FolderWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}

FolderWatch::~FolderWatch() {
  assertMainThread("FolderWatch::~FolderWatch");
  state_->alive.store(false);
  // An eventfd takes writes of eight bytes. The nonzero count makes it readable and wakes the
  // poll, which has no timeout; this must come before the join, which would otherwise wait for a
  // thread still asleep.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(state_->stopFd.get(), &one, sizeof one);
  state_->reader.join();
}

}  // namespace platform
