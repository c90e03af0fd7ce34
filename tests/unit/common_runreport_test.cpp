// The run-time error report of smooth and Tailcut: its text, the number of a failed open, the exit.
#include "common/runreport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace {

TEST(RunReport, TextHasThreeDigitsAndUpperCaseHex) {
  struct row {
    int error;
    runreport::place where;
    const char *text;
  } rows[] = {
      {2, {0x0001, 0x00A2}, "Runtime error 002 at 0001:00A2.\n"},
      {203, {0x0004, 0x0040}, "Runtime error 203 at 0004:0040.\n"},
      {101, {0x0000, 0xBEEF}, "Runtime error 101 at 0000:BEEF.\n"},
      {106, {0x1FFFF, 0x10000}, "Runtime error 106 at FFFF:0000.\n"},  // four digits each, no more
  };
  for (const row &r : rows) EXPECT_EQ(runreport::report_text(r.error, r.where), r.text);
}

TEST(RunReport, OpenFailuresByTheTableAndAccessDeniedElse) {
  for (const runreport::open_failure &f : runreport::open_failures) EXPECT_EQ(runreport::open_error(f.errnum), f.error);
  EXPECT_EQ(runreport::open_error(EIO), runreport::err_access_denied);
  EXPECT_EQ(runreport::open_error(ENOENT, "no-such-file.LOC"), runreport::err_file_not_found);
  EXPECT_EQ(runreport::open_error(ENOENT, "/tmp/no-such-file.LOC"), runreport::err_file_not_found);
  EXPECT_EQ(runreport::open_error(ENOENT, "no-such-folder/x.LOC"), runreport::err_path_not_found);
  EXPECT_EQ(runreport::open_error(EMFILE, "no-such-folder/x.LOC"), runreport::err_too_many_files);
}

TEST(RunReportDeathTest, ExitsWithTheNumberAfterTheReport) {
  auto report = [] {
    dup2(fileno(stderr), fileno(stdout));  // death tests see standard error only
    std::fputs("before ", stdout);         // what stdio still holds comes out first
    runreport::exit_with(101, {0x0004, 0x0010});
  };
  EXPECT_EXIT(report(), testing::ExitedWithCode(101), "^before Runtime error 101 at 0004:0010\\.\n$");
}

}  // namespace
