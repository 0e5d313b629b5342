#include "platform/ColorConversion.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>

namespace platform::ColorConversion {
namespace {

// Display P3: the DCI-P3 primaries with the D65 white and the sRGB transfer curve.
cmsHPROFILE makeDisplayP3() {
  const cmsCIExyY white{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  // IEC 61966-2-1's curve as a parametric type 4: Y = (aX + b)^g above d, cX below.
  const cmsFloat64Number curve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* tone = cmsBuildParametricToneCurve(nullptr, 4, curve);
  cmsToneCurve* curves[3] = {tone, tone, tone};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(tone);
  return profile;
}

// Building a transform costs far more than running it, so each direction is built once for the
// process. The one-pixel cache is off: it is state inside the transform, and pictures are drawn
// on the background queue too.
class Transforms {
 public:
  static const Transforms& shared() {
    static const Transforms* transforms = new Transforms();  // outlives pictures drawn during exit
    return *transforms;
  }

  cmsHTRANSFORM between(ColorSpace from, ColorSpace to) const {
    if (from == ColorSpace::sRGB && to == ColorSpace::displayP3) return srgbToP3_;
    if (from == ColorSpace::displayP3 && to == ColorSpace::sRGB) return p3ToSrgb_;
    return nullptr;
  }

 private:
  Transforms() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE p3 = makeDisplayP3();
    constexpr cmsUInt32Number kFlags = cmsFLAGS_COPY_ALPHA | cmsFLAGS_NOCACHE;
    if (srgb && p3) {
      srgbToP3_ = cmsCreateTransform(srgb, TYPE_BGRA_8_PREMUL, p3, TYPE_BGRA_8_PREMUL, INTENT_RELATIVE_COLORIMETRIC, kFlags);
      p3ToSrgb_ = cmsCreateTransform(p3, TYPE_BGRA_8_PREMUL, srgb, TYPE_BGRA_8_PREMUL, INTENT_RELATIVE_COLORIMETRIC, kFlags);
    }
    if (srgb) cmsCloseProfile(srgb);
    if (p3) cmsCloseProfile(p3);
  }

  cmsHTRANSFORM srgbToP3_ = nullptr;
  cmsHTRANSFORM p3ToSrgb_ = nullptr;
};

}  // namespace

bool converts(ColorSpace from, ColorSpace to) {
  return from != to && from != ColorSpace::none && to != ColorSpace::none;
}

void convert(const std::uint8_t* in, std::uint8_t* out, std::size_t count, ColorSpace from, ColorSpace to) {
  if (count == 0) return;
  cmsHTRANSFORM transform = converts(from, to) ? Transforms::shared().between(from, to) : nullptr;
  if (!transform) {
    if (in != out) std::memmove(out, in, count * 4);
    return;
  }
  // The transform takes a 32-bit pixel count; a picture's row is far below that, but a caller may
  // hand a whole picture.
  constexpr std::size_t kMostAtOnce = 1u << 30;
  for (std::size_t done = 0; done < count;) {
    const std::size_t part = std::min(kMostAtOnce, count - done);
    cmsDoTransform(transform, in + done * 4, out + done * 4, static_cast<cmsUInt32Number>(part));
    done += part;
  }
}

Pixel converted(Pixel pixel, ColorSpace from, ColorSpace to) {
  Pixel out;
  convert(reinterpret_cast<const std::uint8_t*>(&pixel), reinterpret_cast<std::uint8_t*>(&out), 1, from, to);
  return out;
}

std::shared_ptr<Image> convertedPart(const Image& picture, const PixelRect& part, ColorSpace to) {
  const int left = std::clamp(part.x, 0, picture.width());
  const int top = std::clamp(part.y, 0, picture.height());
  const int right = std::clamp(part.x + std::max(part.width, 0), left, picture.width());
  const int bottom = std::clamp(part.y + std::max(part.height, 0), top, picture.height());
  const ColorSpace space = picture.colorSpace() == ColorSpace::none ? ColorSpace::none : to;
  auto out = Image::make(right - left, bottom - top, picture.scale(), space);
  for (int y = top; y < bottom; ++y) {
    convert(picture.row(y) + static_cast<std::size_t>(left) * 4, out->mutableRow(y - top),
            static_cast<std::size_t>(right - left), picture.colorSpace(), to);
  }
  return out;
}

ImageRef inSpace(const ImageRef& picture, ColorSpace to) {
  if (!picture || !converts(picture->colorSpace(), to)) return picture;
  return convertedPart(*picture, PixelRect{0, 0, picture->width(), picture->height()}, to);
}

}  // namespace platform::ColorConversion
