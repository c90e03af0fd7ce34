// The run-time error report: the text, the error number of a failed open, the exit.
#include "common/runreport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace runreport {

int open_error(int errnum) {
  for (const open_failure &f : open_failures)
    if (f.errnum == errnum) return f.error;
  return err_access_denied;
}

int open_error(int errnum, const std::string &name) {
  if (errnum != ENOENT) return open_error(errnum);
  std::string::size_type slash = name.rfind('/');
  // The slash is kept, so "/a" is looked up in "/" rather than in an empty name.
  std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::error_code ec;
  // With `ec`, a folder that cannot be examined gives false instead of throwing, and so counts as
  // a missing path.
  return std::filesystem::is_directory(folder, ec) ? err_file_not_found : err_path_not_found;
}

std::string report_text(int error, place where) {
  char text[48];
  // The masks keep the low 16 bits: 0x12345 prints as 2345.
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\n", error, where.segment & 0xFFFFu,
                where.offset & 0xFFFFu);
  return text;
}

void exit_with(int error, place where) {
  std::fputs(report_text(error, where).c_str(), stdout);
  std::fflush(nullptr);
  // Destructors of the callers' local objects do not run here.
  std::exit(error);
}

}  // namespace runreport
