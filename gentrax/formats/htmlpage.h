// HTML of the report page: one self-contained file (no network: style, script and pictures
// inline) built from text, TSV tables and SVG documents.
#pragma once

#include <string>
#include <string_view>

namespace gx {
namespace html {

// Text with &, <, >, " and ' written as entities.
std::string escape(std::string_view text);

// A TSV table (its first row the header, rows ending in LF) as an HTML table whose columns the
// page's script sorts on a click of their heading; cells that are numbers are right-aligned and
// sorted as numbers. `id` names the table (for the links and the sort of the address's #).
std::string table_from_tsv(const std::string &tsv, const std::string &id);

// An SVG document as an element of the page: the XML declaration dropped, every id (and every
// reference to one) prefixed with `prefix`, so that the glyphs and clips of two pictures never
// meet; the picture scales down to the width of the page.
std::string inline_svg(const std::string &svg, const std::string &prefix);

// The whole page: the title, the style, the body and the sorting script.
std::string page(const std::string &title, const std::string &body);

}  // namespace html
}  // namespace gx
