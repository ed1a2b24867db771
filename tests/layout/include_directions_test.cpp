// Every #include of the tree against the table of directions: which folder
// may include which. A header from a folder that a file may not reach (the
// toolkit including the calculator, a benchmark including a test, a host
// including the console) fails here, as does a file in a folder the table
// does not know. Quoted includes name their file from the source root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The product's layers, each with what it may include besides itself.
const std::vector<std::string> kPlatform = {"platform"};
const std::vector<std::string> kReal48 = {"real48", "platform"};
const std::vector<std::string> kConsole = {"console", "real48", "platform"};
const std::vector<std::string> kSwapStore = {"swapstore", "platform"};
const std::vector<std::string> kFault = {"fault", "console", "real48", "platform"};
const std::vector<std::string> kToolkit = {"toolkit", "console", "swapstore", "fault", "real48", "platform"};
const std::vector<std::string> kCalcCore = {"calc", "real48", "platform"};
// The hosts: the run core beneath the VGA renderer, the terminal, the window
// and the page, the launcher above them all.
const std::vector<std::string> kHostCore = {"host/core", "platform"};
const std::vector<std::string> kHostVga = {"host/vga", "host/core", "platform"};
const std::vector<std::string> kHostTerminal = {"host/terminal", "host/core", "platform"};
const std::vector<std::string> kHostWindow = {"host/window", "host/vga", "host/core", "platform"};
const std::vector<std::string> kHostWeb = {"host/web", "host/vga", "host/core", "platform"};
const std::vector<std::string> kHost = {"host/launcher", "host/web",  "host/window", "host/terminal",
                                        "host/vga",      "host/core", "platform"};

std::vector<std::string> Plus(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

const std::vector<std::string> kCalcProgram = Plus(kToolkit, {"calc", "calc/program"});
const std::vector<std::string> kGallery = Plus(kToolkit, {"gallery"});
const std::vector<std::string> kProduct = Plus(Plus(kToolkit, {"calc", "calc/program", "gallery"}), kHost);

// A test folder's includes: its own and the shared helpers of tests/support.
std::vector<std::string> ForTests(const std::vector<std::string>& allowed) { return Plus(allowed, {"tests/support"}); }

struct Rule {
  std::string from;                  // a folder, or one file, relative to the source root
  std::vector<std::string> allowed;  // folders its includes may name
};

// The longest matching `from` decides. Tests mirror the layer they test and
// may use that layer's test helpers; the whole-program tests, fuzzers and the
// soak see everything but the other test folders' helpers; every test folder
// sees tests/support, whose helpers see nothing of the tree; the entry files of
// the programs alone reach the hosts. Benchmarks see the product, never a test.
const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      {"platform", kPlatform},
      {"real48", kReal48},
      {"console", kConsole},
      {"swapstore", kSwapStore},
      {"fault", kFault},
      {"toolkit", kToolkit},
      {"calc", kCalcCore},
      {"calc/program", kCalcProgram},
      {"calc/program/main.cpp", Plus(kCalcProgram, kHost)},
      {"gallery", kGallery},
      {"gallery/main.cpp", Plus(kGallery, kHost)},
      {"host/core", kHostCore},
      {"host/vga", kHostVga},
      {"host/terminal", kHostTerminal},
      {"host/window", kHostWindow},
      {"host/web", kHostWeb},
      {"host/launcher", kHost},
      {"bench", kProduct},
      {"tests/platform", ForTests(Plus(kPlatform, {"tests/platform"}))},
      {"tests/runtime", ForTests(Plus(kPlatform, {"tests/runtime"}))},
      {"tests/real48", ForTests(Plus(kReal48, {"tests/real48"}))},
      {"tests/console", ForTests(Plus(kConsole, {"tests/console"}))},
      {"tests/swapstore", ForTests(Plus(kSwapStore, {"tests/swapstore"}))},
      {"tests/fault", ForTests(Plus(kFault, {"tests/fault"}))},
      {"tests/toolkit", ForTests(Plus(kToolkit, {"tests/toolkit"}))},
      {"tests/calc", ForTests(Plus(kCalcCore, {"tests/calc"}))},
      {"tests/calc_program", ForTests(Plus(kProduct, {"tests/calc_program", "tests/reliability"}))},
      {"tests/gallery", ForTests(Plus(kGallery, {"tests/gallery", "tests/toolkit"}))},
      {"tests/host", ForTests(Plus(kHost, {"tests/host"}))},
      {"tests/layout", ForTests({"tests/layout"})},
      {"tests/reliability", ForTests(Plus(kProduct, {"tests/reliability"}))},
      {"tests/fuzz", ForTests(Plus(kProduct, {"tests/fuzz", "tests/reliability"}))},
      {"tests/soak", ForTests(Plus(kProduct, {"tests/soak", "tests/reliability"}))},
      {"tests/support", {"tests/support"}},
  };
  return rules;
}

bool Within(const std::string& path, const std::string& folder) {
  return path == folder || path.rfind(folder + "/", 0) == 0;
}

// The rule for a file of the tree, or nullptr when no rule names its folder.
const Rule* RuleFor(const std::string& file) {
  const Rule* best = nullptr;
  for (const Rule& rule : Rules())
    if (Within(file, rule.from) && (!best || rule.from.size() > best->from.size())) best = &rule;
  return best;
}

// The folder of the tree an included path names: the longest folder of the
// table it lies in ("calc/program/x.h" is calc/program, "calc/x.h" is calc).
std::string FolderOf(const std::string& included) {
  std::string best;
  for (const Rule& rule : Rules())
    for (const std::string& folder : rule.allowed)
      if (Within(included, folder) && included != folder && folder.size() > best.size()) best = folder;
  return best;
}

// Whether `included` (a path from the source root) may be named from `file`.
// An empty text means yes; otherwise the reason it may not.
std::string CheckInclude(const std::string& file, const std::string& included) {
  const Rule* rule = RuleFor(file);
  if (!rule) return "no rule in the table for the folder of " + file;
  const std::string folder = FolderOf(included);
  for (const std::string& allowed : rule->allowed)
    if (folder == allowed) return "";
  return file + " may not include " + included;
}

// The tree's own files: C and C++ sources and headers outside the build
// directories, hidden folders and installed packages.
std::vector<std::string> SourceFiles(const fs::path& root) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp"};
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.' || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && kExtensions.count(it->path().extension().string()))
      files.push_back(fs::relative(it->path(), root).generic_string());
  }
  return files;
}

struct Include {
  int line;
  bool quoted;
  std::string path;
};

std::vector<Include> IncludesOf(const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> includes;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch match;
    if (std::regex_search(text, match, kInclude)) includes.push_back({line, match[1] == "\"", match[2]});
  }
  return includes;
}

fs::path SourceRoot() {
  const char* root = std::getenv("TABULON_SOURCE_DIR");
  return root ? fs::path(root) : fs::path();
}

TEST(IncludeDirections, TheTableRefusesWhatGoesAgainstTheLayers) {
  const struct {
    const char* file;
    const char* included;
    bool allowed;
  } cases[] = {
      {"toolkit/gauge.cpp", "real48/real48.h", true},
      {"console/mouse.cpp", "real48/real48.h", true},
      {"toolkit/gauge.cpp", "calc/engine.h", false},
      {"console/mouse.cpp", "toolkit/window.h", false},
      {"real48/real48.h", "console/mouse.h", false},
      {"platform/video.cpp", "console/text_screen.h", false},
      {"host/launcher/frontend.cpp", "console/mouse.h", false},
      {"host/launcher/frontend.cpp", "host/window/window_host.h", true},
      {"host/core/run_core.cpp", "host/terminal/terminal_input.h", false},
      {"host/core/script.cpp", "host/vga/screenshot.h", false},
      {"host/terminal/terminal_host.cpp", "host/window/window_input.h", false},
      {"host/window/window_host.cpp", "host/vga/vga_render.h", true},
      {"host/web/page_host.cpp", "host/terminal/terminal_view.h", false},
      {"host/vga/vga_render.cpp", "host/core/screen_capture.h", true},
      {"calc/engine.cpp", "calc/program/calculator.h", false},
      {"calc/program/calculator.cpp", "calc/engine.h", true},
      {"calc/program/calculator.cpp", "host/launcher/frontend.h", false},
      {"calc/program/main.cpp", "host/launcher/frontend.h", true},
      {"gallery/gallery.cpp", "calc/engine.h", false},
      {"bench/program_bench.cpp", "tests/calc_program/step_pump.h", false},
      {"bench/program_bench.cpp", "calc/program/calculator.h", true},
      {"tests/toolkit/window_test.cpp", "calc/engine.h", false},
      {"tests/gallery/report_test.cpp", "tests/toolkit/toolkit_fixture.h", true},
      {"tests/fuzz/engine_fuzzer.cpp", "tests/reliability/session.h", true},
      {"tests/fuzz/engine_fuzzer.cpp", "tests/toolkit/toolkit_fixture.h", false},
      {"tests/platform/video_test.cpp", "tests/support/scratch_dir.h", true},
      {"tests/layout/include_directions_test.cpp", "tests/support/cases.h", true},
      {"tests/support/scratch_dir.h", "platform/memory.h", false},
      {"bench/terminal_bench.cpp", "tests/support/scratch_dir.h", false},
      {"web/page.cpp", "platform/video.h", false},  // a folder the table does not know
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckInclude(c.file, c.included).empty(), c.allowed) << c.file << " -> " << c.included;
}

TEST(IncludeDirections, EveryIncludeOfTheTreeKeepsToTheTable) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "TABULON_SOURCE_DIR is not set";
  const std::vector<std::string> files = SourceFiles(root);
  ASSERT_GT(files.size(), 100u) << "the tree's sources were not found under " << root;
  // Folders whose names could be taken for the tree's own in an angle include.
  std::set<std::string> tree_folders;
  for (const Rule& rule : Rules()) tree_folders.insert(rule.from.substr(0, rule.from.find('/')));
  int checked = 0;
  for (const std::string& file : files) {
    for (const Include& include : IncludesOf(root / file)) {
      const std::string where = file + ":" + std::to_string(include.line);
      const std::string first = include.path.substr(0, include.path.find('/'));
      if (!include.quoted) {
        EXPECT_EQ(tree_folders.count(first), 0u) << where << ": the tree's own header in <>: " << include.path;
        continue;
      }
      EXPECT_TRUE(fs::is_regular_file(root / include.path))
          << where << ": " << include.path << " is no file named from the source root";
      const std::string failure = CheckInclude(file, include.path);
      EXPECT_TRUE(failure.empty()) << where << ": " << failure;
      ++checked;
    }
  }
  EXPECT_GT(checked, 500);
}

}  // namespace
