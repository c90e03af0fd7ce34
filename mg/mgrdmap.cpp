// The map file reader and the alphabetical order of loci.
#include "mg/mgrdmap.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "mg/mg.h"

namespace gx {

namespace {

constexpr char first_group_missing[] = "first linkage group missing \"group\" or \"chrom\"  (map file ?)";
constexpr char no_groups[] = "number of chromosomes in map file is 0";
constexpr char short_of_map_memory[] = "short of memory for map data";
constexpr char no_position[] = "no map position at locus  \"%s\"\n";
constexpr char second_time[] = "locus  \"%s\" appears for second time in map file\n";
constexpr char out_of_order[] = "map position of locus  \"%s\"  should be after that of  \"%s\"\n";

using map_line = char[buf_size];

// The next piece of a line, at most 999 characters, without its leading white space; a
// longer line comes back as several pieces.
bool next_line(map_line &line) {
  if (!read_line_in(line, sizeof line)) return false;
  rmvleadingspaces(line);
  return true;
}

bool ignored(const char *line) { return *line == 0 || *line == ';'; }

bool group_line(const char *line) { return strnicmp(line, "group", 5) == 0 || strnicmp(line, "chrom", 5) == 0; }

const char *skip_word(const char *p) {
  while (*p && !is_white(*p)) ++p;
  return p;
}

const char *skip_white(const char *p) {
  while (*p && is_white(*p)) ++p;
  return p;
}

// The second word of a group line, cut and in lower case; empty when the line names none.
std::string group_name(const char *line) {
  const char *p = skip_white(skip_word(line));
  if (*p == 0 || *p == ';') return std::string();
  std::string name(p, std::min<std::size_t>(std::size_t(skip_word(p) - p), locname_max));
  strlwr(name);
  return name;
}

// A decimal number at the start of p (after white space): sign, digits with an optional
// point, an optional exponent. Only this form counts, so "nan", "inf" and hexadecimal
// numbers are no positions.
bool parse_position(const char *p, float &pos) {
  p = skip_white(p);
  const char *start = p;
  if (*p == '+' || *p == '-') ++p;
  auto digits = [&p] {
    const char *d = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p > d;
  };
  bool whole = digits();
  bool fraction = false;
  if (*p == '.') {
    ++p;
    fraction = digits();
  }
  if (!whole && !fraction) return false;
  if (*p == 'e' || *p == 'E') {
    const char *mark = p++;
    if (*p == '+' || *p == '-') ++p;
    if (!digits()) p = mark;
  }
  pos = std::strtof(std::string(start, p).c_str(), nullptr);
  return true;
}

// First pass: the number of group lines, and the check that one comes first.
int count_groups() {
  map_line line;
  int groups = 0;
  while (next_line(line)) {
    if (ignored(line)) continue;
    if (group_line(line))
      ++groups;
    else if (groups == 0)
      fatal_line(first_group_missing);
  }
  if (groups == 0) fatal_line(no_groups);
  return groups;
}

void allocate_map_tables(int nloc, map_order &o) {
  try {
    o.prevloc.assign(std::size_t(nloc), chain_start);
    o.nextloc.assign(std::size_t(nloc), not_in_map);
    o.mappos.assign(std::size_t(nloc), 0.0f);
    o.chromndx.assign(std::size_t(o.nchrom), no_locus);
    o.chromname.assign(std::size_t(o.nchrom), std::string());
  } catch (const std::bad_alloc &) {
    fatal_line(short_of_map_memory);
  }
}

// The state of the second pass.
struct placing {
  const map_loci &loci;
  map_order &o;
  int group = 0;            // group lines seen; the current group is group-1
  int last = chain_start;   // the locus placed last
};

void start_group(const char *line, placing &s) {
  map_order &o = s.o;
  if (s.group == o.nchrom) {  // the file grew between the passes
    o.chromname.emplace_back();
    o.chromndx.push_back(no_locus);
    ++o.nchrom;
  }
  o.chromname[std::size_t(s.group)] = group_name(line);
  ++s.group;
}

// Links data locus q at position pos to the end of the current group.
void place(int q, float pos, const std::string &name, placing &s) {
  map_order &o = s.o;
  if (o.nextloc[std::size_t(q)] != not_in_map) fatal(second_time, name.c_str());
  int &first = o.chromndx[std::size_t(s.group - 1)];
  if (first == no_locus) {
    first = q;
    s.last = chain_start;
  } else if (o.mappos[std::size_t(s.last)] > pos) {
    fatal(out_of_order, name.c_str(), s.loci.locname[std::size_t(s.last)].c_str());
  } else {
    o.nextloc[std::size_t(s.last)] = q;
  }
  o.prevloc[std::size_t(q)] = s.last;
  o.mappos[std::size_t(q)] = pos;
  o.nextloc[std::size_t(q)] = chain_end;
  s.last = q;
}

// Each map line costs one look-up in the index of the data's names (find_locus), not a pass
// over all loci.
void locus_line(const char *line, placing &s) {
  std::size_t length = std::size_t(skip_word(line) - line);
  if (length > locname_max) fatal(longlocname, int(locname_max), line);
  std::string name(line, length);
  float pos;
  if (!parse_position(line + length, pos)) fatal(no_position, name.c_str());
  int q = s.loci.find(name.c_str());
  if (q < 0) return;  // not in the data: not checked
  if (s.group == 0) fatal_line(first_group_missing);  // the file changed between the passes
  place(q, pos, name, s);
}

// Second pass: names and lists of the groups.
void place_loci(const map_loci &loci, map_order &o) {
  map_line line;
  placing s{loci, o};
  while (next_line(line)) {
    if (ignored(line)) continue;
    strlwr(line);
    if (group_line(line))
      start_group(line, s);
    else
      locus_line(line, s);
  }
}

// The loci the map does not name, linked in the order of the data file.
void collect_unmapped(int nloc, map_order &o) {
  int last = chain_start;
  for (int l = 0; l < nloc; ++l) {
    if (o.nextloc[std::size_t(l)] != not_in_map) continue;
    if (last == chain_start)
      o.unmappedndx = l;
    else
      o.nextloc[std::size_t(last)] = l;
    o.prevloc[std::size_t(l)] = last;
    o.nextloc[std::size_t(l)] = chain_end;
    last = l;
  }
}

}  // namespace

void read_map_file(const std::string &name, const map_loci &loci, map_order &o) {
  open_in("read_map", name);
  o.nchrom = count_groups();
  allocate_map_tables(loci.nloc, o);
  o.unmappedndx = no_locus;
  rewind_in();
  place_loci(loci, o);
  collect_unmapped(loci.nloc, o);
  close_in();
}

void sort_by_name(std::vector<int> &ndx, const std::vector<std::string> &names) {
  std::sort(ndx.begin(), ndx.end(), [&names](int a, int b) {
    return stricmp(names[std::size_t(a)].c_str(), names[std::size_t(b)].c_str()) < 0;
  });
}

}  // namespace gx
