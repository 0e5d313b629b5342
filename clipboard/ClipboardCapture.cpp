/*
 * Joins a picture's width and height into one short text.
 */
#include "clipboard/ClipboardCapture.h"

std::string ClipboardCaptureLogic::sizeText(int width, int height) {
  return std::to_string(width) + "\u00D7" + std::to_string(height);
}
