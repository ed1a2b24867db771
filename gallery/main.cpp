// The tabulon-gallery executable: every widget kind of the toolkit in the
// host the command line chooses (headless with --script).
#include "gallery/gallery.h"
#include "host/launcher/frontend.h"

namespace {

constexpr auto kVersionText = tabulon::host::JoinVersionLines<tabulon::kGalleryTitle.size() + tabulon::kGalleryVersion.size() + 2>(
    tabulon::kGalleryTitle, tabulon::kGalleryVersion);

}  // namespace

int main(int argc, char** argv) {
  tabulon::host::ProgramInfo info;
  info.name = "tabulon-gallery";
  info.title = tabulon::kGalleryTitle.data();
  info.version_text = kVersionText.text;
  info.summary =
      "A gallery of the Tabulon toolkit's widgets on the text screen of an emulated PC:\n"
      "labels, push buttons, check boxes, radio buttons, input lines, a list box,\n"
      "gauges and a paged list. A right click opens the menu to quit.";
  info.entry = tabulon::RunGallery;
  return tabulon::host::HostMain(argc, argv, info);
}
