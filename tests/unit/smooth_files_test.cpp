// Unit tests of the smoothing tool's readers and failures: threshold, integers, run-time error report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "smooth.h"

namespace {

using namespace smooth;

TEST(smooth_threshold, only_a_whole_decimal_number_counts) {
  struct threshold_case {
    const char *text;
    double value;
  };
  const threshold_case numbers[] = {
      {"0.5", 0.5}, {"  0.5", 0.5}, {"-0.5", -0.5}, {"+0.75", 0.75},
      {"1", 1},     {"5e-1", 0.5},  {"1E2", 100},   {"2.5e+1", 25},
  };
  // Values here are exact in binary, so plain equality is enough. The start value -99 is not an
  // expected result, so a reader that returns true without storing anything still fails.
  for (const auto &c : numbers) {
    double value = -99;
    EXPECT_TRUE(read_threshold(c.text, value)) << "\"" << c.text << "\"";
    EXPECT_EQ(value, c.value) << "\"" << c.text << "\"";
  }
  // Leading spaces pass above, but a leading tab or a trailing space does not, and a point needs
  // digits on both sides: "0.5" passes, ".5" and "5." fail.
  for (const char *text : {"x", ".5", "5.", "1e", "0,5", "0,7", "abc", "0.5 ", "\t0.5", "", "-", "0x1", "1e+", "inf"}) {
    double value = -99;
    EXPECT_FALSE(read_threshold(text, value)) << "\"" << text << "\"";
  }
}

// Makes the input stream read from the text.
void feed(const std::string &text) {
  // fmemopen reads from the caller's memory without copying it, so the text must outlive this
  // call.
  static std::string keep;
  keep = text;
  if (input.f) std::fclose(input.f);
  // Empty text gets a null buffer of size one, since some C libraries refuse size zero; ended is
  // then set from the start.
  input.f = fmemopen(keep.empty() ? nullptr : &keep[0], keep.size() ? keep.size() : 1, "rb");
  ASSERT_NE(input.f, nullptr);
  // Small on purpose of refilling: the 96-byte header fed in the counts test cannot fit in one
  // load.
  input.buf.resize(64);
  input.pos = input.len = 0;
  input.ended = keep.empty();
}

// The bar closes each line, so an empty line left over gives "|" while no line gives "".
std::string rest_of_input() {
  std::string s;
  while (!input_ended()) s += read_line_text(1000) + "|";
  return s;
}

TEST(smooth_read, integers_after_white_space_then_the_rest_of_the_line) {
  struct integer_case {
    const char *text;
    int value;
    const char *rest;  // lines left, each followed by "|"
  };
  // Byte 0x1a ends the input, so the 99 after it is never seen; the literal is split there because
  // a hex escape would swallow those digits. The lowest int is written as a subtraction because
  // 2147483648 does not fit an int.
  const integer_case cases[] = {
      {" 12\r\nnext\r\n", 12, "next|"},
      {"\r\n\r\n  7 and more\r\nnext", 7, "next|"},
      {"-3\nnext\n", -3, "next|"},
      {"+5\tx\r\n", 5, ""},
      {"2147483647", 2147483647, ""},
      {"-2147483648\r\n", -2147483647 - 1, ""},
      {"42\x1a" "99\r\n", 42, ""},
  };
  for (const auto &c : cases) {
    feed(c.text);
    EXPECT_EQ(read_integer(place_read_nloc), c.value) << c.text;
    EXPECT_EQ(rest_of_input(), c.rest) << c.text;
  }
}

TEST(smooth_read, counts_past_16_bits_are_counts) {
  create_output(clean_out, "/dev/null", place_create_clean, place_write_clean, place_close_clean);
  // 40000 is past the signed 16-bit limit of 32767, and 100000 is past the unsigned one of 65535
  // too.
  feed("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nname = big\r\npopt = DH\r\nnloc = 100000\r\nnind = 40000\r\n"
       "\r\n; linkage group  1:\r\n");
  read_counts();
  check_counts();  // a text in memory has no file size to judge by
  copy_header();
  EXPECT_EQ(nloc, 100000);
  EXPECT_EQ(nind, 40000);
  close_output(clean_out);
}

// Death tests see only standard error: the report goes to standard output, so point it there.
void read_integer_reporting(const char *text) {
  // EXPECT_EXIT runs this in a child process, so the test's own standard output stays as it was.
  dup2(2, 1);
  feed(text);
  read_integer(place_read_nind);
}

TEST(smooth_read, unreadable_integers_are_error_106) {
  for (const char *text : {"x", "12x", "2147483648", "-2147483649", "", "\r\n\r\n", "+", "1.0", "0x10"})
    EXPECT_EXIT(read_integer_reporting(text), testing::ExitedWithCode(106),
                "^Runtime error 106 at 0002:0030\\.\n$")
        << "\"" << text << "\"";
}

// A full disk: the buffered write fails at the close or, for a long text, at the write itself.
void write_to_full_disk(size_t bytes) {
  dup2(2, 1);
  create_output(clean_out, "/dev/full", place_create_clean, place_write_clean, place_close_clean);
  put_line(clean_out, std::string(bytes, 'x'));
  close_output(clean_out);
}

TEST(smooth_files, write_failures_are_error_101_at_their_call_site) {
  // Ten bytes stay buffered until the close, giving 0005:0030; three megabytes overflow the buffer
  // during the write, giving 0004:0010.
  EXPECT_EXIT(write_to_full_disk(10), testing::ExitedWithCode(101), "^Runtime error 101 at 0005:0030\\.\n$");
  EXPECT_EXIT(write_to_full_disk(size_t(3) << 20), testing::ExitedWithCode(101),
              "^Runtime error 101 at 0004:0010\\.\n$");
}

TEST(smooth_files, open_failures_by_cause) {
  // ENOENT covers both a missing file and a missing folder, so the name must help to tell them
  // apart.
  EXPECT_EQ(open_error_number(ENOENT, "no-such-file.LOC"), err_file_not_found);
  EXPECT_EQ(open_error_number(ENOENT, "no-such-folder/x.LOC"), err_path_not_found);
  EXPECT_EQ(open_error_number(ENOTDIR, "a/b"), err_path_not_found);
  EXPECT_EQ(open_error_number(EMFILE, "x"), err_too_many_files);
  EXPECT_EQ(open_error_number(EACCES, "x"), err_access_denied);
  EXPECT_EQ(open_error_number(EISDIR, "x"), err_access_denied);
}

}  // namespace
