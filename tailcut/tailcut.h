// Tailcut: cuts the locus order out of a mapping log and writes it as a map file of one group.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>

#include "common/outfile.h"
#include "common/runreport.h"

namespace tailcut {

// Error numbers of the run-time error report (common/runreport.h).
using runreport::err_access_denied;
using runreport::err_disk_read;
using runreport::err_disk_write;
using runreport::err_file_not_found;
using runreport::err_heap_overflow;
using runreport::err_path_not_found;
inline constexpr int err_too_many_open = runreport::err_too_many_files;

// Where a failure happened, shown as segment:offset in the report; one per call site.
using place = runreport::place;
inline constexpr place place_open_log{0x0001, 0x00A2};
inline constexpr place place_create_map{0x0001, 0x00C7};
inline constexpr place place_read_log{0x0001, 0x0119};
inline constexpr place place_write_map{0x0001, 0x0154};
inline constexpr place place_out_of_memory{0x0001, 0x0170};
inline constexpr place place_close_log{0x0001, 0x01E3};
inline constexpr place place_close_map{0x0001, 0x01F8};

// The log's section starts at the line whose first characters are exactly these.
inline constexpr char start_prefix[] = "Category +  ";
inline constexpr std::size_t prefix_length = 12;
inline constexpr int ctrl_z = 26;  // ends the log wherever it stands

inline constexpr char log_extension[] = ".LOG";
inline constexpr char map_extension[] = ".MAP";
inline constexpr char group_keyword[] = "chrom ";
inline constexpr char first_position[] = "     0";
inline constexpr char later_position[] = "     1";
inline constexpr char file_line_end[] = "\r\n";

inline constexpr char msg_syntax[] = "syntax: Tailcut filename\n";
inline constexpr char msg_no_start[] = "no \"Category +  \" line found in  %s\n";
inline constexpr char msg_no_blank[] = "no blank to end a field before the end of  %s\n";
inline constexpr char msg_no_end_line[] =
    "no empty line to end the locus order before the end of  %s\n";

// Program-wide state of one run.
extern std::FILE *log_in;    // the log being cut, null when not open
extern std::FILE *map_out;   // the map file being written, null when not open
extern outfile::output map_file;  // the new map file, which replaces the old one when complete
extern std::string log_name; // the log's name as opened (its case may differ from the base name's)
extern bool log_ended;       // set once the end of the log or a Ctrl-Z has been read

void reset();

using runreport::report_text;
[[noreturn]] void runtime_error(int error, place where);
int open_error(int errnum);
std::string find_caseless(const std::string &name);

void open_log(const std::string &base);
void create_map(const std::string &base);
void cut_log(const std::string &base);
void close_files();
int run(int argc, char **argv);
int main_run(int argc, char **argv);  // run, with a failed allocation reported as error 203

}  // namespace tailcut
