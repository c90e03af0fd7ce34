// Text and file routines of gxdma: fatal exits, comment skipping, trimming, keyboard lines,
// the date text and case-insensitive comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace gx {

// Fixed sizes of the file formats.
inline constexpr std::size_t buf_size = 1000;   // scratch text, 999 characters and a NUL
inline constexpr std::size_t locname_max = 20;  // locus and linkage group names
inline constexpr char longlocname[] = "locus name too long (>%d)  %s\n";

// The streams and texts of the program's files.
extern std::string out_file;  // output locus genotype file
extern std::FILE *in;         // the one input stream; null when no input file is open
extern std::FILE *out;        // the output file while it is written
extern std::string buf;       // scratch text; after the header check the first data word

// Messages: everything goes to standard output.
void msg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal_line(const char *text);  // the text and a line break, exit 1
[[noreturn]] void stop();                        // exit 1 after what was already written
void flush_stdout();

// White space is exactly tab, line feed, vertical tab, form feed, carriage return, blank.
inline bool is_white(int c) { return c == ' ' || (c >= 9 && c <= 13); }
// Folds only A-Z.
inline char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Only a regular file counts as an existing input file: a folder, a device or a named pipe
// is no file to read.
bool file_exists(const std::string &name);
// The name under which an input file is found: as named, else the first name in byte order
// in its folder that equals it without regard to case; empty when there is none.
std::string find_input(const std::string &name);
// Whether something of that name is there that an output file would replace (not a folder,
// which no output can replace); tested without opening it, so a named pipe cannot block.
bool output_exists(const std::string &name);
bool output_is_folder(const std::string &name);
[[noreturn]] void eof_exit(const std::string &where);
[[noreturn]] void write_error_exit(const std::string &name);


// Threads a run may use: GENTRAX_THREADS when it is a positive number, else the cores this
// process may run on; 1 keeps all the work on the one thread of the program.
int thread_count();
// Threads for a pass over `genotypes` genotypes: the number GENTRAX_THREADS gives; without
// it none besides this one below 16 million genotypes, where starting threads costs what
// they save, and at most `most` and the cores.
int threads_for(uint64_t genotypes, int most);

// The one input stream `in`: open_in checks it is free and opens name; every fault ends the run.
void open_in(const char *who, const std::string &name);
void close_in();

// The output file `out`, replaced whole by the rule of common/outfile.h: a regular file (or a
// new one) is written to a new file in the target's folder, which replaces the target, keeping
// its permissions and owner, only once the last byte is written and the file closed without
// error; any failing exit (stop) and the signals that end a run remove the new file, so the old
// one stays as it was. A target that is not a regular file (a device, a named pipe) is written
// in place; a folder that takes no new files is refused ("error opening"). A symbolic link
// stays: the file it leads to is replaced.
void open_out(const std::string &name);  // "error opening %s\n" when it cannot be opened
// Whether open_out could open the output now (not a folder, its folder takes new files), found
// out without a trace, so that a name that cannot be written is refused before the data are read.
bool output_can_be_made(const std::string &name);
void out_put(const char *s, std::size_t n);  // a failed write ends the run with the write error
// A large block written straight to the file after what stdio holds; false when that fails.
bool out_write(const char *s, std::size_t n);
inline void out_put(const std::string &s) { out_put(s.data(), s.size()); }
void out_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void close_out();  // flush, close and replace the target; the write error on failure
void drop_out();   // closes and removes an unfinished new file; nothing when none is open

int skip_eol();                               // reads `in` past the next line feed
int skip_comment(const std::string &where);   // next significant character, left unread

void rmvleadingspaces(std::string &s);
void rmvtrailingspaces(std::string &s);
void rmvleadingspaces(char *s);
void rmvtrailingspaces(char *s);

std::string &getbuf();  // one answer line from the keyboard into `buf`

const char *timestr();            // "Tue, 1 Dec 2026, 09:05" for now
const char *timestr_at(std::time_t t);

char *strlwr(char *s);
void strlwr(std::string &s);
int stricmp(const char *a, const char *b);
int strnicmp(const char *a, const char *b, std::size_t n);

// Reading primitives over `in`, in the manner of the formatted reads of the file formats.

// Every read of `in` goes through this buffer, which is filled in blocks; byte 0 keeps the
// last byte of the block before, so that a character just read can always be pushed back.
struct in_buffer {
  std::FILE *owner = nullptr;  // the stream the bytes come from; another stream starts anew
  unsigned char data[1 << 16];
  std::size_t pos = 0, len = 0;
};
extern in_buffer inbuf;
int refill_in();  // the next byte after a block, or EOF
inline int getc_in() {
  if (inbuf.pos < inbuf.len && inbuf.owner == in) return inbuf.data[inbuf.pos++];
  return refill_in();
}
void ungetc_in(int c);
bool pushback_in(int c);                               // false when it cannot be done
bool read_line_in(char *line, std::size_t size);       // a line as fgets reads it
void rewind_in();
void forget_in();  // drops what the buffer holds, for a stream just opened or closed
// Skips white space, then reads at most `max` non-white characters into `word`;
// false at the end of the file before any character.
bool read_word(std::string &word, std::size_t max);
// Reads an optional sign and decimal digits; false when there are no digits.
bool read_int(int &value);
// The same over a text: an optional sign and digits at its start; the rest is ignored.
bool parse_int(const char *s, int &value);

}  // namespace gx
