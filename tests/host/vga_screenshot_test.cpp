// Screenshots: the PNG holds exactly the rendered picture, and bad targets
// fail with a message and leave nothing behind.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/core/host.h"
#include "host/vga/screenshot.h"
#include "tests/host/png_file.h"
#include "tests/host/vga_test_fixture.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::host::testing {
namespace {

namespace fs = std::filesystem;

// Sets up a machine through the VGA fixture, has WriteScreenshot save it to a path, and judges the
// outcome by reading the disk back. The picture test compares the decoded file with the fixture's
// own Render, so the machine must stay unchanged between the two calls. The other tests count the
// scratch directory's entries afterwards, which exposes a stray file beside the target.
class Screenshot : public VgaScreen {
 protected:

  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  const support::ScratchDir scratch_{support::ScratchDir::kStayOut};
  // A reference into scratch_, so it must stay declared after it: members are initialised in
  // declaration order.
  const fs::path& dir_ = scratch_.path();
};

TEST_F(Screenshot, PngHoldsTheRenderedPicture) {
  LoadGlyphs(0xFD, {0x00, 0x0F, 0x0C, 0x0C, 0x0C, 0x0C, 0x0C, 0xEC, 0x6C, 0x6C, 0x3C, 0x1C, 0, 0, 0, 0});
  PutCell(1, 1, 0xFD, 0xF0);
  // The bottom-right cell; its background 4 goes through the register remapped below.
  PutCell(80, 25, 0xC4, 0x4E);
  SetBlink(false);
  SetPaletteRegister(4, 0x17);
  const std::string path = (dir_ / "screen.png").string();
  std::string error;
  ASSERT_TRUE(WriteScreenshot(path, error)) << error;
  Render();
  Png png;
  ASSERT_TRUE(ReadPng(path, png));
  ASSERT_EQ(png.width, 720u);
  ASSERT_EQ(png.height, 400u);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const std::uint32_t from_png = (std::uint32_t{png.rgb[3 * i]} << 16) | (png.rgb[3 * i + 1] << 8) | png.rgb[3 * i + 2];
    ASSERT_EQ(from_png, pixels_[i]) << "pixel " << i % 720 << "," << i / 720;
  }
  EXPECT_EQ(At(1, 1, 4, 1), kBlack) << "the radical's bar";
  EXPECT_EQ(At(1, 1, 3, 1), kWhite) << "the bright background of F0h";
  EXPECT_EQ(FilesInDir(), 1u) << "no temporary file left";
}

TEST_F(Screenshot, ReplacesAnExistingPicture) {
  const std::string path = (dir_ / "screen.png").string();
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the write.
  std::ofstream(path) << "old";
  std::string error;
  ASSERT_TRUE(WriteScreenshot(path, error)) << error;
  Png png;
  EXPECT_TRUE(ReadPng(path, png));
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(Screenshot, RefusesTargetsItMustNotWriteAndSaysWhy) {
  const fs::path outside = dir_ / "outside.txt";
  std::ofstream(outside) << "keep";
  fs::create_directory(dir_ / "sub");
  // The link leads to an existing regular file, so a check that followed it would accept the
  // target.
  fs::create_symlink(outside, dir_ / "link.png");
  struct Case {
    std::string path;
    const char* message_part;
  };
  const Case cases[] = {
      {"", "no file name"},
      {(dir_ / "sub").string(), "not a regular file"},
      {(dir_ / "sub/").string(), "no file name"},
      {(dir_ / "link.png").string(), "not a regular file"},
      {(dir_ / "missing/screen.png").string(), "cannot"},
      {"/dev/null", "not a regular file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteScreenshot(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << c.path << ": " << error;
  }
  std::ifstream in(outside);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep") << "nothing written through the link";
  // The three are outside.txt, sub and link.png.
  EXPECT_EQ(FilesInDir(), 3u) << "no temporary file left";
}

}  // namespace
}  // namespace tabulon::host::testing
