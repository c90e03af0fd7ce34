// The run-time error report of smooth and Tailcut: "Runtime error NNN at SSSS:OOOO." on standard
// output and the error number as exit status; the numbers and the places are tables.
#pragma once

#include <cerrno>
#include <string>

namespace runreport {

// Error numbers of the report.
inline constexpr int err_file_not_found = 2;
inline constexpr int err_path_not_found = 3;
inline constexpr int err_too_many_files = 4;
inline constexpr int err_access_denied = 5;
inline constexpr int err_disk_read = 100;
inline constexpr int err_disk_write = 101;
inline constexpr int err_numeric_format = 106;
inline constexpr int err_range_check = 201;
inline constexpr int err_heap_overflow = 203;  // short of memory

// Where a failure happened, shown as segment:offset; each program names one per call site.
struct place {
  unsigned segment, offset;
};

// How a failed open or create is reported; a cause missing here counts as access denied.
struct open_failure {
  int errnum;  // errno of the failed call
  int error;   // error number of the report
};
inline constexpr open_failure open_failures[] = {
    {ENOENT, err_file_not_found},       {ENOTDIR, err_path_not_found},
    {ENAMETOOLONG, err_path_not_found}, {ELOOP, err_path_not_found},
    {EMFILE, err_too_many_files},       {ENFILE, err_too_many_files},
    {EACCES, err_access_denied},        {EPERM, err_access_denied},
    {EISDIR, err_access_denied},        {EROFS, err_access_denied},
};

// The error number of a failed open with errno `errnum`.
int open_error(int errnum);
// The same for a file `name` that is opened to be read: a missing file in a folder that is
// not there either is a missing path.
int open_error(int errnum, const std::string &name);

// "Runtime error NNN at SSSS:OOOO.\n": three digits, upper-case hexadecimal.
std::string report_text(int error, place where);

// Writes the report to standard output, flushes every stream and ends the run with status
// `error`. The caller first gives up or closes its files as its failure rule says.
[[noreturn]] void exit_with(int error, place where);

}  // namespace runreport
