#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// What changed in a watched folder since the last delivery; several changes that arrive
// together come as one set.
struct FolderChanges {
  bool write = false;   // a file in the folder was written
  bool rename = false;  // an entry was renamed into, out of or inside the folder, or the folder itself
  bool link = false;    // an entry was created or removed (files, hard and symbolic links)
  bool any() const { return write || rename || link; }
  bool operator==(const FolderChanges&) const = default;
};

enum class FolderWatchError { missing, notAFolder, symbolicLink, unavailable };

// Watches one folder, opened for events only (the folder itself, never through a symbolic
// link). Changes are delivered on the main queue, in the run loop's common modes; none is
// delivered once the watch is destroyed. Create and destroy it on the main thread.
class FolderWatch {
 public:
  using Handler = std::function<void(FolderChanges)>;

  [[nodiscard]] static std::expected<std::unique_ptr<FolderWatch>, FolderWatchError> open(const std::string& path,
                                                                                          Handler handler);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

 private:
  struct State;
  explicit FolderWatch(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
};

}  // namespace platform
