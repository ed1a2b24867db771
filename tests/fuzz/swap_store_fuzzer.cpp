// Sequences of swap-store operations on a scratch directory, with the file
// layer's faults switched on and off by the input. Checked:
//   - while no fault is injected, every read gives what the last write of
//     that record stored (cut to the record), or an empty text;
//   - nothing escapes: no exception, and after the sequence no file is left
//     anywhere, neither in the scratch directory nor beside it (names with
//     a separator never leave the current directory).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "platform/dos.h"
#include "swapstore/swap_store.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/scratch_dir.h"

namespace tabulon::fuzz {
namespace {

namespace fs = std::filesystem;

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Empty() const { return at >= size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
  std::string Text(std::size_t length) {
    std::string text;
    while (length-- > 0 && !Empty()) text += static_cast<char>(Byte());
    return text;
  }
};

constexpr const char* kNames[] = {"DISPLAY.SWP", "A.SWP", "../OUT.SWP", "..", ".", "", "dir/x", "B.SWP"};

struct Model {
  bool exact = true;  // no fault injected since the store was made
  bool open = false;
  std::uint8_t text_length = 0;
  std::map<std::pair<std::int32_t, std::int32_t>, std::string> records;
};

fs::path outer, inner;  // the scratch directory is inner, alone in outer

bool NoFaultAhead() {
  const platform::DosFaults& f = platform::DosFaultInjection();
  return !f.fail_create && !f.fail_seek && !f.disk_full && !f.short_read && !f.fail_close && !f.fail_delete &&
         !f.fail_current_dir && (f.fail_operation == 0 || f.fail_operation <= f.operations);
}

void Create(Bytes& in, Model& model) {
  const SwapDescriptor descriptor = in.Word();
  const auto records = static_cast<std::int16_t>(in.Word());
  const auto pages = static_cast<std::int8_t>(in.Byte());
  if (CreateSwapStore(descriptor, records, pages) == kSwapCreated) {
    model.open = true;
    model.records.clear();
    model.text_length = SwapStore().text_length;
    model.exact = NoFaultAhead();
  }
}

void Write(Bytes& in, Model& model) {
  const auto page = static_cast<std::int8_t>(in.Byte());
  const auto index = static_cast<std::int16_t>(in.Word());
  const std::string text = in.Text(in.Byte());
  const bool written = WriteSwapRecord(page, index, PString(text));
  if (written && model.open) {
    model.records[{page, index}] = PString(text).Str().substr(0, model.text_length > 0 ? model.text_length - 1 : 0);
  } else {
    model.records.erase({page, index});  // a failed write may have stored part of it
  }
}

void Read(Bytes& in, const Model& model) {
  const auto page = static_cast<std::int8_t>(in.Byte());
  const auto index = static_cast<std::int16_t>(in.Word());
  const std::string text = ReadSwapRecord(page, index).Str();
  if (!model.exact || !model.open) return;
  const auto kept = model.records.find({page, index});
  if (kept != model.records.end()) {
    Check(text == kept->second, "record " + std::to_string(page) + "," + std::to_string(index) + " reads '" + text +
                                    "' after '" + kept->second + "' was written");
  }
}

void Inject(Bytes& in, Model& model) {
  platform::DosFaults& f = platform::DosFaultInjection();
  const std::uint8_t which = in.Byte();
  const bool on = (which & 0x80) != 0;
  switch (which % 8) {
    case 0: f.fail_create = on; break;
    case 1: f.fail_seek = on; break;
    case 2: f.disk_full = on; break;
    case 3: f.short_read = on; break;
    case 4: f.fail_close = on; break;
    case 5: f.fail_delete = on; break;
    case 6: f.fail_current_dir = on; break;
    default: f.fail_operation = f.operations + 1 + in.Byte() % 8; break;
  }
  model.exact = false;
}

// Removes whatever the sequence left, and fails when anything was left
// beside the scratch directory.
void CleanUp() {
  platform::DosFaultInjection() = platform::DosFaults{};
  CloseSwapStore();
  ResetSwapStore();
  for (const auto& entry : fs::directory_iterator(outer)) {
    Check(entry.path() == inner, "a file beside the scratch directory: " + entry.path().string());
  }
  for (const auto& entry : fs::directory_iterator(inner)) fs::remove_all(entry.path());
}

}  // namespace
}  // namespace tabulon::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace tabulon::fuzz;
  static const tabulon::support::ScratchDir scratch(tabulon::support::ScratchDir::kStayOut);  // removed at exit
  outer = scratch.path();
  inner = outer / "scratch";
  fs::create_directory(inner);
  Check(::chdir(inner.c_str()) == 0, "cannot enter the scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon;
  using namespace tabulon::fuzz;
  platform::ResetDos();
  StartSwapStore();
  platform::DosFaultInjection().free_space = 1LL << 31;
  Bytes in{data, size};
  Model model;
  while (!in.Empty()) {
    switch (in.Byte() % 6) {
      case 0: Create(in, model); break;
      case 1: Write(in, model); break;
      case 2: Read(in, model); break;
      case 3:
        CloseSwapStore();
        model.open = false;
        break;
      case 4: SetSwapName(PString(kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])])); break;
      default: Inject(in, model); break;
    }
  }
  CleanUp();
  return 0;
}
