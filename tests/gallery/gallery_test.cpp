// The gallery end to end: scripts run the executable headless in a fresh
// temporary directory and read its dumps; one test per widget kind, the
// program menu, and the runs without DISPLAY.SWP and without a mouse.
//
// Layout of layer 1 (columns, rows): result line 9-48 of row 3; push buttons
// One, Two, Three at (3, 5), (12, 5), (21, 5); check boxes Bold (3, 9) and
// Italic (3, 10); radio buttons Small, Medium, Large at (3, 12..14); input
// lines at (10, 16) width 24, (10, 17) width 24, (10, 18) width 38; the fruit
// list box at (24, 9), columns 24-38, rows 9-14, five items; gauges at
// (10, 20) maximum 10 value 5 and (10, 22) maximum 4 value 1, 20 bar cells,
// step cells 10 and 31; the code-page list at (52, 3), columns 52-78, text
// rows 3-22, scroll row 23.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/xvfb.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::vector<std::string> lines;  // standard output
};

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary_dir = std::getenv("TABULON_BINARY_DIR");
    ASSERT_NE(binary_dir, nullptr);
    binary_ = fs::path(binary_dir) / "tabulon-gallery";
    ASSERT_TRUE(fs::exists(binary_)) << binary_;
  }

  RunResult RunScript(const std::string& script, const std::string& options = "") {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command = "cd '" + dir_.string() + "' && '" + binary_.string() + "' --script script.txt " +
                                options + " 2>stderr.txt";
    RunResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) run.lines.push_back(line);
    return run;
  }
  // Files the run left in its directory, besides the script and its stderr.
  std::vector<std::string> LeftFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "script.txt" && name != "stderr.txt") names.push_back(name);
    }
    return names;
  }
  static std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  fs::path binary_;
  const tabulon::support::ScratchDir scratch_{tabulon::support::ScratchDir::kStayOut};
  const fs::path& dir_ = scratch_.path();
};

constexpr const char* kResult = "dump row 3 9 48\n";

TEST_F(GalleryTest, TheWindowShowsEveryKindAndTheEndRemovesTheSwapFile) {
  const RunResult run = RunScript("dump text\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 25u);
  const std::string screen = [&run] {
    std::string all;
    for (int r = 0; r < 25; ++r) all += run.lines[r] + "\n";
    return all;
  }();
  for (const char* text : {"Tabulon Gallery", "nothing yet", "One", "Three", "Bold", "Italic", "Small", "Large",
                           "Ada", "Edit me", "Apple", "Elderberry", "Volume", "Speed", "Code page 437",
                           " 19  13h  \u203C"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text;
  }
  EXPECT_TRUE(LeftFiles().empty());
}

TEST_F(GalleryTest, PushButtonsAndCheckBoxesReportTheirClicks) {
  const RunResult run = RunScript(std::string("click 14 6\n") + kResult + "click 4 9\n" + kResult + "click 6 9\n" +
                            kResult + "click 22 7\n" + kResult);
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 4u);
  EXPECT_EQ(Trimmed(run.lines[0]), "Button 2: Two");
  EXPECT_EQ(Trimmed(run.lines[1]), "Check box 1 Bold: on");
  EXPECT_EQ(Trimmed(run.lines[2]), "Check box 1 Bold: off");
  EXPECT_EQ(Trimmed(run.lines[3]), "Button 3: Three");
}

TEST_F(GalleryTest, RadioButtonsKeepOneDot) {
  const RunResult run = RunScript(std::string("dump row 12 3 5\ndump row 13 3 5\nclick 8 14\n") + kResult +
                            "dump row 12 3 5\ndump row 13 3 5\ndump row 14 3 5\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 6u);
  EXPECT_EQ(run.lines[0], "   ");
  EXPECT_EQ(run.lines[1], " \u2022 ");  // the round dot the toolkit draws at FAh
  EXPECT_EQ(Trimmed(run.lines[2]), "Radio 3: Large");
  EXPECT_EQ(run.lines[3], "   ");
  EXPECT_EQ(run.lines[4], "   ");
  EXPECT_EQ(run.lines[5], " \u2022 ");
}

TEST_F(GalleryTest, AnInputLineIsEditedWithKeys) {
  // Clicked beyond the end of "Ada": the cursor goes after it. The pointer
  // leaves the line for an empty cell before Enter, so no second edit starts
  // and no other widget takes the click.
  const RunResult run = RunScript(std::string("click 30 16\ntype  Lovelace\nkey Home\ntype *\nmove 45 7\nkey Enter\n") +
                            kResult + "dump row 16 10 33\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(Trimmed(run.lines[0]), "Input 1: *Ada Lovelace");
  EXPECT_EQ(Trimmed(run.lines[1]), "*Ada Lovelace");
}

TEST_F(GalleryTest, CutInOneLineAndPasteInAnotherMovesTheText) {
  // The clipboard menu opens one row below and one column right of the
  // pointer: item i on row r + 1 + i.
  const RunResult run = RunScript(std::string("click 12 16\nrclick 12 16\nclick 17 18\n"
                                        "click 12 17\nrclick 12 17\nclick 17 21\nmove 45 7\nkey Enter\n") +
                            kResult + "dump row 16 10 33\ndump row 17 10 33\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(Trimmed(run.lines[0]), "Input 2: Ada");
  EXPECT_EQ(Trimmed(run.lines[1]), "");
  EXPECT_EQ(Trimmed(run.lines[2]), "Ada");
}

TEST_F(GalleryTest, TheListBoxSelectsItemsAndIgnoresItsEmptyRow) {
  const RunResult run = RunScript(std::string("click 26 11\n") + kResult + "click 30 14\n" + kResult +
                            "dump row 11 24 38\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(Trimmed(run.lines[0]), "List item 3: Cherry");
  EXPECT_EQ(Trimmed(run.lines[1]), "List item 3: Cherry");
  EXPECT_EQ(Trimmed(run.lines[2]), "Cherry");
}

TEST_F(GalleryTest, GaugesStepWithinTheirRange) {
  const RunResult run = RunScript(std::string("click 31 20\n") + kResult + "click 10 22\n" + kResult + "click 31 22\n" +
                            kResult + "click 20 22\n" + kResult);
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 4u);
  EXPECT_EQ(Trimmed(run.lines[0]), "Gauge 1: 6 of 10");
  EXPECT_EQ(Trimmed(run.lines[1]), "Gauge 1: 6 of 10");  // the speed gauge is at 1 already
  EXPECT_EQ(Trimmed(run.lines[2]), "Gauge 2: 2 of 4");
  EXPECT_EQ(Trimmed(run.lines[3]), "Gauge 2: 2 of 4");  // a bar cell steps nothing
}

TEST_F(GalleryTest, ThePagedListTurnsPagesAndSelectsLines) {
  const RunResult run = RunScript(std::string("click 60 5\n") + kResult + "click 78 23\ndump row 3 52 78\nclick 60 4\n" +
                            kResult + "click 52 23\ndump row 3 52 78\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 4u);
  EXPECT_EQ(Trimmed(run.lines[0]), "Paged line 3:   2  02h  \u263B");
  EXPECT_EQ(Trimmed(run.lines[1]), " 20  14h  \u00B6");
  EXPECT_EQ(Trimmed(run.lines[2]), "Paged line 22:  21  15h  \u00A7");
  EXPECT_EQ(Trimmed(run.lines[3]), "  0  00h");
}

TEST_F(GalleryTest, HintsShowWhileThePointerRestsOnAWidget) {
  const struct {
    int column, row;
    const char* hint;
  } cases[] = {
      {5, 9, "A check box: click to mark or clear it"},
      {4, 13, "Radio buttons: one of the three is selected"},
      {20, 17, "Click to edit; right click while editing"},
      {30, 12, "A list box: click an item to select it"},
      {10, 22, "A gauge: the triangles step its value"},
      {60, 10, "A paged list: the triangles turn pages"},
      {5, 6, "A push button: the result line names it"},
      {20, 3, "The last result value that a click changed"},
      {40, 1, "Every widget kind of the toolkit; a right click opens the menu"},
  };
  for (const auto& c : cases) {
    // The tip is on the row below the pointer; it goes when the pointer leaves.
    const std::string row = std::to_string(c.row + 1);
    const RunResult run = RunScript("move " + std::to_string(c.column) + " " + std::to_string(c.row) + "\ndump row " +
                                    row + " 1 80\nmove 45 7\ndump row " + row + " 1 80\n");
    ASSERT_EQ(run.status, 0);
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_NE(run.lines[0].find(c.hint), std::string::npos) << c.hint;
    EXPECT_EQ(run.lines[1].find(c.hint), std::string::npos) << c.hint;
  }
}

TEST_F(GalleryTest, TheProgramMenuQuits) {
  // The menu opens at (41, 11): items on rows 12-14, the quit item last.
  const RunResult run = RunScript("rclick 40 10\ndump row 12 41 60\nclick 45 14\ndump text\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 1u);
  EXPECT_NE(run.lines[0].find("Show Information"), std::string::npos);
  EXPECT_EQ(run.lines.size(), 1u);  // the program ended before the second dump
  EXPECT_TRUE(LeftFiles().empty());
}

// A directory in the way of DISPLAY.SWP: the swap file cannot be created,
// the gallery runs without its paged list, and nothing is deleted.
TEST_F(GalleryTest, WithoutTheSwapFileThePagedListIsAbsent) {
  fs::create_directory(dir_ / "DISPLAY.SWP");
  const RunResult run = RunScript(std::string("dump row 3 52 78\nclick 60 5\n") + kResult + "click 78 23\n" +
                            "dump row 23 52 78\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(Trimmed(run.lines[0]), "No DISPLAY.SWP:");
  EXPECT_EQ(Trimmed(run.lines[1]), "nothing yet");
  EXPECT_EQ(Trimmed(run.lines[2]), "");
  EXPECT_TRUE(fs::is_directory(dir_ / "DISPLAY.SWP"));
}

TEST_F(GalleryTest, WithoutAMouseTheMessageStaysAndTheSwapFileGoes) {
  const RunResult run = RunScript("", "--no-mouse");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0], "Tabulon Gallery");
  EXPECT_EQ(run.lines[2], "This program requires a mouse.");
  EXPECT_TRUE(LeftFiles().empty());
}

// In the window host the gallery's window is titled with the gallery's
// name. Under a virtual X server the X window list is read until a Tabulon
// window shows, then the gallery is ended with SIGTERM (its normal end).
TEST_F(GalleryTest, ItsWindowIsTitledWithTheGallerysName) {
  constexpr char kXvfbRun[] = "/usr/bin/xvfb-run";
  if (access(kXvfbRun, X_OK) != 0) GTEST_SKIP() << kXvfbRun << " is missing: install Debian's xvfb";
  // The leak checker of a sanitizer build would fail the run over what the
  // system's X and GL libraries keep at exit.
  const std::string command =
      "cd '" + dir_.string() + "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " + kXvfbRun +
      " -a -s '-screen 0 1024x768x24 -nolisten tcp' sh -c '"
      "\"$0\" --window 2> stderr.txt & pid=$!; i=0; "
      "while [ $i -lt 300 ]; do xwininfo -root -tree > windows 2>&1; grep -q \"Tabulon\" windows && break; "
      "sleep 0.1; i=$((i + 1)); done; kill -TERM $pid; wait $pid' '" + binary_.string() + "'";
  int status = 1;
  // xvfb-run's own failures: 1 (no server could start), 5 (no clean-up).
  for (int attempt = 0; attempt < 3 && (status == 1 || status == 5); ++attempt) {
    const int raw = tabulon::support::WaitForGroup(tabulon::support::StartWatchedGroup(command));
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  EXPECT_EQ(status, 128 + SIGTERM) << std::ifstream(dir_ / "stderr.txt").rdbuf();
  std::stringstream windows;
  windows << std::ifstream(dir_ / "windows").rdbuf();
  EXPECT_NE(windows.str().find("\"Tabulon Gallery\""), std::string::npos) << windows.str();
}

}  // namespace
