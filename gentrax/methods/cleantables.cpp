// Writers of the removal table and the score table of gentrax clean.
#include "gentrax/methods/cleantables.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace gx {

namespace {

// "%.2f" without the call where the rounding cannot be in doubt; false sends x the slow way.
bool fixed2_fast(std::string &out, double x) {
  if (x == 0 || std::isnan(x)) {
    out.append("0.00");
    return true;
  }
  double y = std::fabs(x) * 100;
  if (!(y < 1e15)) return false;
  auto whole = std::int64_t(y);
  double frac = y - double(whole);
  // far from a tie, y and the exact value round alike
  if (std::fabs(frac - 0.5) <= 1e-6) return false;
  std::int64_t cents = whole + (frac > 0.5);
  char buf[24];
  char *end = buf + sizeof buf, *q = end;
  *--q = char('0' + cents % 10);
  *--q = char('0' + cents / 10 % 10);
  *--q = '.';
  std::int64_t units = cents / 100;
  do *--q = char('0' + units % 10);
  while ((units /= 10) > 0);
  if (x < 0) *--q = '-';
  out.append(q, std::size_t(end - q));
  return true;
}

}  // namespace

void put_fixed2(std::string &out, double x) {
  if (fixed2_fast(out, x)) return;
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.2f", x);
  out.append(buf, std::size_t(n));
}

namespace {

// The columns every removal table opens with: group, locus, record, individual, id, genotype.
void put_removal_place(std::string &o, const cross &c, const removal &r) {
  const locus &l = c.loci[r.locus];
  o.append(group_label(c.groups[std::size_t(l.group)])).push_back('\t');
  o.append(l.name).push_back('\t');
  o.append(std::to_string(r.locus + 1)).push_back('\t');
  o.append(std::to_string(r.individual + 1)).push_back('\t');
  o.append(c.id(r.individual)).push_back('\t');
  o.append(genotype_text(c.two_letter(), r.code)).push_back('\t');
}

// Writes the header, then a row a removal (its place, then what put_rest adds), a mebibyte at a time.
template <class Rest>
void write_removals(output_file &out, const cross &c, const std::vector<removal> &removed, std::string o,
                    Rest put_rest) {
  for (const removal &r : removed) {
    put_removal_place(o, c, r);
    put_rest(o, r);
    if (o.size() > (1u << 20)) {
      out.write(o);
      o.clear();
    }
  }
  out.write(o);
}

}  // namespace

void write_removal_table(output_file &out, const cross &c, const std::vector<removal> &removed, bool lod) {
  write_removals(out, c, removed,
                 lod ? "group\tlocus\trecord\tindividual\tid\tgenotype\tlod\n"
                     : "group\tlocus\trecord\tindividual\tid\tgenotype\tscore\n",
                 [](std::string &o, const removal &r) {
                   char num[64];
                   std::snprintf(num, sizeof num, "%.4f\n", r.score);
                   o.append(num);
                 });
}

void write_hmm_removal_table(output_file &out, const cross &c, const std::vector<removal> &removed) {
  write_removals(out, c, removed, "group\tlocus\trecord\tindividual\tid\tgenotype\tposterior\tlod\tkind\n",
                 [](std::string &o, const removal &r) {
                   char num[64];
                   std::snprintf(num, sizeof num, "%.6f\t%.4f\t", r.posterior, r.score);
                   o.append(num).append(r.lone ? "lone" : "run").push_back('\n');
                 });
}

std::string score_table_header(const cross &c) {
  std::string h = "group\tlocus";
  for (std::size_t j = 0; j < c.nind; ++j) h.append("\t").append(c.id(j));
  h.push_back('\n');
  return h;
}

void put_score_row(std::string &out, const std::string &group, const std::string &locus, const double *score,
                   std::size_t n) {
  out.append(group).push_back('\t');
  out.append(locus);
  for (std::size_t j = 0; j < n; ++j) {
    out.push_back('\t');
    put_fixed2(out, score[j]);
  }
  out.push_back('\n');
}

}  // namespace gx
