// Six messages with a 20 MB attachment each held for undo, one after another, as the outbox keeps
// them on disk: the memory the process peaks at and the longest main-thread turn the keeping
// costs. Both ways are measured side by side, each in a process of its own: the single
// outbox.json rewritten whole on the main thread at each change (earlier versions), and the
// outbox folder written off the main thread, a message's files once and its record on change.
//
//   OutboxHoldBenchmark [MESSAGES [MEGABYTES]]   (6 and 20 by default)
//
// Bounds, for the folder: a peak under 300 MB and no main-thread turn over 16 ms; exits 1 past
// either.

#include "mail/controller/send/OutboxStore.h"
#include "mail/message/AddressList.h"
#include "mail/message/Base64URL.h"
#include "mail/message/MIMEMessage.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/Uuid.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kMostPeakMegabytes = 300;
constexpr double kMostMainThreadMilliseconds = 16;

struct Figures {
  double peakMegabytes = 0;
  double longestMainMilliseconds = 0;
  double totalSeconds = 0;  // until everything is on disk
};

double peakMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One held message as the controller makes it: the draft (kept for Undo) and its text.
mail::PendingUndoSend holdOf(int number, std::size_t bytes) {
  mail::ComposeDraft draft;
  draft.from = "ann@example.com";
  draft.to = "bob@example.com";
  draft.subject = "Held " + std::to_string(number);
  draft.body = "Here it is.";
  std::vector<std::uint8_t> data(bytes);
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  draft.attachments.push_back({"big.bin", "application/octet-stream", std::move(data)});
  mail::MIMEMessage message;
  message.from = draft.from;
  message.to = mail::AddressList::parse(draft.to);
  message.subject = draft.subject;
  message.body = draft.body;
  message.date = platform::Clock::now();
  message.attachments = draft.attachments;
  message.messageID = mail::MIMEMessage::makeMessageID(draft.from, "quorvel.local");
  mail::QueuedSend queued;
  queued.id = platform::Uuid::random();
  queued.accountId = "icloud:ann@example.com";
  queued.accountEmail = draft.from;
  queued.raw = mail::Base64URL::encode(message.rfc5322());
  queued.subject = draft.subject;
  return {std::move(draft), std::move(queued), {}};
}

// Earlier versions: every change rewrote outbox.json whole, on the main thread.
Figures singleFile(int count, std::size_t bytes) {
  Figures figures;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::pair<std::string, mail::PendingUndoSend>> holds;
  for (int i = 0; i < count; ++i) {
    holds.emplace_back(platform::Uuid::random().uuidString(), holdOf(i + 1, bytes));
    const auto turn = std::chrono::steady_clock::now();
    mail::OutboxStore::Contents contents;
    for (const auto& [holdId, pending] : holds) contents.holds.push_back({holdId, pending, false});
    const std::string text = mail::OutboxStore::encode(contents);
    (void)platform::Files::writeAtomically(mail::OutboxStore::fileURL(), text, 0600);
    figures.longestMainMilliseconds = std::max(figures.longestMainMilliseconds, millisecondsSince(turn));
  }
  figures.totalSeconds = millisecondsSince(start) / 1000;
  figures.peakMegabytes = peakMegabytes();
  return figures;
}

// Now: the folder, written off the main thread.
Figures folder(int count, std::size_t bytes) {
  Figures figures;
  platform::RunLoop::main().useRealTime();
  const auto start = std::chrono::steady_clock::now();
  mail::OutboxStore store;
  std::vector<std::pair<std::string, mail::PendingUndoSend>> holds;
  holds.reserve(static_cast<std::size_t>(count));
  const auto save = [&] {
    std::vector<mail::OutboxStore::Entry> entries;
    for (const auto& [holdId, pending] : holds) {
      entries.push_back({&pending.queued, &holdId, &pending.draft, false, &pending.attachmentSizes});
    }
    store.save(entries);
  };
  for (int i = 0; i < count; ++i) {
    auto pending = holdOf(i + 1, bytes);
    const auto turn = std::chrono::steady_clock::now();
    holds.emplace_back(platform::Uuid::random().uuidString(), std::move(pending));
    store.adopt(holds.back().second.queued);
    save();
    figures.longestMainMilliseconds = std::max(figures.longestMainMilliseconds, millisecondsSince(turn));
    // As the controller does: the compose window closes once the hold is on disk, and the
    // draft then lets go of its attachments' bytes, which the kept message holds.
    store.whenWritten([] { platform::RunLoop::main().stop(); });
    platform::RunLoop::main().run();
    auto& held = holds.back().second;
    for (auto& attachment : held.draft.attachments) {
      held.attachmentSizes.push_back(attachment.data.size());
      std::vector<std::uint8_t>().swap(attachment.data);
    }
  }
  figures.totalSeconds = millisecondsSince(start) / 1000;
  figures.peakMegabytes = peakMegabytes();
  return figures;
}

// Runs one way in a child process of its own, so that each peak is its own.
Figures measured(Figures (*way)(int, std::size_t), int count, std::size_t bytes) {
  int pipe[2];
  if (::pipe(pipe) != 0) std::exit(2);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    const std::string home = std::filesystem::temp_directory_path() / ("outbox-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("QUORVEL_HOME", home.c_str(), 1);
    platform::Paths::resetHomeFromEnvironment();
    const Figures figures = way(count, bytes);
    (void)!::write(pipe[1], &figures, sizeof figures);
    std::filesystem::remove_all(home);
    ::_exit(0);
  }
  ::close(pipe[1]);
  Figures figures;
  if (::read(pipe[0], &figures, sizeof figures) != sizeof figures) std::exit(2);
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  // As the executable does: blocks of a megabyte or more go back to the system when freed.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const int count = argc > 1 ? std::atoi(argv[1]) : 6;
  const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20;
  const std::size_t bytes = megabytes * 1000 * 1000;
  const Figures before = measured(singleFile, count, bytes);
  const Figures after = measured(folder, count, bytes);
  std::printf("%d held messages of %zu MB\n", count, megabytes);
  std::printf("%-34s %12s %22s %16s\n", "", "peak memory", "longest main turn", "all on disk");
  std::printf("%-34s %9.0f MB %19.1f ms %14.2f s\n", "outbox.json, whole, main thread", before.peakMegabytes,
              before.longestMainMilliseconds, before.totalSeconds);
  std::printf("%-34s %9.0f MB %19.1f ms %14.2f s\n", "outbox folder, background", after.peakMegabytes,
              after.longestMainMilliseconds, after.totalSeconds);
  std::printf("bounds: peak under %.0f MB, no main-thread turn over %.0f ms\n", kMostPeakMegabytes,
              kMostMainThreadMilliseconds);
  const bool within = after.peakMegabytes < kMostPeakMegabytes && after.longestMainMilliseconds <= kMostMainThreadMilliseconds;
  std::printf("%s\n", within ? "within bounds" : "OVER BOUNDS");
  return within ? 0 : 1;
}
