// Options and dialogue of gxdma, with the processing phases they run and the removal of
// individuals.
#include "gxdma/dma_in.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gxdma/dma_adrd.h"
#include "gxdma/dma_glob.h"
#include "gxdma/dma_misc.h"
#include "gxdma/dma_rdtr.h"
#include "gxdma/dma_tprd.h"
#include "mg/mg.h"
#include "mg/mgrdmap.h"

namespace gx {

// ---------------------------------------------------------------- names

std::string with_default_extension(const std::string &name, const char *ext) {
  std::string r = name;
  if (r.find('.') == std::string::npos) r += ext;
  return r;
}

std::string derived_base(const std::string &data_name) {
  std::string base = data_name;
  auto dot = base.rfind('.');
  if (dot != std::string::npos) base.resize(dot);
  return base;
}

void derive_names(const std::string &name) {
  data_file = name;
  map_file = derived_base(data_file) + ".map";
  out_file = derived_base(data_file) + ".loc";
}

// ---------------------------------------------------------------- options

namespace {

constexpr const char *usage_text[] = {
    " The program may be started with command line options",
    " When started without options the program runs interactive\n",
    " Options:   (each option must be given without spaces; options can be",
    "             given in any order, and are evaluated from left to right)\n",
    " i=<input data file>           : no default extension",
    " d=<input data file>           : no default extension",
    " m=<map file>                  : default extension \".map\"",
    " o=<output file>               : default extension \".loc\"",
    " l=<output file>               : default extension \".loc\"",
    " f=<file>                      : file is above three files; for the map and",
    "   output filenames the extension of the data file is replaced with the",
    "   respective defaults;",
    "   when the map file does not exist the map sorting will be ignored",
    "   \"f=\" may be omitted",
    " x=<translation file>          : no default extension",
    " r=<individuals to be removed> : default is NONE",
    "   separate the numbers with commas, indicate ranges with hyphens",
    " a : alphabetize the loci",
    " o : force overwriting output file with identical name",
    " s or silent : no screen output except for error messages",
};

[[noreturn]] void usage() {
  for (const char *line : usage_text) msg("%s\n", line);
  std::fflush(stdout);
  std::exit(0);
}

// State that lives only while the options are evaluated.
struct options {
  bool force = false;
  std::string removal;
  std::string trans_override;
};

bool has_prefix(const char *arg, const char *prefix) { return strnicmp(arg, prefix, 2) == 0; }

// The rest of an "x=" style argument; an empty rest ends the run with its message.
std::string rest_of(const char *arg, const char *empty_message) {
  if (!arg[2]) fatal_line(empty_message);
  return arg + 2;
}

void evaluate(const char *arg, options &o) {
  if (!*arg) fatal_line("input files not specified");  // an empty "f=" in effect
  if (std::strchr(arg, '?') || stricmp(arg, "help") == 0 || stricmp(arg, "h") == 0) usage();
  if (stricmp(arg, "a") == 0) {
    sort = sort == sort_map ? sort_map_alpha : sort_alpha;
  } else if (stricmp(arg, "o") == 0) {
    o.force = true;
  } else if (stricmp(arg, "s") == 0 || stricmp(arg, "silent") == 0) {
    silent = 1;
  } else if (has_prefix(arg, "r=")) {
    o.removal = arg + 2;
  } else if (has_prefix(arg, "i=") || has_prefix(arg, "d=")) {
    data_file = rest_of(arg, "data file not specified");
  } else if (has_prefix(arg, "m=")) {
    map_file = with_default_extension(rest_of(arg, "map file not specified"), ".map");
    sort = sort == sort_alpha ? sort_map_alpha : sort_map;
  } else if (has_prefix(arg, "o=") || has_prefix(arg, "l=")) {
    out_file = with_default_extension(rest_of(arg, "output file not specified"), ".loc");
  } else if (has_prefix(arg, "x=")) {
    o.trans_override = rest_of(arg, "translation file not specified");
  } else if (has_prefix(arg, "f=")) {
    derive_names(rest_of(arg, "input files not specified"));
  } else {
    derive_names(arg);
  }
}

void file_checks(const options &o) {
  if (data_file.empty()) fatal_line("data file not specified");
  if (out_file.empty()) fatal_line("output file not specified");
  if (output_exists(out_file) && !o.force) fatal("output file  %s  already exists!\n", out_file.c_str());
  std::string found = find_input(data_file);
  if (found.empty()) fatal("can't find data file  %s\n", data_file.c_str());
  data_file = found;
  // an output that cannot be written (a folder, a folder that takes no new files) is found out
  // now, not after all the data are read
  if (!output_can_be_made(out_file)) fatal("error opening %s\n", out_file.c_str());
}

}  // namespace

void commandline(int argc, char **argv) {
  options o;
  for (int i = 1; i < argc; ++i) evaluate(argv[i], o);
  file_checks(o);
  header_check_phase();
  if (translate) translation_phase(o.trans_override);
  allocate_memory();
  reading_phase();
  ordering_phase();
  removal_phase(o.removal);
  if (!silent) {
    msg("\tresults output to  %s\n", out_file.c_str());
    flush_stdout();
  }
}

// ---------------------------------------------------------------- phases

void reading_phase() {
  if (!silent) {
    msg("\treading data file  %s\n", data_file.c_str());
    flush_stdout();
  }
  if (transpose)
    transposed_read_loci();
  else
    adjusted_read_loci();
}

void ordering_phase() {
  std::string found = find_input(map_file);
  bool have_map = !found.empty();
  if (sort == sort_none && have_map) sort = sort_map;
  if (sort == sort_alpha && have_map) sort = sort_map_alpha;
  if ((sort == sort_map || sort == sort_map_alpha) && !have_map)
    fatal("can't find map file  %s\n", map_file.c_str());
  if (have_map) map_file = found;
  if (sort == sort_none) {
    if (!silent) msg("\tno sorting\n");
  } else if (sort == sort_map || sort == sort_map_alpha) {
    if (!silent) msg("\treading map file  %s\n", map_file.c_str());
    read_map(2);
    std::vector<float>().swap(mappos);
    std::vector<int>().swap(prevloc);
    if (unmappedndx == no_locus) {
      if (!silent) msg("\tno unmapped loci\n");
      sort = sort_map;
    } else if (sort == sort_map_alpha) {
      if (!silent) msg("\twill alphabetize unmapped loci\n");
      alphabetize_unmapped_loci();
    } else {
      if (!silent) msg("\twill not alphabetize unmapped loci\n");
    }
  } else {
    if (!silent) msg("\twill alphabetize\n");
    alphabetize_loci();
  }
  flush_stdout();
}

// ---------------------------------------------------------------- removal of individuals

// The removal flags, all 0; false, with the message, when memory runs out (then nobody is
// removed).
bool allocate_removal_flags() {
  try {
    rmvind.assign(std::size_t(nind), 0);
    return true;
  } catch (const std::bad_alloc &) {
    msg("short of memory for optional removal of indivuals\n");
    rmvind.clear();
    nrmv = 0;
    return false;
  }
}

void removal_phase(const std::string &removal_text) {
  if (removal_text.empty() || !allocate_removal_flags()) return;
  std::string typed;
  if (parse_removal_list(removal_text, &typed) >= 0)
    fatal("wrong individual number for removal (%s); between 1 and %d\n", typed.c_str(), nind);
  count_removed();
  if (!silent) show_removal();
}

void show_removal() {
  if (nrmv == 0) {
    msg("\tremoving no individuals\n");
  } else {
    msg("\tremoving %d individual%s: ", nrmv, nrmv == 1 ? "" : "s");
    write_removed_list(stdout);
    msg("\n");
  }
  flush_stdout();
}

void count_removed() {
  nrmv = 0;
  for (int f : rmvind) nrmv += f;
}

int parse_removal_list(const std::string &text, std::string *bad_text) {
  // separators become blanks, and each hyphen is joined to the number after it
  std::string s;
  s.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '-') {
      s += c;
      while (i + 1 < text.size() && (text[i + 1] == '-' || !((text[i + 1] >= '0' && text[i + 1] <= '9'))))
        ++i;
    } else {
      s += (c >= '0' && c <= '9') ? c : ' ';
    }
  }
  long long previous = 1;
  std::size_t i = 0;
  for (;;) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) return -1;
    bool negative = s[i] == '-';
    if (negative) ++i;
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;  // a trailing hyphen
    long long n = 0;
    std::string digits;  // as typed, without leading zeros, for the message
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      n = std::min(n * 10 + (s[i] - '0'), 2147483647LL);  // past 32 bits it is beyond any nind
      if (!digits.empty() || s[i] != '0') digits += s[i];
    }
    if (n == 0 || n > nind) {
      if (bad_text) *bad_text = digits.empty() ? std::string("0") : digits;
      return int(n);
    }
    if (!negative) {
      rmvind[std::size_t(n - 1)] = 1;
    } else {
      for (long long k = previous; k <= n; ++k) rmvind[std::size_t(k - 1)] = 1;
    }
    previous = n;
  }
}

void write_removed_list(std::FILE *f) {
  auto put = [f](const char *fmt, int v) {
    char text[16];
    int len = std::snprintf(text, sizeof text, fmt, v);
    if (f == out)
      out_put(text, std::size_t(len));
    else
      std::fwrite(text, 1, std::size_t(len), f);
  };
  for (int i = 1; i <= nind; ++i) {
    if (!rmvind[std::size_t(i - 1)]) continue;
    put(" %d", i);
    if (i + 2 <= nind && rmvind[std::size_t(i)] && rmvind[std::size_t(i + 1)]) {
      int e = i + 2;
      while (e + 1 <= nind && rmvind[std::size_t(e)]) ++e;
      put("-%d", e);
      i = e;
    }
  }
}

// ---------------------------------------------------------------- dialogue

namespace {

// The trimmed answer to the question just written; getbuf flushes standard output first.
std::string answer() { return getbuf(); }

// For the questions that ask again until they get a usable answer: once standard input has
// ended they would ask forever, so the line of the question is ended and the run stops.
std::string answer_or_end() {
  std::string a = getbuf();
  if (a.empty() && (std::feof(stdin) || std::ferror(stdin))) fatal("\nunexpected end of input\n");
  return a;
}

char first_folded(const std::string &a) { return a.empty() ? '\0' : fold(a[0]); }

std::string given_data_name;  // the output name is derived from it, not from the name found

void ask_data_file() {
  for (;;) {
    msg("Data file ? ");
    std::string a = answer_or_end();
    if (a.empty()) continue;
    given_data_name = data_file = a;  // no extension is added
    std::string found = find_input(data_file);
    if (!found.empty()) {
      data_file = found;
      return;
    }
    msg("can't find  %s\n", data_file.c_str());
  }
}

// A name from the header is tried first; then a name is asked for until one is found.
void ask_translation_file() {
  if (!trans_file.empty() && !find_translation_file()) {
    msg("can't find  %s\n", trans_file.c_str());
    trans_file.clear();
  }
  while (trans_file.empty()) {
    msg("Translation file ? ");
    std::string a = answer_or_end();
    if (a.empty()) continue;
    trans_file = a;
    if (find_translation_file()) break;
    msg("can't find  %s\n", trans_file.c_str());
    trans_file.clear();
  }
  // With a name that is known to exist, the translation phase of the command line finds
  // it again at once and reads and shows the table in the same words.
  translation_phase(trans_file);
}

void ask_order() {
  for (;;) {
    msg("Map file for sorting or (A)lphabetize ? [no sorting] ");
    std::string a = answer();
    if (a.empty() || stricmp(a.c_str(), "no sorting") == 0) {
      sort = sort_none;
      return;
    }
    if (stricmp(a.c_str(), "a") == 0) {
      sort = sort_alpha;
      return;
    }
    map_file = with_default_extension(a, ".map");
    std::string found = find_input(map_file);
    if (!found.empty()) {
      map_file = found;
      sort = sort_map;
      return;
    }
    msg("can't find  %s\n", map_file.c_str());
  }
}

void ask_alphabetize_unmapped() {
  for (;;) {
    msg("Alphabetize unmapped loci ? (A)/(y)es/(n)o ");
    char c = first_folded(answer_or_end());
    if (c == 'y' || c == 'a') {
      msg("\twill alphabetize\n");
      alphabetize_unmapped_loci();
      return;
    }
    if (c == 'n') {
      msg("\twill not alphabetize\n");
      return;
    }
  }
}

void act_on_order() {
  if (sort == sort_none) {
    msg("\tno sorting\n");
  } else if (sort == sort_alpha) {
    msg("\twill alphabetize\n");
    alphabetize_loci();
  } else {
    msg("\treading map file  %s\n", map_file.c_str());
    read_map(2);
    std::vector<float>().swap(mappos);
    std::vector<int>().swap(prevloc);
    if (unmappedndx == no_locus)
      msg("\tno unmapped loci\n");
    else
      ask_alphabetize_unmapped();
  }
  flush_stdout();
}

// An answer stands once it has named somebody; a number out of range ends the reading of
// the answer, and an answer that named nobody is asked again.
void ask_removal() {
  if (!allocate_removal_flags()) return;
  for (;;) {
    for (int &flag : rmvind) flag = 0;
    msg("Remove individuals ? [none] ");
    std::string a = answer();
    if (a.empty() || stricmp(a.c_str(), "none") == 0) break;
    std::string typed;
    if (parse_removal_list(a, &typed) >= 0) msg("wrong individual number (%s); between 1 and %d\n", typed.c_str(), nind);
    count_removed();
    if (nrmv > 0) break;
  }
  show_removal();
}

bool may_overwrite() {
  for (;;) {
    msg("file  %s  already exists; overwrite ? (y)es/(n)o/(q)uit ", out_file.c_str());
    char c = first_folded(answer_or_end());
    if (c == 'y') return true;
    if (c == 'n') return false;
    if (c == 'q') stop();
  }
}

void ask_output_file() {
  const std::string fallback = derived_base(given_data_name) + ".loc";
  for (;;) {
    msg("Output file ? [%s] ", fallback.c_str());
    std::string a = answer();
    out_file = a.empty() ? fallback : with_default_extension(a, ".loc");
    // a name that cannot be written (a folder, a folder that takes no new files) is asked
    // again now, so that the answers given so far are not lost by a failure at the end
    bool folder = output_is_folder(out_file);
    if (!folder && (!output_exists(out_file) || may_overwrite()) && output_can_be_made(out_file)) return;
    msg("\tfile  %s  not created\n", out_file.c_str());
    if (std::feof(stdin) || std::ferror(stdin)) fatal("\nunexpected end of input\n");
  }
}

}  // namespace

void interactive() {
  ask_data_file();
  header_check_phase();
  if (translate) ask_translation_file();
  allocate_memory();
  reading_phase();
  ask_order();
  act_on_order();
  ask_removal();
  ask_output_file();
  msg("\tdata output to: %s\n\n", out_file.c_str());
  flush_stdout();
}

}  // namespace gx
