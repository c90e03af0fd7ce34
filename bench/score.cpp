// Precision and recall of a list of removed genotypes against the errors a simulation injected.
//
//   benchscore TRUTH FLAGGED
//
// TRUTH is the .truth file of benchgen (locus, individual, true, written, run length). FLAGGED holds
// one removed point a line: the locus name first and the individual number (from 1) last, as
// smooth's removal log writes them ("m0001               12") or as "m0001 12"; lines that start
// with ";" or "SMOOTH input: " are skipped, and so is a point listed twice.
// Prints: flagged, true positives, precision, recall, recall of single errors, recall of errors in runs.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace score {

using point = std::pair<std::string, long>;

[[noreturn]] void fail(const std::string &text) {
  std::fprintf(stderr, "benchscore: %s\n", text.c_str());
  std::exit(2);
}

// First word and last word of a line; false for a line that lists no point.
bool split(const std::string &line, point &p) {
  std::istringstream words(line);
  std::string first, word, last;
  if (!(words >> first)) return false;
  while (words >> word) last = word;
  if (last.empty() || last.find_first_not_of("0123456789") != std::string::npos) return false;
  p = {first, std::atol(last.c_str())};
  return true;
}

std::ifstream open(const char *name) {
  std::ifstream f(name);
  if (!f) fail(std::string("cannot open ") + name);
  return f;
}

}  // namespace score

int main(int argc, char **argv) {
  using namespace score;
  if (argc != 3) fail("usage: benchscore TRUTH FLAGGED");
  std::map<point, int> errors;  // point -> run length
  std::ifstream truth = open(argv[1]);
  std::string line;
  while (std::getline(truth, line)) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    point p;
    std::string t, w;
    int run = 0;
    if (!(words >> p.first >> p.second >> t >> w >> run)) fail("bad truth line: " + line);
    errors[p] = run;
  }
  std::set<point> flagged;
  std::ifstream list = open(argv[2]);
  while (std::getline(list, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line.rfind("SMOOTH input: ", 0) == 0) continue;
    point p;
    if (split(line, p)) flagged.insert(p);
  }
  long tp = 0, single = 0, single_found = 0, in_runs = 0, runs_found = 0;
  for (const auto &[p, run] : errors) {
    bool found = flagged.count(p) > 0;
    tp += found;
    (run == 1 ? single : in_runs) += 1;
    (run == 1 ? single_found : runs_found) += found;
  }
  auto ratio = [](long a, long b) { return b == 0 ? 0.0 : double(a) / double(b); };
  std::printf("%zu %ld %.3f %.3f %.3f %.3f\n", flagged.size(), tp, ratio(tp, long(flagged.size())),
              ratio(tp, long(errors.size())), ratio(single_found, single), ratio(runs_found, in_runs));
  return 0;
}
