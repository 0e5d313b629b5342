#include "platform/Canvas.h"
#include "platform/RunLoop.h"
#include "platform/TextLayout.h"
#include "platform/TextShaping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Sizes no other test uses, so the threads below are the first to load these fonts.
const std::vector<Font>& fonts() {
  static const std::vector<Font> all = {Font{13.25, FontWeight::regular}, Font{11.25, FontWeight::semibold, 0.5},
                                        Font{17.25, FontWeight::bold}, Font{12.25, FontWeight::regular, 0, true},
                                        Font{10.25, FontWeight::medium, 0, false, true}};
  return all;
}

// Texts that take every font of the fallback list: symbols, emoji, wide forms, broken bytes.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = {
      "Quorvel Settings", "\U0001F512 Locked", "\uFF0B New Note", "\u2318\u21E7V  \u2699 \u25B8 \u2026",
      "Notes access is off.  In System\u00A0Settings \u25B8 Privacy\u00A0&\u00A0Security, turn it on.",
      std::string("broken \xC3( bytes")};
  return all;
}

// What a thread measures of every text in every font: widths, font metrics, and the lines of a
// wrap and of a two-font paragraph.
struct Measured {
  std::vector<double> numbers;
  std::vector<std::string> lines;
  bool operator==(const Measured&) const = default;
};

Measured measureAll() {
  Measured out;
  for (const Font& font : fonts()) {
    for (const std::string& text : texts()) {
      const TextMetrics metrics = Canvas::measureText(text, font);
      out.numbers.insert(out.numbers.end(), {metrics.width, metrics.ascent, metrics.descent});
      for (std::string& line : TextLayout::wrap(text, font, 60)) out.lines.push_back(std::move(line));
      const auto paragraph = TextLayout::layOutParagraph({TextSpan{text, font, std::nullopt}, TextSpan{" tail", Font{}, std::nullopt}}, 80);
      for (const ParagraphLine& line : paragraph) {
        out.numbers.push_back(line.width);
        for (const ParagraphPiece& piece : line.pieces) out.numbers.insert(out.numbers.end(), {piece.x, piece.width});
      }
    }
  }
  return out;
}

// Runs each job on a thread of its own, all at once, and waits for them.
void runTogether(const std::vector<std::function<void()>>& jobs) {
  std::vector<std::thread> threads;
  for (const auto& job : jobs) threads.emplace_back(job);
  for (std::thread& thread : threads) thread.join();
}

TEST(TextShapingThreadsTest, ThreadsSharingTheFontMapMeasureWhatOneThreadMeasuresAlone) {
  // Six threads at once load and shape fonts none has used, each with empty caches of its own
  // over the one font map, while another warms the same fonts.
  std::vector<Measured> together(6);
  std::vector<std::function<void()>> jobs;
  for (Measured& result : together) jobs.emplace_back([&result] { result = measureAll(); });
  jobs.emplace_back([] { TextShaping::warmUp(fonts(), "warm \U0001F512 \u2318 \uFF0B"); });
  runTogether(jobs);

  // Then one thread alone, with caches as empty as theirs were.
  Measured alone;
  runTogether({[&] { alone = measureAll(); }});
  ASSERT_FALSE(alone.numbers.empty());
  for (const Measured& result : together) EXPECT_EQ(result, alone);
  // And this thread twice, the second time from its own caches.
  EXPECT_EQ(measureAll(), alone);
  EXPECT_EQ(measureAll(), alone);
}

TEST(TextShapingThreadsTest, ThreadsDrawTheSamePixelsAtOnce) {
  const auto draw = [] {
    Canvas canvas(240, 60, 2);
    int row = 0;
    for (const std::string& text : texts()) {
      canvas.drawText(text, Point{4, 12 + 8.0 * row++}, fonts()[static_cast<std::size_t>(row) % fonts().size()],
                      Color::black());
    }
    return canvas.finish();
  };
  ImageRef alone;
  runTogether({[&] { alone = draw(); }});
  std::vector<ImageRef> together(4);
  std::vector<std::function<void()>> jobs;
  for (ImageRef& image : together) jobs.emplace_back([&image, &draw] { image = draw(); });
  runTogether(jobs);
  const auto bytes = [](const ImageRef& image) {
    return std::vector<std::uint8_t>(image->data(), image->data() + image->bytesPerRow() * static_cast<std::size_t>(image->height()));
  };
  ASSERT_TRUE(alone);
  const std::vector<std::uint8_t> expected = bytes(alone);
  ASSERT_TRUE(std::ranges::any_of(expected, [](std::uint8_t byte) { return byte != 0; }));
  for (const ImageRef& image : together) {
    ASSERT_TRUE(image);
    EXPECT_TRUE(bytes(image) == expected);
  }
}

TEST(TextShapingThreadsTest, AWrapRemembersEachWidthAndFontApart) {
  // Asked in turn on one thread, so later answers may come from what it remembered; each must
  // equal the answer of a thread that never wrapped anything.
  const std::string text = "Notes access is off. Then open this list again after turning it on.";
  struct Case {
    Font font;
    double width;
  };
  const std::vector<Case> cases = {{Font{13}, 80},  {Font{13}, 160}, {Font{13}, 80},
                                   {Font{11}, 80},  {Font{13, FontWeight::bold}, 80}, {Font{13, FontWeight::regular, 1}, 80}};
  std::vector<std::vector<std::string>> fresh(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    runTogether({[&, i] { fresh[i] = TextLayout::wrap(text, cases[i].font, cases[i].width); }});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(TextLayout::wrap(text, cases[i].font, cases[i].width), fresh[i]) << "case " << i;
  }
  // The cases differ, or the test would not tell a key that leaves a part out.
  EXPECT_NE(fresh[0], fresh[1]);
  EXPECT_NE(fresh[0], fresh[3]);
  EXPECT_NE(fresh[0], fresh[4]);
}

// A worker laying a megabyte out takes the shared lock once a stretch; a frame's texts, each
// measured afresh on the main thread, wait for at most a stretch each, not for the worker to
// take the lock back again and again.
TEST(TextShapingThreadsTest, TheMainThreadDrawsAFrameWhileAWorkerLaysOutAMegabyte) {
  RunLoop::main().useVirtualTime();  // this thread is the main thread
  std::string paragraph;
  for (std::size_t n = 0; paragraph.size() < (1u << 20); ++n) paragraph += "word" + std::to_string(n) + " ";
  std::atomic<bool> done = false;
  std::thread worker([&] {
    (void)TextLayout::layOutParagraph({{paragraph, Font{14.75, FontWeight::regular}, std::nullopt}}, 500);
    done = true;
  });
  double longestFrame = 0;
  int frames = 0;
  for (; !done && frames < 20; ++frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
      (void)Canvas::measureText("frame " + std::to_string(frames) + " text " + std::to_string(i), Font{12.75, FontWeight::regular});
    }
    longestFrame = std::max(longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  worker.join();
  EXPECT_GT(frames, 0);
  // Generous for a loaded machine: a stretch takes a few milliseconds; taken back by the worker
  // at every turn, the lock kept a frame waiting for over a second.
  EXPECT_LT(longestFrame, 0.25);
}

}  // namespace
}  // namespace platform
