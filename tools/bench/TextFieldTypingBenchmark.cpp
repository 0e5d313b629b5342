// Editing a text field that holds 100 KB (a pasted snippet, a long search) in the key window of
// the simulated desktop, as the user does it through the keyboard: one keystroke, one caret move
// and one paste (of a line into the long text, and of the whole long text into another field)
// must each take under 4 ms, and the field's redraw after a keystroke under one 16 ms frame.
// The bounds are checked at the end (exit status 1 when one is missed).
//
//   TextFieldTypingBenchmark [benchmark flags]
//
// Beside each figure stands the whole-text work a keystroke used to cost: the grapheme pass over
// the whole text that an edit and a move made, and the shaping and drawing of the whole line
// that placed the caret and drew the field. Both are measured in the same run, on the same text.

#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/ProcessInfo.h"
#include "platform/TextEditingLogic.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/Window.h"
#include "platform/sim/Driver.h"
#include "tools/bench/BenchBounds.h"
#include "tools/bench/BenchDesktop.h"
#include "tools/bench/BenchTyping.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kTextBytes = 100 * 1024;
constexpr double kEditBoundMs = 4;
constexpr double kRedrawBoundMs = 16;
constexpr std::uint16_t kKeyV = 9;
constexpr std::uint16_t kKeyZ = 6;

std::string longText() {
  const std::vector<std::string>& words = bench::typingWords();
  std::mt19937 random(105);
  std::string text;
  while (text.size() < kTextBytes) {
    text += words[random() % words.size()];
    text += ' ';
  }
  return text;
}

// One window in front with the keyboard, holding one 300 pt field with the long text and the
// caret at its end, where typing goes on.
struct World : bench::Desktop {
  World() : bench::Desktop("field") {
    window = std::make_unique<platform::Window>(platform::Rect::make(100, 500, 360, 80), platform::WindowStyle::titled);
    auto made = platform::TextField::field();
    made->setFrame(platform::Rect::make(20, 28, 300, 24));
    field = &window->contentView()->addSubview(std::move(made));
    window->makeKeyAndOrderFront();
    driver->activateApp(platform::ProcessInfo::processIdentifier());
    window->makeFirstResponder(field);
    text = longText();
    field->setStringValue(text);
    field->setSelection({text.size(), 0});
    (void)window->render(2);
    // The keys must reach the field, or nothing here measures editing.
    driver->typeText("a");
    driver->pressKey(platform::KeyCode::deleteKey);
    driver->pressKey(platform::KeyCode::leftArrow);
    const bool moved = field->selection() == platform::TextField::Selection{text.size() - 1, 0};
    driver->pressKey(platform::KeyCode::rightArrow);
    if (field->stringValue() != text || !moved || window->firstResponder() != field || !window->isKeyWindow()) {
      std::fprintf(stderr, "the field does not take the keys\n");
      std::exit(2);
    }
  }
  ~World() { window.reset(); }

  std::unique_ptr<platform::Window> window;
  platform::TextField* field = nullptr;
  std::string text;
};

World& world() {
  static World built;
  return built;
}

// Typing goes on at the end, each letter making a text not measured before (a few thousand
// letters more keep it at about 100 KB).
void keystroke(World& w, int n) { w.driver->typeText(std::string(1, static_cast<char>('a' + n % 26))); }

void caretMove(World& w, int n) { w.driver->pressKey(n % 2 == 0 ? platform::KeyCode::leftArrow : platform::KeyCode::rightArrow); }

// Pastes a line; the paste is undone outside the measured part.
void paste(World& w) { w.driver->pressKey(kKeyV, platform::ModifierFlag::command); }
void undoPaste(World& w) { w.driver->pressKey(kKeyZ, platform::ModifierFlag::command); }

void redraw(World& w) { benchmark::DoNotOptimize(w.window->render(2)); }

// What a keystroke cost before at 100 KB, on this text: an edit made one grapheme pass over the
// whole text, a move two (the move and keeping the selection on boundaries), and a redraw shaped
// the whole line to place the caret and drew the whole of it.
void wholeTextEdit(const std::string& text) { benchmark::DoNotOptimize(platform::TextEditingLogic::characterBoundaries(text).size()); }
void wholeTextMove(const std::string& text) {
  wholeTextEdit(text);
  wholeTextEdit(text);
}
void wholeTextRedraw(const std::string& text, const platform::Font& font) {
  benchmark::DoNotOptimize(platform::TextLayout::width(text, font));
  platform::Canvas canvas(600, 48, 2);
  canvas.clip(platform::Rect::make(4, 0, 292, 24));
  canvas.drawText(text, platform::Point{-platform::TextLayout::width(text, font) + 295, 17}, font, platform::Color::black());
}
// The text as a keystroke leaves it, a different one each time so no measure is reused.
std::string edited(const std::string& text, int n) { return text + std::to_string(n); }

void BM_Keystroke(benchmark::State& state) {
  World& w = world();
  int n = 0;
  for (auto _ : state) keystroke(w, n++);
}
BENCHMARK(BM_Keystroke)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_KeystrokeBefore(benchmark::State& state) {
  const std::string& text = world().text;
  int n = 0;
  for (auto _ : state) wholeTextEdit(edited(text, n++));
}
BENCHMARK(BM_KeystrokeBefore)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_CaretMove(benchmark::State& state) {
  World& w = world();
  int n = 0;
  for (auto _ : state) caretMove(w, n++);
  if (n % 2 == 1) caretMove(w, n);
}
BENCHMARK(BM_CaretMove)->Unit(benchmark::kMillisecond);

void BM_CaretMoveBefore(benchmark::State& state) {
  const std::string& text = world().text;
  for (auto _ : state) wholeTextMove(text);
}
BENCHMARK(BM_CaretMoveBefore)->Unit(benchmark::kMillisecond);

void BM_Paste(benchmark::State& state) {
  World& w = world();
  w.driver->anotherApplicationCopiesText("a pasted line of words");
  for (auto _ : state) {
    paste(w);
    state.PauseTiming();
    undoPaste(w);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond);

void BM_RedrawAfterKeystroke(benchmark::State& state) {
  World& w = world();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    keystroke(w, n++);
    state.ResumeTiming();
    redraw(w);
  }
}
BENCHMARK(BM_RedrawAfterKeystroke)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_RedrawBefore(benchmark::State& state) {
  World& w = world();
  int n = 0;
  for (auto _ : state) wholeTextRedraw(edited(w.text, n++), w.field->font());
}
BENCHMARK(BM_RedrawBefore)->Iterations(20)->Unit(benchmark::kMillisecond);

// The whole long text pasted over a selected short one, into a second field in the same window;
// undone between runs.
double pasteWhole(World& w) {
  auto made = platform::TextField::field("short");
  made->setFrame(platform::Rect::make(20, 4, 300, 24));
  platform::TextField& other = w.window->contentView()->addSubview(std::move(made));
  w.window->makeFirstResponder(&other);
  w.driver->anotherApplicationCopiesText(w.text);
  bool pasted = true;
  const double ms = bench::medianMs(
      20,
      [&](int) {
        other.selectText();
        paste(w);
      },
      [&](int) {
        pasted = pasted && other.stringValue() == w.text;
        undoPaste(w);
        pasted = pasted && other.stringValue() == "short";
      });
  w.window->makeFirstResponder(w.field);
  w.field->setSelection({w.field->stringValue().size(), 0});
  std::unique_ptr<platform::View> gone = other.removeFromSuperview();
  w.driver->anotherApplicationCopiesText("a pasted line of words");
  if (!pasted) {
    std::fprintf(stderr, "the long paste did not go in and out as typed\n");
    std::exit(2);
  }
  return ms;
}

bool withinBounds() {
  World& w = world();
  const platform::Font font = w.field->font();
  w.driver->anotherApplicationCopiesText("a pasted line of words");
  struct Row {
    const char* what;
    double now;
    double before;
    double bound;
  };
  // Texts the benchmarks above did not measure.
  const auto fresh = [&](int i) { return edited(w.text, 100000 + i); };
  const Row rows[] = {
      {"keystroke", bench::medianMs(40, [&](int i) { keystroke(w, i); }), bench::medianMs(10, [&](int i) { wholeTextEdit(fresh(i)); }),
       kEditBoundMs},
      {"caret move", bench::medianMs(40, [&](int i) { caretMove(w, i); }), bench::medianMs(10, [&](int) { wholeTextMove(w.text); }),
       kEditBoundMs},
      {"paste", bench::medianMs(20, [&](int) { paste(w); }, [&](int) { undoPaste(w); }),
       bench::medianMs(10, [&](int i) { wholeTextEdit(fresh(i) + "a pasted line of words"); }), kEditBoundMs},
      {"paste of the 100 KB text", pasteWhole(w), bench::medianMs(10, [&](int i) { wholeTextEdit(fresh(i)); }), kEditBoundMs},
      {"redraw after a keystroke", bench::medianMs(20, [&](int) { redraw(w); }, [&](int i) { keystroke(w, i); }),
       bench::medianMs(10, [&](int i) { wholeTextRedraw(fresh(i), font); }), kRedrawBoundMs},
  };
  std::printf("\nA 100 KB field (%zu bytes), median ms: now | the whole-text work of before | bound\n", w.field->stringValue().size());
  bool within = true;
  for (const Row& row : rows) {
    const bool ok = row.now < row.bound;
    std::printf("  %-26s %8.3f | %8.3f | < %.0f%s\n", row.what, row.now, row.before, row.bound, ok ? "" : "   over the bound");
    within = within && ok;
  }
  return within;
}

}  // namespace

int main(int argc, char** argv) { return bench::runThenCheckBounds(argc, argv, withinBounds); }
