#include "swapstore/swap_store.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tabulon {
namespace {

// Host paths are kept within what a length byte can count.
inline constexpr std::size_t kMaxPathLength = 255;
inline constexpr std::size_t kRecordBuffer = 256;

struct RecordKind {
  std::uint8_t kind;
  std::uint8_t record_size;  // 0: the descriptor's text length N
};
// kind  record size
static constexpr RecordKind kRecordKinds[] = {
    {1, 1},
    {2, 1},
    {3, 2},
    {4, 0},  // text record of N bytes
    {5, 6},  // a six-byte real
};
static_assert(sizeof(kRecordKinds) / sizeof(kRecordKinds[0]) == 5, "record kinds 1 to 5");

SwapStoreState swap_store;

// Bytes of one record of the kind; 0 for a kind outside 1 to 5.
std::int64_t RecordSize(std::uint8_t kind, std::uint8_t text_length) {
  for (const RecordKind& entry : kRecordKinds) {
    if (entry.kind == kind) return entry.record_size != 0 ? entry.record_size : text_length;
  }
  return 0;
}

bool BuildSwapPath(std::string& path) {
  std::string directory;
  return platform::GetCurrentDir(directory) &&
         SwapFilePath(directory, swap_store.file_name.View(), path);
}

// The store's total size fits what the free-space test can compare.
bool SizeFitsDrive(std::int64_t page_size, std::int64_t page_count) {
  std::int64_t total = 0;
  if (__builtin_mul_overflow(page_size, page_count, &total) || total > INT32_MAX) return false;
  return platform::DosFreeSpace() >= total;
}

void CloseAndDelete(bool& closed, bool& deleted) {
  closed = platform::DosClose(swap_store.file);
  deleted = platform::DosDelete(swap_store.full_path);
  swap_store.open = false;
  swap_store.full_path.clear();
}

void DiscardOpenStore() {
  bool closed = false, deleted = false;
  if (swap_store.open) CloseAndDelete(closed, deleted);
}

// Byte position of a text record in the file; false when the store refuses
// the record (not open, not text records, page or index out of range).
bool RecordPosition(std::int32_t page, std::int32_t index, std::int64_t& position) {
  const SwapStoreState& s = swap_store;
  if (!s.open || s.record_kind != kTextRecordKind) return false;
  if (page < 0 || page > s.page_count - 1 || index < 0) return false;
  const std::int64_t byte = std::int64_t(index) * s.text_length;
  if (byte > s.page_size - 1) return false;
  position = page * s.page_size + byte;
  return true;
}

}  // namespace

SwapStoreState& SwapStore() { return swap_store; }

bool SwapFilePath(std::string directory, std::string_view name, std::string& path) {
  if (name.empty() || name.find('/') != name.npos || name.find('\0') != name.npos) return false;
  if (!directory.empty() && directory.back() == '/') directory.pop_back();
  path = directory + "/" + std::string(name);
  return path.size() <= kMaxPathLength;
}

void StartSwapStore() {
  ResetSwapStore();
  swap_store.file_name.Assign("SYSTEM.SWP");
}

void ResetSwapStore() {
  if (swap_store.open) platform::DosClose(swap_store.file);
  swap_store = SwapStoreState{};
}

PString GetCurrentDir() {
  std::string directory;
  if (!platform::GetCurrentDir(directory) || directory.size() > kMaxPathLength) return PString();
  return PString(directory);
}

void SetSwapName(const PString& name) { swap_store.file_name = name; }

std::uint8_t CreateSwapStore(SwapDescriptor descriptor, std::int32_t record_count,
                             std::int32_t page_count) {
  const std::int64_t pages = page_count == 0 ? 1 : page_count;
  const auto kind = static_cast<std::uint8_t>(descriptor & 0xFF);
  const auto high = static_cast<std::uint8_t>(descriptor >> 8);
  const std::uint8_t text_length = high == 0 ? 255 : high;
  const std::int64_t record_size = RecordSize(kind, text_length);
  if (record_size == 0) return kSwapBadKind;
  const std::int64_t page_size = std::llabs(std::int64_t(record_count) * record_size);
  if (!SizeFitsDrive(page_size, pages)) return kSwapNoSpace;
  std::string path;
  if (!BuildSwapPath(path)) return kSwapIoError;
  platform::DosFile file;
  if (swap_store.open && path == swap_store.full_path) {
    // The open store's own file, locked by it: emptied in place, which
    // leaves it as a fresh create would, or unchanged when that fails.
    if (!platform::DosTruncate(swap_store.file)) return kSwapIoError;
    file = swap_store.file;
  } else {
    if (!platform::DosCreate(path, file)) return kSwapIoError;
    DiscardOpenStore();
  }
  swap_store.full_path = path;
  swap_store.file = file;
  swap_store.record_kind = kind;
  swap_store.text_length = text_length;
  swap_store.page_size = page_size;
  swap_store.page_count = pages;
  swap_store.open = true;
  return kSwapCreated;
}

PString ReadSwapRecord(std::int32_t page, std::int32_t index) {
  PString text;
  std::int64_t position = 0;
  if (!RecordPosition(page, index, position)) return text;
  std::uint8_t buffer[kRecordBuffer] = {};
  const std::uint8_t n = swap_store.text_length;
  if (!platform::DosSeek(swap_store.file, position) ||
      !platform::DosBlockRead(swap_store.file, buffer, n)) {
    return text;
  }
  // A length byte claiming more than the record holds is cut to it.
  const std::size_t length = std::min<std::size_t>(buffer[0], n - 1);
  text.Assign(std::string_view(reinterpret_cast<const char*>(buffer + 1), length));
  return text;
}

bool WriteSwapRecord(std::int32_t page, std::int32_t index, const PString& text) {
  std::int64_t position = 0;
  if (!RecordPosition(page, index, position)) return false;
  const std::uint8_t n = swap_store.text_length;
  std::uint8_t buffer[kRecordBuffer] = {};
  const std::size_t length = std::min<std::size_t>(text.size(), n - 1);
  buffer[0] = static_cast<std::uint8_t>(length);
  std::copy_n(text.chars, length, buffer + 1);
  return platform::DosSeek(swap_store.file, position) &&
         platform::DosBlockWrite(swap_store.file, buffer, n);
}

bool CloseSwapStore() {
  if (!swap_store.open) return false;
  bool closed = false, deleted = false;
  CloseAndDelete(closed, deleted);
  return closed && deleted;
}

void OpenDisplaySwap() {
  SetSwapName("DISPLAY.SWP");
  swap_store.DisplaySwapReady = CreateSwapStore(0x5004, 5000, 10) == kSwapCreated;
}

}  // namespace tabulon
