// Runs the real tabulon executable in a fresh temporary directory (the
// program creates DISPLAY.SWP in its current directory) and collects its
// exit status, standard output and error, and whether DISPLAY.SWP is left.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "tests/reliability/run_program.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::testing {

struct TabulonRun {
  int status = -1;
  std::string out;
  std::string err;
  bool swap_left = false;
};

using reliability::ReadWhole;

inline std::string TabulonBinary() { return reliability::BuiltProgram("tabulon"); }

// With a non-empty `script`, it is written to a file and given as --script.
inline TabulonRun RunTabulon(std::vector<std::string> args, const std::string& script = "") {
  const support::ScratchDir scratch(support::ScratchDir::kStayOut);
  const std::filesystem::path& dir = scratch.path();
  const reliability::ProgramRun program = reliability::RunIn(dir, TabulonBinary(), std::move(args), script);
  TabulonRun run;
  run.status = program.status;
  run.out = program.out;
  run.err = program.err;
  run.swap_left = std::filesystem::exists(dir / "DISPLAY.SWP");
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
  for (std::size_t r = first; r < first + platform::kScreenRows && r < lines.size(); ++r) {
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
