// Runs the real tabulon executable in a fresh temporary directory (the
// program creates DISPLAY.SWP in its current directory) and collects its
// exit status, standard output and error, and whether DISPLAY.SWP is left.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tabulon::testing {

struct TabulonRun {
  int status = -1;
  std::string out;
  std::string err;
  bool swap_left = false;
};

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string TabulonBinary() {
  const char* dir = std::getenv("TABULON_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/tabulon";
}

// With a non-empty `script`, it is written to a file and given as --script.
inline TabulonRun RunTabulon(std::vector<std::string> args, const std::string& script = "") {
  char pattern[] = "/tmp/tabulon-test-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  const std::filesystem::path dir = made ? made : "/tmp";
  if (!script.empty()) {
    std::ofstream(dir / "script.txt") << script;
    args.insert(args.begin(), {"--script", "script.txt"});
  }
  const std::string binary = TabulonBinary();
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0 || !std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr)) {
      ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  TabulonRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  run.out = ReadWhole(dir / "out.txt");
  run.err = ReadWhole(dir / "err.txt");
  run.swap_left = std::filesystem::exists(dir / "DISPLAY.SWP");
  std::filesystem::remove_all(dir);
  return run;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The 42 cells of row 3 from column 3 as --keys prints them: the indicator,
// then the number right-aligned in the display's forty columns.
inline std::string DisplayLine(const std::string& indicator, const std::string& number) {
  return indicator + std::string(number.size() < 40 ? 40 - number.size() : 0, ' ') + number;
}

// One "dump cells" block: 25 rows of 80 cells "AACC" (attribute, character).
struct CellDump {
  std::vector<std::vector<std::uint16_t>> rows;
  std::uint8_t Attr(int column, int row) const { return rows.at(row - 1).at(column - 1) >> 8; }
  std::uint8_t Char(int column, int row) const { return rows.at(row - 1).at(column - 1) & 0xFF; }
  std::string Text(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(Char(column + i, row));
    return text;
  }
};

// The dump of cells whose first row is line `first` of the output.
inline CellDump ParseCells(const std::vector<std::string>& lines, std::size_t first) {
  CellDump dump;
  for (std::size_t r = first; r < first + 25 && r < lines.size(); ++r) {
    std::vector<std::uint16_t> row;
    std::istringstream in(lines[r]);
    for (std::string word; in >> word;) row.push_back(static_cast<std::uint16_t>(std::stoul(word, nullptr, 16)));
    dump.rows.push_back(row);
  }
  EXPECT_EQ(dump.rows.size(), 25u);
  for (const auto& row : dump.rows) EXPECT_EQ(row.size(), 80u);
  return dump;
}

}  // namespace tabulon::testing
