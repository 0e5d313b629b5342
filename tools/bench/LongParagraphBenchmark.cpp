// Laying out mail text that is one very long paragraph: one unbroken word of 100 KB must be laid
// out in under 0.5 s and of 1 MB in under 5 s, a paragraph of 1 MB of words fully (its last
// line on the page) in under 5 s, and a reader opened on either (HTML or plain) must show the
// last line within 5 s and cost the main thread under one 16 ms frame per turn meanwhile. The bounds are checked at the end (exit
// status 1 when one is missed).
//
//   LongParagraphBenchmark [benchmark flags]
//
// Beside each figure stands what the same text cost before, in the same run: one Pango layout
// of the whole paragraph, broken by Pango alone. That costs the square of a word's length, so
// it is measured on words of 12.5 and 25 KB only; for the paragraph of words it gives the line
// count Pango's 32-bit widths leave (the whole paragraph on one line).

#include "mail/windows/reader/GmailReadView.h"
#include "mail/windows/reader/ReaderTextView.h"
#include "platform/Event.h"
#include "platform/HtmlLayout.h"
#include "platform/RunLoop.h"
#include "platform/TextLayout.h"
#include "platform/TextShaping.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "tools/bench/BenchBounds.h"
#include "tools/bench/BenchDesktop.h"

#include <benchmark/benchmark.h>
#include <pango/pango.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kHundredKilobyteWordBoundS = 0.5;
constexpr double kMegabyteBoundS = 5;
constexpr double kFrameBoundMs = 16;
// The reader's page: 640 pt wide, less its 16 pt margins.
constexpr double kColumn = 608;

const platform::Font& bodyFont() {
  static const platform::Font font{14, platform::FontWeight::regular};
  return font;
}

// An unbroken word of letters; `salt` makes each one new to every cache.
std::string word(std::size_t bytes, int salt) {
  std::string out(bytes, 'a');
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(salt)) % 26);
  return out;
}

// Words of four to nine letters, one space apart, `bytes` long in all, ending in "finis".
std::string words(std::size_t bytes, int salt) {
  std::string out;
  out.reserve(bytes + 16);
  std::size_t n = static_cast<std::size_t>(salt);
  while (out.size() + 6 < bytes) {
    const std::size_t length = 4 + n % 6;
    for (std::size_t i = 0; i < length; ++i) out += static_cast<char>('a' + (n * 3 + i) % 26);
    out += ' ';
    ++n;
  }
  return out + "finis";
}

double secondsFor(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<platform::ParagraphLine> layOutNow(const std::string& text) {
  return platform::TextLayout::layOutParagraph({{text, bodyFont(), std::nullopt}}, kColumn);
}

// The way before: the whole paragraph in one Pango layout, broken by Pango; its line count.
std::size_t layOutBefore(const std::string& text) {
  const platform::TextShaping::Guard guard;
  const platform::TextShaping::Layout layout =
      platform::TextShaping::makeParagraph(text, {{0, text.size(), bodyFont(), std::nullopt}}, kColumn);
  std::size_t lines = 0;
  for (GSList* item = pango_layout_get_lines_readonly(layout.get()); item; item = item->next) {
    int left = 0;
    pango_layout_line_index_to_x(static_cast<PangoLayoutLine*>(item->data), 0, FALSE, &left);
    ++lines;
  }
  return lines;
}

// The text laid out as the reader's page lays it out: its lines, and whether every character
// is on them with none wider than the column.
struct Laid {
  std::size_t lines = 0;
  bool whole = false;
};
Laid checked(const std::string& text, const std::vector<platform::ParagraphLine>& lines) {
  std::string joined;
  joined.reserve(text.size());
  bool fits = true;
  for (const platform::ParagraphLine& line : lines) {
    fits = fits && line.width <= kColumn + 0.01;
    for (const platform::ParagraphPiece& piece : line.pieces) joined += piece.text;
  }
  std::string plain = text;
  std::erase(plain, ' ');
  std::erase(joined, ' ');
  return Laid{lines.size(), fits && joined == plain};
}

// The simulated desktop, with workers on threads of their own as in the program, so that the
// main thread's turns are its own.
struct World : bench::Desktop {
  World() : bench::Desktop("paragraph") { platform::RunLoop::main().useRealTime(); }
};

World& world() {
  static World built;
  return built;
}

// Opens a reader on a message whose body is one paragraph (HTML or plain), draws its window
// frame after frame until the paragraph's last word can be shown, and scrolls there with End:
// the longest main-thread turn (the opening, each frame, each arrival of work done) in ms, the
// time until the last line shows, and whether it does.
struct Shown {
  double longestTurnMs = 0;
  double seconds = 0;
  bool lastLineShown = false;
};
Shown openReader(const std::string& paragraph, bool html) {
  (void)world();
  mail::GmailFullMessage message;
  message.envelope.id = "long";
  message.envelope.subject = "A long paragraph";
  message.envelope.from = "sender@example.com";
  if (html) {
    message.bodyHTML = "<p>" + paragraph + "</p>";
  } else {
    message.bodyText = paragraph;
  }
  Shown shown;
  const auto turn = [&](const std::function<void()>& work) {
    shown.longestTurnMs = std::max(shown.longestTurnMs, 1000 * secondsFor(work));
  };
  std::shared_ptr<mail::GmailReadView> reader;
  const auto start = std::chrono::steady_clock::now();
  turn([&] {
    reader = std::make_shared<mail::GmailReadView>(std::move(message), mail::GmailReadView::Callbacks{}, true, true);
    reader->window()->orderFront();
  });
  platform::Event end;
  end.type = platform::EventType::keyDown;
  end.keyCode = platform::KeyCode::end;
  while (!shown.lastLineShown && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    turn([&] { benchmark::DoNotOptimize(reader->window()->render(2)); });
    turn([&] {
      if (html) {
        const platform::HtmlPageLayout& page = reader->webView->pageLayout();
        shown.lastLineShown = !page.runs.empty() && page.runs.back().text.ends_with("finis");
      } else if (auto* text = dynamic_cast<mail::ReaderTextView*>(reader->bodyView)) {
        text->keyDown(end);
        const std::vector<std::string> lines = text->visibleLines();
        shown.lastLineShown = !lines.empty() && lines.back().ends_with("finis");
      }
    });
    turn([&] { platform::RunLoop::main().runUntilIdle(); });
    ::usleep(30000);  // a frame now and then, as scrolling or typing elsewhere would ask
  }
  shown.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  turn([&] { reader.reset(); });
  return shown;
}

void BM_HundredKilobyteWord(benchmark::State& state) {
  int salt = 0;
  for (auto _ : state) benchmark::DoNotOptimize(layOutNow(word(100 * 1024, salt++)).size());
}
BENCHMARK(BM_HundredKilobyteWord)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TwentyFiveKilobyteWordBefore(benchmark::State& state) {
  int salt = 0;
  for (auto _ : state) benchmark::DoNotOptimize(layOutBefore(word(25 * 1024, salt++)));
}
BENCHMARK(BM_TwentyFiveKilobyteWordBefore)->Iterations(1)->Unit(benchmark::kMillisecond);

bool withinBounds() {
  struct Row {
    std::string what;
    double now;
    std::string before;
    double bound;
    bool ok;
  };
  std::vector<Row> rows;
  const auto wordRow = [&](std::size_t bytes, double bound, int salt) {
    const std::string text = word(bytes, salt);
    std::vector<platform::ParagraphLine> lines;
    const double s = secondsFor([&] { lines = layOutNow(text); });
    const Laid laid = checked(text, lines);
    rows.push_back({"one word of " + std::to_string(bytes / 1024) + " KB (" + std::to_string(laid.lines) + " lines)", s, "",
                    bound, s < bound && laid.whole});
  };
  for (const std::size_t kilobytes : {12, 25}) {
    const std::string text = word(kilobytes * 1024 + 512, 40);
    std::size_t before = 0;
    const double old = secondsFor([&] { before = layOutBefore(text); });
    double now = 0;
    now = secondsFor([&] { benchmark::DoNotOptimize(layOutNow(text).size()); });
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.3f s", old);
    rows.push_back({"one word of " + std::to_string(kilobytes) + ".5 KB", now, figure, kHundredKilobyteWordBoundS,
                    now < kHundredKilobyteWordBoundS});
  }
  wordRow(100 * 1024, kHundredKilobyteWordBoundS, 50);
  wordRow(1024 * 1024, kMegabyteBoundS, 60);
  {
    const std::string text = words(1024 * 1024, 70);
    std::size_t before = 0;
    const double old = secondsFor([&] { before = layOutBefore(text); });
    std::vector<platform::ParagraphLine> lines;
    const double s = secondsFor([&] { lines = layOutNow(text); });
    const Laid laid = checked(text, lines);
    const bool lastLineReached = !lines.empty() && !lines.back().pieces.empty() && lines.back().pieces.back().text.ends_with("finis");
    char figure[96];
    std::snprintf(figure, sizeof figure, "%.3f s, %zu line(s)", old, before);
    rows.push_back({"1 MB of words (" + std::to_string(laid.lines) + " lines)", s, figure, kMegabyteBoundS,
                    s < kMegabyteBoundS && laid.whole && lastLineReached});
  }
  struct Page {
    const char* what;
    std::string paragraph;
    bool html;
  };
  for (const Page& page : {Page{"reader, HTML, one 1 MB word", word(1024 * 1024, 80) + " finis", true},
                           Page{"reader, HTML, 1 MB of words", words(1024 * 1024, 90), true},
                           Page{"reader, plain, 1 MB of words", words(1024 * 1024, 100), false}}) {
    const Shown shown = openReader(page.paragraph, page.html);
    rows.push_back({std::string(page.what) + ": last line shown (s)", shown.seconds, "", kMegabyteBoundS,
                    shown.seconds < kMegabyteBoundS && shown.lastLineShown});
    rows.push_back({"  longest main-thread turn (ms)", shown.longestTurnMs, "", kFrameBoundMs, shown.longestTurnMs < kFrameBoundMs});
  }
  // For scale: the same turns for a short message, most of them the whole window's drawing.
  const Shown short_ = openReader("A short message, then finis", true);
  rows.push_back({"reader, HTML, a short message: longest turn (ms)", short_.longestTurnMs, "", kFrameBoundMs,
                  short_.lastLineShown});
  std::printf("\nLong paragraphs in a %.0f pt column: now | before (one Pango layout of the whole) | bound\n", kColumn);
  bool within = true;
  for (const Row& row : rows) {
    std::printf("  %-44s %9.3f | %-24s | < %g%s\n", row.what.c_str(), row.now, row.before.empty() ? "-" : row.before.c_str(),
                row.bound, row.ok ? "" : "   over the bound");
    within = within && row.ok;
  }
  return within;
}

}  // namespace

int main(int argc, char** argv) { return bench::runThenCheckBounds(argc, argv, withinBounds); }
