/*
 * Puts notes views on the desktop in two ways. One command fetches the notes through the bridge,
 * stores the answer in shared state and then opens or reloads a panel whose providers read that
 * state. The other builds a view from fixed sample data and hands it to a plain window. The
 * bridge, the panel and the sample windows live in one static state, so they outlast the command
 * that made them.
 */
#include "tools/quorvel/NotesViewsConsole.h"

#include "notes/AppleNotesBridge.h"
#include "notes/NotesAttributedBody.h"
#include "notes/NotesAccessOffView.h"
#include "notes/NotesListRowCell.h"
#include "notes/NotesPanelController.h"
#include "notes/NotesPreviewTextView.h"
#include "notes/NotesRichText.h"
#include "notes/NotesRows.h"
#include "platform/Base64.h"
#include "platform/Window.h"

#include <cairo.h>

#include <memory>

namespace {

// This is the sole owner of the sample windows: a unique_ptr dropped at the end of a command would
// destroy its window. Entries are only ever added here, so asking for the same sample twice leaves
// two windows.
struct NotesViewsState {
  AppleNotesBridge bridge;
  std::vector<AppleNote> notes;
  bool denied = false;
  std::unique_ptr<NotesPanelController> panel;
  std::vector<std::unique_ptr<platform::Window>> windows;
};

NotesViewsState& state() {
  static NotesViewsState shared;
  return shared;
}

// Makes the panel once and keeps it. The providers call state() each time they run instead of
// holding a copy of the notes, so a later fetch reaches the panel without setting them again.
NotesPanelController& panelController() {
  NotesViewsState& s = state();
  if (s.panel) return *s.panel;
  s.panel = std::make_unique<NotesPanelController>();
  s.panel->rowsProvider = [](const std::string& query) { return appleNotesRows(state().notes, query); };
  s.panel->deniedProvider = [] { return state().denied; };
  return *s.panel;
}

// Takes the window's size from the content's own frame, so the caller has to size the view first,
// and the frame is read before content is moved away. The returned reference stays good when the
// vector grows, since only the pointers move and the window itself stays in place.
platform::Window& plainWindow(const std::string& title, std::unique_ptr<platform::View> content, platform::Point origin) {
  const platform::Rect frame{origin, content->frame().size};
  auto window = std::make_unique<platform::Window>(frame, platform::WindowStyle::titled | platform::WindowStyle::closable);
  window->setTitle(title);
  window->setContentView(std::move(content));
  window->makeKeyAndOrderFront();
  state().windows.push_back(std::move(window));
  return *state().windows.back();
}

std::unique_ptr<platform::View> sampleTextView() {
  auto view = std::make_unique<NotesPreviewTextView>(platform::Rect::make(0, 0, 320, 140));
  view->setTextContainerInset(platform::Size{10, 10});
  NoteRichRun title{.text = "Trip plans", .bold = true, .sizePx = 24};
  NoteRichRun flights{.text = "Flights", .bold = true};
  NoteRichRun booked{.text = " booked for "};
  NoteRichRun friday{.text = "Friday", .italic = true, .underline = true};
  NoteRichRun red{.text = "Pack the red bag", .colorHex = "#FF3B30"};
  NoteRichRun struck{.text = " and the tent", .strikethrough = true};
  view->setAttributedString(NotesRichText::attributedString({{title}, {flights, booked, friday}, {red, struck}}));
  return view;
}

// A 600 × 200 picture as PNG bytes, wider than a read-only body shows pictures.
std::string widePicture() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 200);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 600, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 0.6, 0.2);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.3, 0.4, 1);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so this one can be given up once painting
  // is done.
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  std::string bytes;
  // Cairo hands over the PNG in pieces, so each call appends to the string passed as the closure.
  // The lambda captures nothing, which lets it convert to the plain function pointer cairo takes.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

std::unique_ptr<platform::View> sampleBody() {
  auto view = std::make_unique<NotesPreviewTextView>(platform::Rect::make(0, 0, 300, 240));
  view->setEditable(false);
  view->setTextContainerInset(platform::Size{10, 10});
  const std::string html = "<div><b>Read-only note</b></div><div><font color=\"#888888\">grey turns to the label colour,"
                           "</font></div><div><font color=\"#FF3B30\">vivid red stays red</font></div>"
                           "<div><img src=\"data:image/png;base64," +
                           platform::base64Encode(widePicture()) + "\"></div><div>a 600 pt picture shown 280 pt wide</div>";
  // 280 is the view's width of 300 less the inset of 10 on both sides, so it has to follow when
  // either of them changes.
  view->setAttributedString(notesAttributedBody(html, 280));
  return view;
}

std::unique_ptr<platform::View> sampleRows() {
  auto list = std::make_unique<platform::View>(platform::Rect::make(0, 0, 320, 3 * 46));
  const struct {
    const char* title;
    const char* preview;
    std::optional<int> shortcut;
  } rows[] = {{"Groceries", "eggs, milk and bread", 1},
              {"A title far too long to fit beside its shortcut in the row", "", 2},
              {"Tenth note", "rows from the tenth on have no shortcut", std::nullopt}};
  // The rows stand at y = 92, 46 and 0 in a list 138 high. With y running upward, the first entry
  // is on top.
  double y = 2 * 46;
  for (const auto& row : rows) {
    auto cell = std::make_unique<NotesListRowCell>();
    cell->setFrame(platform::Rect::make(0, y, 320, 46));
    cell->titleText = row.title;
    cell->previewText = row.preview;
    cell->shortcut = row.shortcut;
    list->addSubview(std::move(cell));
    y -= 46;
  }
  return list;
}

std::unique_ptr<platform::View> sampleAccessOff() {
  auto holder = std::make_unique<platform::View>(platform::Rect::make(0, 0, 300, 138));
  auto off = std::make_unique<NotesAccessOffView>(13);
  off->setHidden(false);
  // The first layout runs at the final width of 268, so the fitting height is measured for that
  // width; the second lays the view out at the height found. A height of 100, for example, gives y
  // = (138 - 100) / 2 = 19, with equal space above and below.
  off->setFrame(platform::Rect::make(16, 0, 268, 138));
  off->layout();
  const double height = off->fittingSize().height;
  off->setFrame(platform::Rect::make(16, (138 - height) / 2, 268, height));
  off->layout();
  holder->addSubview(std::move(off));
  return holder;
}

}  // namespace

void runNotesPanelCommand(Console::Output output, Console::Done done) {
  state().bridge.fetchNotes([output] { output("notes: macOS asks for Notes automation"); },
                            [output, done](const AppleNotesBridge::Fetch& fetch) {
                              NotesViewsState& s = state();
                              // Stored before open or reloadRows, because the panel's providers
                              // read the rows and the denied flag from here.
                              s.notes = fetch.notes;
                              s.denied = fetch.denied;
                              NotesPanelController& controller = panelController();
                              if (controller.shown) {
                                controller.reloadRows();
                                output("notes panel: reloaded");
                              } else {
                                controller.open(nullptr);
                                output("notes panel: open");
                              }
                              output(s.denied ? "  Notes access is off"
                                              : "  " + std::to_string(controller.displayRows.size()) + " rows");
                              // Called from the fetch's answer, so the command ends once the notes
                              // are in and the panel is up, not when the fetch begins.
                              done();
                            });
}

void addNotesViewsCommands(Console& console, Console::Output output) {
  console.addCommand("notesview", "notesview text|body|rows|off",
                     "a notes view alone in a plain window: the editor text, a read-only body, list rows, the access-off view",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // A missing or surplus word leaves this empty, which matches no sample and
                       // ends at the usage line.
                       const std::string which = args.size() == 2 ? args[1] : "";
                       if (which == "text") {
                         plainWindow("Note text", sampleTextView(), platform::Point{60, 300});
                       } else if (which == "rows") {
                         plainWindow("Note rows", sampleRows(), platform::Point{420, 300});
                       } else if (which == "body") {
                         plainWindow("Read-only note", sampleBody(), platform::Point{60, 560});
                       } else if (which == "off") {
                         plainWindow("Notes access", sampleAccessOff(), platform::Point{780, 300});
                       } else {
                         output("usage: notesview text|body|rows|off");
                         return done();
                       }
                       output("notesview: " + which);
                       done();
                     });
}
