#pragma once

namespace usage {

// The HTTP limits of the Codex and Copilot readers: the longest silence while connecting or
// receiving, and the longest whole transfer.
struct LiveReaderTimeouts {
  double idleSeconds = 10;
  double totalSeconds = 20;
};

}  // namespace usage
