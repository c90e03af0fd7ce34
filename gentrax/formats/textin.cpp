// Compressed text input through htslib: BGZF reads gzip and BGZF alike; a plain file is read as
// line_reader reads it.
#include "gentrax/formats/textin.h"

#include <fcntl.h>
#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts_log.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "gentrax/base/error.h"

namespace gx {

namespace {

// The bytes of a gzip or BGZF stream, inflated.
class bgzf_source : public byte_source {
 public:
  explicit bgzf_source(BGZF *z) : z_(z) {}
  ~bgzf_source() override { bgzf_close(z_); }
  long read(char *buf, std::size_t n) override {
    const enum htsLogLevel level = hts_get_log_level();
    hts_set_log_level(HTS_LOG_OFF);  // the fault is told once, with the file and line
    // at most a block at a time, so that the lines before a bad block are read and the fault
    // is told at the first line it cuts
    ssize_t got = bgzf_read(z_, buf, std::min<std::size_t>(n, 1 << 16));
    hts_set_log_level(level);
    return got < 0 ? -1 : long(got);
  }
  std::string fault() const override {
    return "the compressed data are corrupt or cut short (gzip or BGZF)";
  }

 private:
  BGZF *z_;
};

// The bytes of a stream that cannot be opened twice (standard input, a pipe), as they come.
class hfile_source : public byte_source {
 public:
  explicit hfile_source(hFILE *h) : h_(h) {}
  ~hfile_source() override { hclose_abruptly(h_); }
  long read(char *buf, std::size_t n) override {
    ssize_t got = hread(h_, buf, n);
    if (got < 0) err_ = errno;
    return got < 0 ? -1 : long(got);
  }
  std::string fault() const override { return std::string("read error: ") + std::strerror(err_); }

 private:
  hFILE *h_;
  int err_ = 0;
};

}  // namespace

std::unique_ptr<line_reader> open_text(const std::string &path, std::uint64_t *bytes) {
  const bool in = path == "-";
  if (bytes) *bytes = 0;
  struct stat st;
  bool regular = !in && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!in && !regular && (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)))
    return std::make_unique<line_reader>(path);  // its message: no such file, a folder
  int fd = in ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::make_unique<line_reader>(path);
  hFILE *h = hdopen(fd, "r");
  if (!h) {
    ::close(fd);
    fail(path, 0, std::string("cannot open: ") + std::strerror(errno));
  }
  unsigned char magic[2] = {0, 0};
  ssize_t got = hpeek(h, magic, 2);
  if (got == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
    BGZF *z = bgzf_hopen(h, "r");
    if (!z) {
      hclose_abruptly(h);
      fail(path, 0, "cannot read the gzip or BGZF data");
    }
    return std::make_unique<line_reader>(path, std::make_unique<bgzf_source>(z));
  }
  if (regular) {
    hclose_abruptly(h);
    if (bytes) *bytes = std::uint64_t(st.st_size);
    return std::make_unique<line_reader>(path);
  }
  return std::make_unique<line_reader>(path, std::make_unique<hfile_source>(h));
}

}  // namespace gx
