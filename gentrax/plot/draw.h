// Drawing for the pictures of gentrax: one canvas over cairo that makes PNG, SVG and PDF from
// the same drawing code, with text in DejaVu Sans found through fontconfig. Units are pixels
// (1/96 inch; a PDF page is laid out in points at 0.75 per pixel).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gx {

enum class image_format { png, svg, pdf };

// The form a file name asks for by its extension (.png, .svg, .pdf, any case); a usage_error
// for any other name.
image_format format_of(const std::string &path);

struct rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};
constexpr rgb hex(unsigned v) { return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; }
inline bool operator==(rgb a, rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The Okabe-Ito colours, which the common forms of colour blindness keep apart.
namespace okabe_ito {
inline constexpr rgb orange = hex(0xE69F00), sky_blue = hex(0x56B4E9), bluish_green = hex(0x009E73),
                     yellow = hex(0xF0E442), blue = hex(0x0072B2), vermillion = hex(0xD55E00),
                     reddish_purple = hex(0xCC79A7), black = hex(0x000000);
}

// A block of pixels, row by row, that a canvas paints scaled without smoothing.
struct raster {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
};

enum class align { left, center, right };

class canvas {
 public:
  // A picture of width x height pixels in memory (PNG, and the tests), or laid out for a vector form.
  canvas(image_format form, int width, int height);
  ~canvas();
  canvas(const canvas &) = delete;
  canvas &operator=(const canvas &) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  void fill_rect(double x, double y, double w, double h, rgb colour);
  void stroke_rect(double x, double y, double w, double h, rgb colour, double line_width = 1);
  void line(double x0, double y0, double x1, double y1, rgb colour, double line_width = 1, bool dashed = false);
  // Small squares of the given size centred on each point, filled in one go.
  void dots(const std::vector<double> &xs, const std::vector<double> &ys, double size, rgb colour);
  // Text with its baseline at y; `angle` in degrees, counter-clockwise (90: reading upwards).
  void text(double x, double y, const std::string &s, double size, rgb colour, align a = align::left,
            double angle = 0, bool bold = false);
  double text_width(const std::string &s, double size, bool bold = false);
  // Paints the raster over the rectangle, each of its pixels a sharp block.
  void image(const raster &r, double x, double y, double w, double h);

  // The finished file (PNG, SVG or PDF bytes). Ends the drawing.
  std::string finish();
  // The colour of one pixel of an in-memory PNG canvas (tests).
  rgb pixel(int x, int y);

 private:
  struct impl;
  std::unique_ptr<impl> p_;
  int width_, height_;
  image_format form_;
};

// "1200" (pixels) or "8in" / "8.5in" (inches, at 96 pixels each): the size in pixels; a
// usage_error for anything else or a size outside 16 to 30000 pixels.
int parse_size(const std::string &text, const char *what);

}  // namespace gx
