/*
 * Gives clipboard tests the store's own paths, ways to plant history and image files there, and
 * small helpers for settings, file modes and pictures. The paths are asked of
 * ClipboardHistoryStore, so planted files land where a store looks for them.
 */
#pragma once

#include "clipboard/ClipboardHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/Files.h"
#include "platform/Image.h"
#include "platform/Paths.h"
#include "platform/posix/PngCodec.h"
#include "tests/support/TestWorld.h"

#include <string>
#include <sys/stat.h>

namespace clipboardtest {

// A real temporary home with the clipboard's files in it.
class ClipboardWorldTest : public testsupport::WorldTest {
 protected:
  static std::string historyPath() { return ClipboardHistoryStore::historyFilePath(); }
  static std::string imagesFolder() { return ClipboardHistoryStore::imagesFolder(); }
  static std::string imagePath(const std::string& name) { return platform::Paths::join(imagesFolder(), name); }

  // A failed ASSERT leaves only this helper, which must return void for that; the calling test
  // runs on.
  void writeHistory(const std::string& json) {
    ASSERT_TRUE(platform::Files::createFolders(ClipboardHistoryStore::baseDir(), 0700));
    ASSERT_TRUE(platform::Files::writeAtomically(historyPath(), json, 0600));
  }
  void writeImage(const std::string& name, const std::string& bytes = "x") {
    // The folder has to be there before the file can be written into it, and a test may plant an
    // image without writing a history first.
    ASSERT_TRUE(platform::Files::createFolders(imagesFolder(), 0700));
    ASSERT_TRUE(platform::Files::writeAtomically(imagePath(name), bytes, 0600));
  }
  static void setSetting(const std::string& key, platform::Value value) {
    platform::Defaults::standard().set(key, std::move(value));
  }
  // Keeps only the nine permission bits, so a file written with 0600 gives 0600 without its type
  // bits. A path that stat cannot read gives 0.
  static mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
  }

  // A PNG of the size whose first pixel carries `seed`, so different seeds give different bytes.
  static std::string png(int width, int height, std::uint8_t seed = 1) {
    platform::Image image(width, height);
    // Both sides must be at least 1 for this pixel to exist. The seed is one byte, so at most 256
    // pictures of one size can differ.
    image.setPixel(0, 0, platform::Pixel{seed, 0, 0, 255});
    return platform::PngCodec::encode(image).value();
  }
};

}  // namespace clipboardtest
