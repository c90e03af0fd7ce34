// End-to-end runner: runs the built programs on the cases of a .tst table and compares bytes.
//
// A table line is one case, fields separated by "|":
//   name | program | arguments | input files | exit status [| option ...]
// arguments:   words separated by blanks; '...' keeps blanks, '' is an empty word;
//              \t \n \r \\ \' \| and "\ " stand for themselves; \xHH for any byte.
// input files: fixture paths below the fixture folder, copied into the fresh run folder
//              under their base name; "fixture=name" copies under another name (sub-folders
//              are made); "name/" makes an empty folder; "@empty=name" an empty file;
//              "name->target" a symbolic link (links are not compared afterwards).
// options:     stdin=fixture       standard input from a fixture (else /dev/null)
//              input=text          standard input from the text (escapes as above)
//              env=NAME=value      an environment variable ({{RUN}} is the run folder)
//              timeout=seconds     default 20
// Expected results live in expected/<table>/<name>/: "stdout" (absent: empty) and
// "files/", the files the run folder must hold afterwards. Input files that are not listed
// there must be left unchanged; any other file is a failure. Standard error must equal
// "stderr" (absent: empty). In expected texts {{DATE}} matches the date line of a run and {{RUN}} the folder.
// With GENTRAX_E2E_UPDATE=1 the runner writes what it saw into the expected folder
// instead; such files prove nothing until checked line by line.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set in main before the first case runs and only read afterwards. g_bin is resolved to an
// absolute path there, because the child changes folder before it starts a program; g_fixtures and
// g_expected may stay relative, as the runner itself stays in its own folder.
std::string g_bin, g_fixtures, g_expected, g_table;
bool g_update = false;

// One table line after parsing, with words split and escapes resolved in args, files, input and
// env. When a case gives both stdin= and input=, the input text wins, because run_program tests it
// last.
struct Case {
  std::string name, program;
  std::vector<std::string> args;
  std::vector<std::string> files;
  int status = 0;
  bool has_stdin = false;
  std::string stdin_fixture;
  bool has_input = false;
  std::string input;
  std::vector<std::pair<std::string, std::string>> env;
  int timeout = 20;
  int line = 0;
};

// An unreadable file gives an empty text, which is how an absent expected "stdout" or "stderr"
// comes to mean empty. A caller that must tell missing from empty passes ok.
std::string read_file(const std::string &path, bool *ok = nullptr) {
  std::ifstream f(path, std::ios::binary);
  if (ok) *ok = bool(f);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Makes each leading part of the path in turn: "/a/b" tries "/a", then "/a/b". The result of mkdir
// is not looked at, so parts that already exist do not stop the walk.
void make_dirs(const std::string &path) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    // The extra step at i == path.size() makes the last part, which has no slash after it.
    if (i == path.size() || path[i] == '/') {
      if (!cur.empty()) mkdir(cur.c_str(), 0777);
    }
    if (i < path.size()) cur += path[i];
  }
}

void write_file(const std::string &path, const std::string &data) {
  auto slash = path.rfind('/');
  if (slash != std::string::npos) make_dirs(path.substr(0, slash));
  // Binary mode on both the reading and the writing side, so that CR LF line ends are compared
  // byte for byte.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
}

// Deletes depth first, since rmdir takes only an empty folder. A path that does not exist is left
// at that, so update_expected can call this for a new case.
void remove_tree(const std::string &path) {
  DIR *d = opendir(path.c_str());
  if (d) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      std::string p = path + "/" + n;
      struct stat st;
      // lstat looks at the link itself: a link to a folder is unlinked and never entered, so
      // nothing outside the tree is deleted.
      if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        remove_tree(p);
      else
        unlink(p.c_str());
    }
    closedir(d);
  }
  rmdir(path.c_str());
}

// regular files below root, as paths relative to it
void list_files(const std::string &root, const std::string &rel, std::vector<std::string> &out) {
  // A root that cannot be opened adds nothing to out, so a case without a "files" folder simply
  // expects no files. Names come in the order readdir gives them; run_case uses sets for its
  // lookups.
  DIR *d = opendir((root + (rel.empty() ? "" : "/" + rel)).c_str());
  if (!d) return;
  while (dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string r = rel.empty() ? n : rel + "/" + n;
    std::string p = root + "/" + r;
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      list_files(root, r, out);
    else if (!S_ISLNK(st.st_mode))
      out.push_back(r);
  }
  closedir(d);
}

// --- table parsing ---

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line at unescaped "|"; escapes stay in the fields.
std::vector<std::string> split_fields(const std::string &line) {
  std::vector<std::string> f(1);
  for (size_t i = 0; i < line.size(); ++i) {
    // Backslash and the character after it are copied as a pair, so "\|" does not split and the
    // later unescape step still sees the whole escape.
    if (line[i] == '\\' && i + 1 < line.size()) {
      f.back() += line[i];
      f.back() += line[++i];
    } else if (line[i] == '|') {
      f.emplace_back();
    } else {
      f.back() += line[i];
    }
  }
  return f;
}

// Resolves escapes of one character sequence starting at s[i] ('\\'); returns the byte.
char unescape_at(const std::string &s, size_t &i) {
  // On return i stands on the last character used, and the caller's ++i moves past it.
  char c = s[++i];
  switch (c) {
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case 'x':
      // Needs two hex digits after the x: "\x41" gives 4 * 16 + 1 = 65, the letter A. With fewer,
      // the escape yields a plain x and the characters after it are read as ordinary text.
      if (i + 2 < s.size() && hexval(s[i + 1]) >= 0 && hexval(s[i + 2]) >= 0) {
        char v = char(hexval(s[i + 1]) * 16 + hexval(s[i + 2]));
        i += 2;
        return v;
      }
      return 'x';
    default: return c;
  }
}

std::string unescape(const std::string &s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size())
      r += unescape_at(s, i);
    else
      r += s[i];
  }
  return r;
}

// Splits at blanks and tabs outside quotes. Quoted and bare parts that touch form one word, so a'b
// c' gives "ab c", and backslash escapes work inside quotes too.
std::vector<std::string> split_words(const std::string &s) {
  std::vector<std::string> words;
  std::string cur;
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quoted) {
      if (c == '\'')
        quoted = false;
      else if (c == '\\' && i + 1 < s.size())
        cur += unescape_at(s, i);
      else
        cur += c;
    } else if (c == '\'') {
      // in_word is kept apart from cur because '' must yield a word although cur is still empty.
      quoted = in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(cur);
      cur.clear();
      in_word = false;
    } else if (c == '\\' && i + 1 < s.size()) {
      cur += unescape_at(s, i);
      in_word = true;
    } else {
      cur += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(cur);
  return words;
}

std::string trim(const std::string &s) {
  // The carriage return is dropped at the end only, for tables saved with CR LF line ends.
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<Case> parse_table(const std::string &path) {
  std::vector<Case> cases;
  std::istringstream in(read_file(path));
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // Splits the line while its escapes are still in place; each field is then trimmed and only
    // after that unescaped. An input text ending in "\n" therefore keeps its newline, which at
    // trimming time is still a backslash and an n.
    auto f = split_fields(line);
    if (f.size() < 5) {
      ADD_FAILURE() << path << ":" << lineno << ": a case needs five fields";
      // A short line is reported and left out, and the lines after it are still parsed.
      continue;
    }
    Case c;
    c.line = lineno;
    c.name = trim(f[0]);
    c.program = trim(f[1]);
    c.args = split_words(trim(f[2]));
    c.files = split_words(trim(f[3]));
    c.status = std::atoi(trim(f[4]).c_str());
    for (size_t k = 5; k < f.size(); ++k) {
      std::string o = trim(f[k]);
      if (o.rfind("stdin=", 0) == 0) {
        c.has_stdin = true;
        c.stdin_fixture = o.substr(6);
      } else if (o.rfind("input=", 0) == 0) {
        c.has_input = true;
        c.input = unescape(o.substr(6));
      } else if (o.rfind("env=", 0) == 0) {
        std::string kv = unescape(o.substr(4));
        auto eq = kv.find('=');
        // Splits at the first "=", so a value may contain more of them: "A=b=c" sets A to "b=c".
        // Without any "=", the variable is set to an empty value.
        c.env.emplace_back(kv.substr(0, eq), eq == std::string::npos ? "" : kv.substr(eq + 1));
      } else if (o.rfind("timeout=", 0) == 0) {
        c.timeout = std::atoi(o.c_str() + 8);
      } else if (!o.empty()) {
        ADD_FAILURE() << path << ":" << lineno << ": unknown option " << o;
      }
    }
    cases.push_back(c);
  }
  return cases;
}

// --- comparison ---

std::string visible(const std::string &s) {
  std::string r;
  for (unsigned char c : s) {
    if (c == '\r')
      r += "\\r";
    else if (c == '\t')
      r += "\\t";
    else if (c < 32 || c >= 127) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      r += b;
    } else
      r += char(c);
  }
  return r;
}

std::vector<std::string> split_lines(const std::string &s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n') {
      // The newline stays part of its line, so a text that lacks only the final newline still
      // differs in its last line.
      lines.push_back(s.substr(start, i - start + 1));
      start = i + 1;
    }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

// Matches text such as "Mon, 5 Jan 1998, 09:07". The static object is compiled once, at the first
// use.
const std::regex &date_regex() {
  static const std::regex r(
      "(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{1,2} "
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4}, [0-9]{2}:[0-9]{2}");
  return r;
}

// Brings the actual text into the form of the expected one where placeholders stand.
std::string normalise(const std::string &actual, const std::string &expected, const std::string &run) {
  std::string a = actual;
  if (!run.empty()) {
    // Ends because the placeholder does not contain the folder's path, so each round leaves one
    // occurrence fewer.
    for (size_t p; (p = a.find(run)) != std::string::npos;) a.replace(p, run.size(), "{{RUN}}");
  }
  // Dates are replaced only if the expected text asks for it; otherwise a date in the output must
  // match literally. One {{DATE}} is enough to have every matching date in the actual text
  // replaced.
  if (expected.find("{{DATE}}") != std::string::npos)
    a = std::regex_replace(a, date_regex(), "{{DATE}}");
  return a;
}

// Empty when equal, else a description of the first differing line.
std::string compare(const std::string &what, const std::string &expected, const std::string &actual) {
  if (expected == actual) return "";
  auto e = split_lines(expected), a = split_lines(actual);
  size_t i = 0;
  while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
  std::ostringstream m;
  m << what << " differs at line " << (i + 1) << "\n";
  m << "  expected: " << (i < e.size() ? "\"" + visible(e[i]) + "\"" : "(end)") << "\n";
  m << "  actual:   " << (i < a.size() ? "\"" + visible(a[i]) + "\"" : "(end)") << "\n";
  return m.str();
}

// --- running ---

struct Outcome {
  // Stays -1 unless the program exited or was ended by a signal.
  int status = -1;
  bool timed_out = false;
  std::string out, err;
};

Outcome run_program(const Case &c, const std::string &run, const std::string &scratch) {
  std::string prog = g_bin + "/" + c.program;
  std::string in_path = "/dev/null";
  if (c.has_stdin) in_path = g_fixtures + "/" + c.stdin_fixture;
  if (c.has_input) {
    // The stdin text and the captured streams lie in the scratch folder beside the run folder, so
    // list_files does not take them for files the program made.
    in_path = scratch + "/stdin";
    write_file(in_path, c.input);
  }
  std::string out_path = scratch + "/stdout", err_path = scratch + "/stderr";

  // The program gets this list instead of the runner's own environment, so results do not depend
  // on who runs the tests. Only the sanitizer options and the time zone are passed on.
  std::vector<std::string> envs = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + run, "LC_ALL=C"};
  for (const char *keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TZ"})
    if (const char *v = std::getenv(keep)) envs.push_back(std::string(keep) + "=" + v);
  for (auto &kv : c.env) {
    std::string v = kv.second;
    for (size_t p; (p = v.find("{{RUN}}")) != std::string::npos;) v.replace(p, 7, run);
    envs.push_back(kv.first + "=" + v);
  }
  std::vector<char *> envp, argv;
  // envp and argv point into strings owned by envs, arg0 and c.args. Nothing may be added to envs
  // from here on, since a growing vector moves its strings and leaves the pointers dangling.
  for (auto &s : envs) envp.push_back(const_cast<char *>(s.c_str()));
  envp.push_back(nullptr);
  std::string arg0 = c.program;
  argv.push_back(const_cast<char *>(arg0.c_str()));
  for (auto &s : c.args) argv.push_back(const_cast<char *>(s.c_str()));
  argv.push_back(nullptr);

  Outcome o;
  // Empties the stdio buffers before the fork, so that the child does not inherit a copy of
  // unwritten text.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The child leads its own process group, so a timeout can also end processes it has started.
    setpgid(0, 0);
    int fi = open(in_path.c_str(), O_RDONLY);
    int fo = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fe = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The three files are opened before chdir because their paths may be relative to the runner's
    // folder. Status 126 marks a failed set-up and 127 a program that could not be started; _exit
    // skips the runner's own exit handlers.
    if (fi < 0 || fo < 0 || fe < 0 || chdir(run.c_str()) != 0) _exit(126);
    dup2(fi, 0);
    dup2(fo, 1);
    dup2(fe, 2);
    execve(prog.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.timeout);
  int st = 0;
  for (;;) {
    // WNOHANG returns 0 while the child still runs, so the loop can watch the deadline between
    // short sleeps.
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      // The group may not exist yet if the child has not reached setpgid, so the process is also
      // killed by its own number. The waitpid that follows blocks until it is reaped.
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      o.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(st))
    o.status = WEXITSTATUS(st);
  else if (WIFSIGNALED(st))
    o.status = 128 + WTERMSIG(st);
  // Read only after the child has been waited for, when its output is complete.
  o.out = read_file(out_path);
  o.err = read_file(err_path);
  return o;
}

// Copies the inputs of a case into the run folder; returns input name -> fixture path.
std::map<std::string, std::string> lay_inputs(const Case &c, const std::string &run) {
  std::map<std::string, std::string> inputs;
  // Words are laid in table order, and the forms are tested in the order "name/", "->", "=". A
  // link does not get its parent folder made, so a "name/" word for that folder has to come
  // earlier.
  for (const auto &w : c.files) {
    if (!w.empty() && w.back() == '/') {
      make_dirs(run + "/" + w.substr(0, w.size() - 1));
      continue;
    }
    auto arrow = w.find("->");
    if (arrow != std::string::npos) {
      if (symlink(w.substr(arrow + 2).c_str(), (run + "/" + w.substr(0, arrow)).c_str()) != 0)
        ADD_FAILURE() << "cannot make link " << w;
      continue;
    }
    std::string src = w, dst;
    auto eq = w.find('=');
    if (eq != std::string::npos) {
      src = w.substr(0, eq);
      dst = w.substr(eq + 1);
    } else {
      auto slash = w.rfind('/');
      dst = slash == std::string::npos ? w : w.substr(slash + 1);
    }
    std::string data;
    if (src == "@empty") {
      // No fixture path is recorded here, and the later checks compare such an input with an empty
      // text.
      inputs[dst] = "";
    } else {
      bool ok = false;
      data = read_file(g_fixtures + "/" + src, &ok);
      if (!ok) ADD_FAILURE() << "fixture not found: " << src;
      inputs[dst] = g_fixtures + "/" + src;
    }
    write_file(run + "/" + dst, data);
  }
  return inputs;
}

void update_expected(const Case &c, const Outcome &o, const std::string &run,
                     const std::map<std::string, std::string> &inputs) {
  std::string dir = g_expected + "/" + g_table + "/" + c.name;
  // The old results go first, so files the program no longer writes do not remain expected.
  remove_tree(dir);
  make_dirs(dir);
  // Passing "{{DATE}}" as the expected text makes normalise replace dates unconditionally. The
  // exit status is not stored; it is only printed below, and the table's own number stays as it
  // is.
  if (!o.out.empty()) write_file(dir + "/stdout", normalise(o.out, "{{DATE}}", run));
  if (!o.err.empty()) write_file(dir + "/stderr", normalise(o.err, "{{DATE}}", run));
  std::vector<std::string> files;
  list_files(run, "", files);
  for (auto &f : files) {
    std::string data = read_file(run + "/" + f);
    auto in = inputs.find(f);
    // An input that still has its fixture's bytes is not recorded, so an input under "files" means
    // the program changed it.
    if (in != inputs.end() && data == (in->second.empty() ? "" : read_file(in->second))) continue;
    write_file(dir + "/files/" + f, normalise(data, "{{DATE}}", run));
  }
  std::printf("updated %s (exit %d)\n", dir.c_str(), o.status);
}

void run_case(const Case &c) {
  char tmpl[] = "/tmp/gentrax-e2e-XXXXXX";
  char *base = mkdtemp(tmpl);
  ASSERT_NE(base, nullptr);
  std::string root = base, run = root + "/run", scratch = root + "/io";
  make_dirs(run);
  make_dirs(scratch);
  auto inputs = lay_inputs(c, run);
  Outcome o = run_program(c, run, scratch);

  if (g_update) {
    update_expected(c, o, run, inputs);
    remove_tree(root);
    return;
  }
  std::string dir = g_expected + "/" + g_table + "/" + c.name;
  // Collects every difference instead of stopping at the first, so one run shows the whole
  // picture; compare adds nothing when the texts are equal.
  std::ostringstream fail;
  if (o.timed_out) fail << "timed out after " << c.timeout << " s\n";
  if (o.status != c.status) fail << "exit status " << o.status << ", expected " << c.status << "\n";
  std::string want_err = read_file(dir + "/stderr");
  fail << compare("stderr", want_err, normalise(o.err, want_err, run));
  std::string want_out = read_file(dir + "/stdout");
  fail << compare("stdout", want_out, normalise(o.out, want_out, run));

  std::vector<std::string> have, want;
  list_files(run, "", have);
  list_files(dir + "/files", "", want);
  std::set<std::string> have_set(have.begin(), have.end());
  for (auto &f : want)
    if (!have_set.count(f)) fail << "missing file " << f << "\n";
  std::set<std::string> want_set(want.begin(), want.end());
  for (auto &f : have) {
    std::string data = read_file(run + "/" + f);
    // The expected folder takes precedence over the input check: an input the program is meant to
    // rewrite is listed there and compared with its new content.
    if (want_set.count(f)) {
      std::string w = read_file(dir + "/files/" + f);
      fail << compare("file " + f, w, normalise(data, w, run));
    } else if (inputs.count(f)) {
      std::string orig = inputs[f].empty() ? "" : read_file(inputs[f]);
      if (data != orig) fail << "input file " << f << " was changed\n" << compare("file " + f, orig, data);
    } else {
      fail << "unexpected file " << f << "\n";
    }
  }
  std::string msg = fail.str();
  if (!msg.empty()) {
    ADD_FAILURE() << g_table << ".tst:" << c.line << " case " << c.name << "\n" << msg;
    std::printf("  (run folder kept: %s)\n", run.c_str());
  } else {
    remove_tree(root);
  }
}

class CaseTest : public testing::Test {
 public:
  explicit CaseTest(Case c) : c_(std::move(c)) {}
  void TestBody() override { run_case(c_); }

 private:
  Case c_;
};

std::string option(int argc, char **argv, const std::string &name) {
  // Stops one short of the end, so a name given as the last word has no value and counts as
  // absent. The first occurrence wins.
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return "";
}

}  // namespace

int main(int argc, char **argv) {
  // Runs first because it takes GoogleTest's own flags out of argv before the options are looked
  // up.
  testing::InitGoogleTest(&argc, argv);
  std::string table = option(argc, argv, "--table");
  g_bin = option(argc, argv, "--bin");
  g_fixtures = option(argc, argv, "--fixtures");
  g_expected = option(argc, argv, "--expected");
  const char *up = std::getenv("GENTRAX_E2E_UPDATE");
  g_update = up && std::strcmp(up, "1") == 0;
  if (table.empty() || g_bin.empty() || g_fixtures.empty() || g_expected.empty()) {
    std::fprintf(stderr, "usage: e2e_runner --table T.tst --bin DIR --fixtures DIR --expected DIR\n");
    return 2;
  }
  if (char *abs = realpath(g_bin.c_str(), nullptr)) {  // the programs run in other folders
    g_bin = abs;
    std::free(abs);
  }
  auto slash = table.rfind('/');
  // The table's bare name serves as test suite name and as folder below g_expected:
  // "cases/tail.tst" becomes "tail".
  g_table = table.substr(slash == std::string::npos ? 0 : slash + 1);
  if (g_table.size() > 4 && g_table.compare(g_table.size() - 4, 4, ".tst") == 0)
    g_table.resize(g_table.size() - 4);
  for (auto &c : parse_table(table)) {
    std::string name = c.name;
    // Cases must be registered before RUN_ALL_TESTS. The lambda holds a copy of its case because
    // it is called then, when the vector returned by parse_table is already gone.
    testing::RegisterTest(g_table.c_str(), name.c_str(), nullptr, nullptr, __FILE__, c.line,
                          [c]() -> testing::Test * { return new CaseTest(c); });
  }
  return RUN_ALL_TESTS();
}
