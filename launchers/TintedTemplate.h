#pragma once

#include "platform/Color.h"
#include "platform/Image.h"

// A template picture in one flat colour: the colour kept only where the picture is opaque.
// The result is no template, so it keeps that colour wherever it is drawn.
platform::ImageRef tintedTemplate(const platform::Image& image, platform::Color color);
