// Editing a text view that holds 100 KB (a long mail being written, a long note) in the key
// window of the simulated desktop, as the user does it through the keyboard: one keystroke, one
// caret move (by character and by line) and one paste (of a line, and of the whole long text
// into another view) must each take under 4 ms, and the view's redraw after a keystroke under
// one 16 ms frame. Beside each figure stands the same step in a field of the same width holding
// the same text. The bounds are checked at the end (exit status 1 when one is missed).
//
//   TextViewTypingBenchmark [benchmark flags]

#include "platform/Event.h"
#include "platform/ProcessInfo.h"
#include "platform/ScrollView.h"
#include "platform/TextField.h"
#include "platform/TextView.h"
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
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kTextBytes = 100 * 1024;
constexpr double kEditBoundMs = 4;
constexpr double kRedrawBoundMs = 16;
constexpr std::uint16_t kKeyV = 9;
constexpr std::uint16_t kKeyZ = 6;

// Words of several scripts and marks in paragraphs of a few lines, as a long mail holds them.
std::string longText() {
  const std::vector<std::string>& words = bench::typingWords();
  std::mt19937 random(107);
  std::string text;
  while (text.size() < kTextBytes) {
    text += words[random() % words.size()];
    text += random() % 60 == 0 ? "\n" : " ";
  }
  return text;
}

// One window in front with the keyboard: a 300 x 200 pt text view in its scroll view, and a
// 300 pt field beside it, both with the long text and the caret at its end.
struct World : bench::Desktop {
  World() : bench::Desktop("textview"), text(longText()) {
    window = std::make_unique<platform::Window>(platform::Rect::make(100, 300, 360, 280), platform::WindowStyle::titled);
    auto scrollView = std::make_unique<platform::ScrollView>(platform::Rect::make(20, 60, 300, 200));
    scrollView->setHasVerticalScroller(true);
    auto made = std::make_unique<platform::TextView>(platform::Rect::make(0, 0, 300, 200));
    made->setRichText(false);
    made->setTextContainerInset(platform::Size{5, 5});
    made->setAutoresizingMask(platform::Autoresizing::widthSizable);
    view = &scrollView->setDocumentView(std::move(made));
    scroll = &window->contentView()->addSubview(std::move(scrollView));
    auto line = platform::TextField::field();
    line->setFrame(platform::Rect::make(20, 20, 300, 24));
    field = &window->contentView()->addSubview(std::move(line));
    window->makeKeyAndOrderFront();
    driver->activateApp(platform::ProcessInfo::processIdentifier());
    field->setStringValue(text);
    field->setSelection({text.size(), 0});
    view->setString(text);
    window->makeFirstResponder(view);
    (void)window->render(2);
    // The keys must reach the view, or nothing here measures editing.
    driver->typeText("a");
    driver->pressKey(platform::KeyCode::deleteKey);
    driver->pressKey(platform::KeyCode::leftArrow);
    const bool moved = view->selection() == platform::TextEditingLogic::Selection::at(text.size() - 1);
    driver->pressKey(platform::KeyCode::rightArrow);
    if (view->string() != text || !moved || window->firstResponder() != view || !window->isKeyWindow()) {
      std::fprintf(stderr, "the text view does not take the keys\n");
      std::exit(2);
    }
  }
  ~World() { window.reset(); }

  // Gives the keyboard to the view or to the field, the caret at the end of its text.
  void focus(bool onView) {
    if (onView) {
      window->makeFirstResponder(view);
      view->setSelectedRange(platform::TextRange{view->string().size(), 0});
    } else {
      window->makeFirstResponder(field);
      field->setSelection({field->stringValue().size(), 0});
    }
  }

  std::unique_ptr<platform::Window> window;
  platform::ScrollView* scroll = nullptr;
  platform::TextView* view = nullptr;
  platform::TextField* field = nullptr;
  std::string text;
};

World& world() {
  static World built;
  return built;
}

// Typing goes on at the end in words, as a mail is written: each sixth key is a space.
void keystroke(World& w, int n) {
  w.driver->typeText(n % 6 == 5 ? std::string(" ") : std::string(1, static_cast<char>('a' + n % 26)));
}
void caretMove(World& w, int n) { w.driver->pressKey(n % 2 == 0 ? platform::KeyCode::leftArrow : platform::KeyCode::rightArrow); }
void lineMove(World& w, int n) { w.driver->pressKey(n % 2 == 0 ? platform::KeyCode::upArrow : platform::KeyCode::downArrow); }
void paste(World& w) { w.driver->pressKey(kKeyV, platform::ModifierFlag::command); }
void undoPaste(World& w) { w.driver->pressKey(kKeyZ, platform::ModifierFlag::command); }
void redraw(World& w) { benchmark::DoNotOptimize(w.window->render(2)); }

void BM_Keystroke(benchmark::State& state) {
  World& w = world();
  w.focus(true);
  int n = 0;
  for (auto _ : state) keystroke(w, n++);
}
BENCHMARK(BM_Keystroke)->Iterations(2000)->Unit(benchmark::kMillisecond);

void BM_CaretMove(benchmark::State& state) {
  World& w = world();
  w.focus(true);
  int n = 0;
  for (auto _ : state) caretMove(w, n++);
  if (n % 2 == 1) caretMove(w, n);
}
BENCHMARK(BM_CaretMove)->Unit(benchmark::kMillisecond);

void BM_Paste(benchmark::State& state) {
  World& w = world();
  w.focus(true);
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
  w.focus(true);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    keystroke(w, n++);
    state.ResumeTiming();
    redraw(w);
  }
}
BENCHMARK(BM_RedrawAfterKeystroke)->Iterations(300)->Unit(benchmark::kMillisecond);

// The whole long text pasted over a selected short one, into a second view (or field) of the
// same size in the same window; undone between runs.
double pasteWhole(World& w, bool intoView) {
  std::unique_ptr<platform::View> made;
  std::function<void()> selectAll;
  std::function<std::string()> value;
  if (intoView) {
    auto scrollView = std::make_unique<platform::ScrollView>(platform::Rect::make(20, 60, 300, 200));
    auto other = std::make_unique<platform::TextView>(platform::Rect::make(0, 0, 300, 200));
    other->setRichText(false);
    other->setString("short");
    platform::TextView& target = scrollView->setDocumentView(std::move(other));
    selectAll = [&target] { target.setSelectedRange(platform::TextRange{0, target.string().size()}); };
    value = [&target] { return target.string(); };
    made = std::move(scrollView);
    platform::View& added = w.window->contentView()->addSubview(std::move(made));
    (void)added;
    w.window->makeFirstResponder(&target);
  } else {
    auto other = platform::TextField::field("short");
    other->setFrame(platform::Rect::make(20, 4, 300, 24));
    platform::TextField& target = w.window->contentView()->addSubview(std::move(other));
    selectAll = [&target] { target.selectText(); };
    value = [&target] { return target.stringValue(); };
    w.window->makeFirstResponder(&target);
  }
  platform::View* added = w.window->contentView()->subviews().back().get();
  // Each run pastes a text laid out nowhere before: every paragraph ends in the run's number.
  const auto variant = [&](int i) {
    std::string out;
    for (const char c : w.text) {
      if (c == '\n') out += " " + std::to_string(i);
      out += c;
    }
    return out;
  };
  std::string copied = variant(0);
  w.driver->anotherApplicationCopiesText(copied);
  bool pasted = true;
  const double ms = bench::medianMs(
      20,
      [&](int) {
        selectAll();
        paste(w);
      },
      [&](int i) {
        pasted = pasted && value() == copied;
        copied = variant(i + 1);
        w.driver->anotherApplicationCopiesText(copied);
        undoPaste(w);
        pasted = pasted && value() == "short";
      });
  std::unique_ptr<platform::View> gone = added->removeFromSuperview();
  w.driver->anotherApplicationCopiesText("a pasted line of words");
  if (!pasted) {
    std::fprintf(stderr, "the long paste did not go in and out as typed\n");
    std::exit(2);
  }
  return ms;
}

bool withinBounds() {
  World& w = world();
  w.driver->anotherApplicationCopiesText("a pasted line of words");
  struct Row {
    const char* what;
    double bound;
    std::function<double()> measure;
  };
  const Row rows[] = {
      {"keystroke", kEditBoundMs, [&] { return bench::medianMs(40, [&](int i) { keystroke(w, i); }); }},
      {"caret move (Left, Right)", kEditBoundMs, [&] { return bench::medianMs(40, [&](int i) { caretMove(w, i); }); }},
      {"caret move (Up, Down)", kEditBoundMs, [&] { return bench::medianMs(40, [&](int i) { lineMove(w, i); }); }},
      {"paste", kEditBoundMs, [&] { return bench::medianMs(20, [&](int) { paste(w); }, [&](int) { undoPaste(w); }); }},
      {"redraw after a keystroke", kRedrawBoundMs,
       [&] { return bench::medianMs(20, [&](int) { redraw(w); }, [&](int i) { keystroke(w, i); }); }},
  };
  std::printf("\nA 100 KB text (%zu bytes), median ms: text view | field of the same width | bound\n", w.view->string().size());
  bool within = true;
  for (const Row& row : rows) {
    w.focus(true);
    const double inView = row.measure();
    w.focus(false);
    const double inField = row.measure();
    const bool ok = inView < row.bound;
    std::printf("  %-28s %8.3f | %8.3f | < %.0f%s\n", row.what, inView, inField, row.bound, ok ? "" : "   over the bound");
    within = within && ok;
  }
  const double wholeInView = pasteWhole(w, true);
  const double wholeInField = pasteWhole(w, false);
  const bool ok = wholeInView < kEditBoundMs;
  std::printf("  %-28s %8.3f | %8.3f | < %.0f%s\n", "paste of the 100 KB text", wholeInView, wholeInField, kEditBoundMs,
              ok ? "" : "   over the bound");
  return within && ok;
}

}  // namespace

int main(int argc, char** argv) { return bench::runThenCheckBounds(argc, argv, withinBounds); }
