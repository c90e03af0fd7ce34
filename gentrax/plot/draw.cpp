// The canvas of gentrax's pictures over cairo: an image surface for PNG, the SVG and PDF
// surfaces writing into memory, the same calls for all three.
#include "gentrax/plot/draw.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <new>

#include "gentrax/base/error.h"

namespace gx {

image_format format_of(const std::string &path) {
  std::string ext;
  std::size_t dot = path.rfind('.');
  if (dot != std::string::npos)
    for (char ch : path.substr(dot + 1)) ext += char(std::tolower(static_cast<unsigned char>(ch)));
  if (ext == "png") return image_format::png;
  if (ext == "svg") return image_format::svg;
  if (ext == "pdf") return image_format::pdf;
  throw usage_error("the picture's name \"" + path + "\" must end in .png, .svg or .pdf");
}

int parse_size(const std::string &text, const char *what) {
  std::string t = text;
  double scale = 1;
  if (t.size() > 2 && t.compare(t.size() - 2, 2, "in") == 0) {
    t.erase(t.size() - 2);
    scale = 96;
  } else if (t.size() > 2 && t.compare(t.size() - 2, 2, "px") == 0) {
    t.erase(t.size() - 2);
  }
  char *end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (t.empty() || *end != '\0' || !(v > 0))
    throw usage_error(std::string(what) + " \"" + text + "\": give pixels (1200) or inches (8in)");
  double px = std::round(v * scale);
  if (px < 16 || px > 30000) throw usage_error(std::string(what) + " \"" + text + "\": from 16 to 30000 pixels");
  return int(px);
}

struct canvas::impl {
  cairo_surface_t *surface = nullptr;
  cairo_t *cr = nullptr;
  std::string bytes;
  bool finished = false;
  std::size_t image_bytes = 0;  // of the images drawn, which a vector form encodes at its end
};

static cairo_status_t append(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

canvas::canvas(image_format form, int width, int height) : p_(new impl), width_(width), height_(height), form_(form) {
  switch (form) {
    case image_format::png:
      p_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
      break;
    case image_format::svg:
      p_->surface = cairo_svg_surface_create_for_stream(append, &p_->bytes, width, height);
      cairo_svg_surface_set_document_unit(p_->surface, CAIRO_SVG_UNIT_PX);
      break;
    case image_format::pdf: {
      p_->surface = cairo_pdf_surface_create_for_stream(append, &p_->bytes, width * 0.75, height * 0.75);
      // the same bytes for the same picture: the creation date from SOURCE_DATE_EPOCH when it is set
      if (const char *epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        std::time_t t = std::time_t(std::strtoll(epoch, nullptr, 10));
        std::tm tm{};
        gmtime_r(&t, &tm);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &tm);
        cairo_pdf_surface_set_metadata(p_->surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
      }
      break;
    }
  }
  if (cairo_surface_status(p_->surface) == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
  if (cairo_surface_status(p_->surface) != CAIRO_STATUS_SUCCESS) fail("cannot make a picture of this size");
  p_->cr = cairo_create(p_->surface);
  if (form == image_format::pdf) cairo_scale(p_->cr, 0.75, 0.75);
  cairo_select_font_face(p_->cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(p_->cr, 1, 1, 1);
  cairo_paint(p_->cr);
}

canvas::~canvas() {
  // An unfinished vector picture given up on a failure is left to the end of the program: cairo
  // would encode it on the way out, which crashes inside cairo when memory is what failed.
  if (!p_->finished && form_ != image_format::png && std::uncaught_exceptions() > 0) return;
  if (p_->cr) cairo_destroy(p_->cr);
  if (p_->surface) cairo_surface_destroy(p_->surface);
}

static void source(cairo_t *cr, rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void canvas::fill_rect(double x, double y, double w, double h, rgb colour) {
  source(p_->cr, colour);
  cairo_rectangle(p_->cr, x, y, w, h);
  cairo_fill(p_->cr);
}

void canvas::stroke_rect(double x, double y, double w, double h, rgb colour, double line_width) {
  source(p_->cr, colour);
  cairo_set_line_width(p_->cr, line_width);
  cairo_rectangle(p_->cr, x, y, w, h);
  cairo_stroke(p_->cr);
}

void canvas::line(double x0, double y0, double x1, double y1, rgb colour, double line_width, bool dashed) {
  cairo_t *cr = p_->cr;
  source(cr, colour);
  cairo_set_line_width(cr, line_width);
  if (dashed) {
    const double dash[] = {6, 4};
    cairo_set_dash(cr, dash, 2, 0);
  }
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void canvas::dots(const std::vector<double> &xs, const std::vector<double> &ys, double size, rgb colour) {
  cairo_t *cr = p_->cr;
  source(cr, colour);
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i)
    cairo_rectangle(cr, xs[i] - size / 2, ys[i] - size / 2, size, size);
  cairo_fill(cr);
}

// DejaVu Sans of the size, found through fontconfig; the width of s in it.
static double use_font(cairo_t *cr, const std::string &s, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

void canvas::text(double x, double y, const std::string &s, double size, rgb colour, align a, double angle, bool bold) {
  cairo_t *cr = p_->cr;
  cairo_save(cr);
  const double width = use_font(cr, s, size, bold);
  double dx = a == align::left ? 0 : a == align::center ? -width / 2 : -width;
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -angle * M_PI / 180);
  cairo_move_to(cr, dx, 0);
  source(cr, colour);
  cairo_show_text(cr, s.c_str());
  cairo_restore(cr);
}

double canvas::text_width(const std::string &s, double size, bool bold) {
  cairo_t *cr = p_->cr;
  cairo_save(cr);
  const double width = use_font(cr, s, size, bold);
  cairo_restore(cr);
  return width;
}

void canvas::image(const raster &given, double x, double y, double w, double h) {
  if (given.width <= 0 || given.height <= 0) return;
  // SVG viewers smooth a scaled image whatever it asks for: the vector forms get the raster
  // already blown up to the pixels it covers, each of its pixels a sharp block
  raster big;
  const raster *rp = &given;
  const int bw = int(std::lround(w)), bh = int(std::lround(h));
  if (form_ != image_format::png && (bw > given.width || bh > given.height) && bw > 0 && bh > 0) {
    big.width = bw;
    big.height = bh;
    big.pixels.resize(std::size_t(bw) * std::size_t(bh));
    for (int row = 0; row < bh; ++row) {
      const std::uint32_t *src =
          &given.pixels[std::size_t(row) * std::size_t(given.height) / std::size_t(bh) * std::size_t(given.width)];
      std::uint32_t *dst = &big.pixels[std::size_t(row) * std::size_t(bw)];
      for (int col = 0; col < bw; ++col) dst[col] = src[std::size_t(col) * std::size_t(given.width) / std::size_t(bw)];
    }
    rp = &big;
  }
  const raster &r = *rp;
  cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.width, r.height);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    // no room for its pixels: cairo gives a surface without data
    cairo_surface_destroy(img);
    throw std::bad_alloc();
  }
  cairo_surface_flush(img);
  unsigned char *data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  for (int row = 0; row < r.height; ++row) {
    auto *dst = reinterpret_cast<std::uint32_t *>(data + std::size_t(row) * std::size_t(stride));
    const std::uint32_t *src = &r.pixels[std::size_t(row) * std::size_t(r.width)];
    for (int col = 0; col < r.width; ++col) dst[col] = src[col];
  }
  cairo_surface_mark_dirty(img);
  p_->image_bytes += std::size_t(stride) * std::size_t(r.height);
  cairo_t *cr = p_->cr;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / r.width, h / r.height);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(img);
}

std::string canvas::finish() {
  if (p_->finished) return p_->bytes;
  p_->finished = true;
  if (form_ == image_format::png) {
    cairo_surface_flush(p_->surface);
    if (cairo_surface_write_to_png_stream(p_->surface, append, &p_->bytes) != CAIRO_STATUS_SUCCESS)
      fail("cannot encode the PNG picture");
  } else {
    // cairo does not survive running short while it encodes a vector form (it crashes): the room
    // it takes for the images is tried first, and when memory is short the surface is left to
    // the end of the program, which follows the report
    void *room = std::malloc(p_->image_bytes * 3 + (std::size_t(16) << 20));
    std::free(room);
    if (!room || cairo_status(p_->cr) == CAIRO_STATUS_NO_MEMORY ||
        cairo_surface_status(p_->surface) == CAIRO_STATUS_NO_MEMORY) {
      p_->cr = nullptr;
      p_->surface = nullptr;
      throw std::bad_alloc();
    }
    cairo_destroy(p_->cr);
    p_->cr = nullptr;
    cairo_surface_finish(p_->surface);
    if (cairo_surface_status(p_->surface) != CAIRO_STATUS_SUCCESS) fail("cannot write the picture");
  }
  return p_->bytes;
}

rgb canvas::pixel(int x, int y) {
  if (form_ != image_format::png || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  cairo_surface_flush(p_->surface);
  const unsigned char *data = cairo_image_surface_get_data(p_->surface);
  const int stride = cairo_image_surface_get_stride(p_->surface);
  std::uint32_t v = reinterpret_cast<const std::uint32_t *>(data + std::size_t(y) * std::size_t(stride))[x];
  return hex(v & 0xffffff);
}

}  // namespace gx
