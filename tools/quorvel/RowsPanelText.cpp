/*
 * Turns a rows panel's current rows and frame into console text. The report uses the row listing
 * for its body and takes the picture last, with the panel still open.
 */
#include "tools/quorvel/RowsPanelText.h"

#include "app/RowsPanel.h"
#include "app/RowsPanelController.h"
#include "platform/sim/Driver.h"

std::vector<std::string> rowsPanelLines(const RowsPanelController& panel) {
  std::vector<std::string> lines;
  for (const auto& shown : panel.displayRows) {
    std::string line = shown.row.isSeparator ? "---" : shown.row.title;
    // The arrow goes on before the tick and the disabled note, so a checked, disabled submenu
    // "Sort" reads "✓ Sort › (disabled)".
    if (shown.row.kind.isSubmenu()) line += " \u203a";
    if (shown.row.isChecked) line = "\u2713 " + line;
    if (shown.row.isDisabled) line += " (disabled)";
    lines.push_back(std::move(line));
  }
  return lines;
}

void describeRowsPanel(const RowsPanelController& panel, const std::string& what, const Console::Output& output,
                       const std::optional<std::string>& file) {
  // Both tests must pass before the panel's frame is read through the pointer below.
  if (!panel.shown || !panel.panel()) {
    output(what + " did not open");
    return;
  }
  const platform::Rect frame = panel.panel()->frame();
  // The casts cut fractions off instead of rounding, so 211.6 prints as 211.
  output(what + " at " + std::to_string(static_cast<int>(frame.minX())) + "," +
         std::to_string(static_cast<int>(frame.minY())) + " size " + std::to_string(static_cast<int>(frame.width())) +
         "x" + std::to_string(static_cast<int>(frame.height())) + ", " + std::to_string(panel.displayRows.size()) +
         " rows");
  for (const auto& line : rowsPanelLines(panel)) output("  " + line);
  if (file) {
    const auto written = sim::Driver().snapshotPng(0, *file);
    output(written ? "wrote " + *file : "could not write " + *file + ": " + written.error());
  }
}
