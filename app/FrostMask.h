#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/VisualEffectView.h"

// The mask that gives every frosted panel of the program its curved corners: a black
// rounded square that stretches to any panel size while its corners keep their radius.
namespace FrostMask {

enum class ResizingMode { tile, stretch };

struct Image {
  platform::ImageRef picture;  // (2r + 1) points square, black inside the rounded square
  platform::Size size;
  double capInset = 0;  // on all four sides
  ResizingMode resizingMode = ResizingMode::tile;

  // The form a frosted view takes as its mask.
  platform::VisualEffectView::RoundedMask roundedMask() const;
};

// The mask for corner radius `radius` (points), drawn at `scale` pixels per point.
Image image(double radius, double scale = 2);

}  // namespace FrostMask
