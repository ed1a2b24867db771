// The emulated PC's real-mode memory: one static megabyte, zero at start.
#include "platform/memory.h"

#include <algorithm>
#include <cstring>

namespace tabulon::platform {
namespace {

struct MemoryState {
  std::uint8_t bytes[kMemoryBytes] = {};
};
MemoryState memory;

}  // namespace

std::uint8_t* MemoryBytes() { return memory.bytes; }

// Copies in at most two runs: up to the top of memory, then from address 0,
// as the 8086's address wrap does.
void CopyFromMemory(std::uint16_t segment, std::uint16_t offset, void* destination, std::size_t bytes) {
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint32_t address = Linear(segment, offset);
  while (bytes > 0) {
    const std::size_t run = std::min<std::size_t>(bytes, kMemoryBytes - address);
    std::memcpy(out, memory.bytes + address, run);
    out += run;
    bytes -= run;
    address = 0;
  }
}

void CopyToMemory(std::uint16_t segment, std::uint16_t offset, const void* source, std::size_t bytes) {
  const auto* in = static_cast<const std::uint8_t*>(source);
  std::uint32_t address = Linear(segment, offset);
  while (bytes > 0) {
    const std::size_t run = std::min<std::size_t>(bytes, kMemoryBytes - address);
    std::memcpy(memory.bytes + address, in, run);
    in += run;
    bytes -= run;
    address = 0;
  }
}

void ResetMemory() { std::memset(memory.bytes, 0, sizeof memory.bytes); }

}  // namespace tabulon::platform
