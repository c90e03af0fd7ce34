// The report page: escaping, TSV tables made sortable, SVG pictures inline, the frame.
#include "gentrax/formats/htmlpage.h"

#include <cstdlib>

namespace gx {
namespace html {

namespace {

// A cell the script sorts as a number: what strtod reads whole ("12", "-0.5", "1e-06"), not NA.
bool is_number(const std::string &cell) {
  // Needed as a case of its own: on an empty text strtod leaves end at the terminator, and both
  // tests below would pass.
  if (cell.empty()) return false;
  char *end = nullptr;
  // Only the place where reading stopped matters; the value is dropped, since the page's script
  // parses the cell again.
  std::strtod(cell.c_str(), &end);
  // The character set shuts out what strtod reads but a table should treat as text, such as "inf",
  // "nan" and "0x1F". "12a" already fails because end stops at the "a".
  return *end == '\0' && cell.find_first_not_of("0123456789+-.eE") == std::string::npos;
}

// A row with n tabs gives n + 1 cells, empty ones included, so columns stay aligned: "a", tab,
// tab, "b" makes three cells with the middle one empty. The script relies on this when it picks a
// cell by its column number.
std::string cells(const std::string &row, const char *tag, bool header) {
  std::string out = "<tr>";
  std::size_t from = 0;
  for (;;) {
    std::size_t tab = row.find('\t', from);
    std::string cell = row.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    out += std::string("<") + tag;
    // The tabindex lets a heading take the keyboard focus; without it the script's handler for
    // Enter would not be reached.
    if (header) out += " tabindex=\"0\" title=\"sort by this column\"";
    // The class "n" is shared with the style, which aligns such cells right, and with key() in the
    // script, which parses them as numbers. Rename it in all three places or not at all.
    if (!header && is_number(cell)) out += " class=\"n\"";
    out += ">" + escape(cell) + "</" + tag + ">";
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return out + "</tr>\n";
}

// The selectors .scroll, td.n and th[aria-sort] match what table_from_tsv, cells and the script
// write. As a raw string it keeps the backslashes of the arrow codes, and it ends at the first
// closing parenthesis followed by a double quote, so the rules must not contain that pair.
const char *const style = R"(body{font:15px/1.45 "DejaVu Sans",sans-serif;margin:1.5em auto;max-width:1240px;padding:0 1em;color:#222}
h1{font-size:1.6em}h2{font-size:1.25em;margin-top:2em;border-bottom:1px solid #ccc}
pre{background:#f6f6f6;padding:.8em;overflow-x:auto;font-size:13px}
nav a{margin-right:1em}
figure{margin:1em 0}figcaption{color:#555;font-size:.9em}
svg{max-width:100%;height:auto;display:block;border:1px solid #eee}
.scroll{max-height:36em;overflow:auto;border:1px solid #ddd}
table{border-collapse:collapse;font-size:13px}
th,td{padding:2px 8px;border-bottom:1px solid #eee;white-space:nowrap}
th{position:sticky;top:0;background:#e8eef4;cursor:pointer;text-align:left}
th[aria-sort=ascending]::after{content:" \25B2"}th[aria-sort=descending]::after{content:" \25BC"}
td.n{text-align:right;font-variant-numeric:tabular-nums}
.note{color:#555})";

// Sorting on a click (or Enter) on a column heading, numbers as numbers and before text; the
// address's "#sort=TABLE:COLUMN" or "#sort=TABLE:COLUMN:desc" sorts a table when the page opens.
const char *const script = R"((function () {
  "use strict";
  function key(td) {
    var t = td.textContent;
    return td.className === "n" ? [0, parseFloat(t), t] : [1, 0, t];
  }
  function compare(a, b) {
    if (a.k[0] !== b.k[0]) return a.k[0] - b.k[0];
    if (a.k[0] === 0 && a.k[1] !== b.k[1]) return a.k[1] - b.k[1];
    if (a.k[2] !== b.k[2]) return a.k[2] < b.k[2] ? -1 : 1;
    return a.i - b.i;
  }
  function sortTable(table, column, descending) {
    var body = table.tBodies[0], rows = Array.prototype.slice.call(body.rows), heads = table.tHead.rows[0].cells;
    var items = rows.map(function (r, i) { return {r: r, i: i, k: key(r.cells[column])}; });
    items.sort(compare);
    if (descending) items.reverse();
    var frag = document.createDocumentFragment();
    items.forEach(function (x) { frag.appendChild(x.r); });
    body.appendChild(frag);
    for (var c = 0; c < heads.length; c++) heads[c].removeAttribute("aria-sort");
    heads[column].setAttribute("aria-sort", descending ? "descending" : "ascending");
  }
  Array.prototype.forEach.call(document.querySelectorAll("table.sortable"), function (table) {
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (th, column) {
      function go() { sortTable(table, column, th.getAttribute("aria-sort") === "ascending"); }
      th.addEventListener("click", go);
      th.addEventListener("keydown", function (e) { if (e.key === "Enter") go(); });
    });
  });
  var m = /^#sort=([A-Za-z0-9_-]+):([0-9]+)(:desc)?$/.exec(window.location.hash);
  if (m) {
    var t = document.getElementById(m[1]);
    if (t && t.tHead && +m[2] < t.tHead.rows[0].cells.length) sortTable(t, +m[2], !!m[3]);
  }
  document.documentElement.setAttribute("data-ready", "yes");
})();)";

}  // namespace

// Works in one pass over the input, so the ampersands of entities just written are not escaped
// again. Bytes of multi-byte UTF-8 characters fall to the default and pass unchanged. Quotes are
// replaced too because the result also goes into attributes, as the table's id does.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(ch);
    }
  }
  return out;
}

std::string table_from_tsv(const std::string &tsv, const std::string &id) {
  std::string out = "<div class=\"scroll\"><table class=\"sortable\" id=\"" + escape(id) + "\">\n";
  std::size_t from = 0;
  bool first = true;
  while (from < tsv.size()) {
    std::size_t lf = tsv.find('\n', from);
    std::string row = tsv.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    // A last row without LF is still taken, and a closing LF adds no empty row after it.
    from = lf == std::string::npos ? tsv.size() : lf + 1;
    if (first) {
      out += "<thead>" + cells(row, "th", true) + "</thead>\n<tbody>\n";
      first = false;
    } else {
      out += cells(row, "td", false);
    }
  }
  // An empty text still gets a head row and an open body: the closing tags below then match, and
  // the script finds the tHead and tBodies[0] that it reads without checking.
  if (first) out += "<thead><tr></tr></thead>\n<tbody>\n";
  return out + "</tbody>\n</table></div>\n";
}

std::string inline_svg(const std::string &svg, const std::string &prefix) {
  std::size_t start = svg.find("<svg");
  // Drops all that stands before the root element, which includes the XML declaration; a text
  // without "<svg" is kept whole.
  std::string s = start == std::string::npos ? svg : svg.substr(start);
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  // One mark for the definition of an id and two for references to it. They must be prefixed
  // alike, or a reference would lose its target.
  static const std::string_view marks[] = {"id=\"", "href=\"#", "url(#"};
  for (std::size_t i = 0; i < s.size();) {
    bool hit = false;
    // With the prefix "p1_", id="g3" becomes id="p1_g3" and url(#g3) becomes url(#p1_g3). The id
    // mark counts only after a space, so an attribute whose name merely ends in "id" is left
    // alone; href has no such condition, so xlink:href is caught as well.
    for (std::string_view m : marks)
      if (s.compare(i, m.size(), m) == 0 && (m[0] != 'i' || (i > 0 && s[i - 1] == ' '))) {
        out.append(m);
        out += prefix;
        i += m.size();
        hit = true;
        break;
      }
    if (!hit) out.push_back(s[i++]);
  }
  return out;
}

// Only the title is escaped; the body goes in as it stands and must already be HTML. The script
// comes after the body because it looks up the tables as soon as it runs.
std::string page(const std::string &title, const std::string &body) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         escape(title) + "</title>\n<style>\n" + style + "\n</style>\n</head>\n<body>\n" + body + "<script>\n" + script +
         "\n</script>\n</body>\n</html>\n";
}

}  // namespace html
}  // namespace gx
