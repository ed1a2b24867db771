// The emulated PC's one megabyte of real-mode memory.
//
// Everything the program can observe of the machine lives here or in the
// device records of the other platform modules: the BIOS data area at
// 0040:0000, the colour text page at B800:0000, the monochrome page at
// B000:0000, and a transfer area where the program places tables that a BIOS
// call reads through ES:BP. Hosts read the text pages directly; nothing else
// of the platform knows which host runs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tabulon::platform {

inline constexpr std::uint32_t kMemoryBytes = 0x100000;
inline constexpr std::uint16_t kBiosDataSegment = 0x0040;
inline constexpr std::uint16_t kColorTextSegment = 0xB800;
inline constexpr std::uint16_t kMonoTextSegment = 0xB000;
// The text screen every part of the system draws and shows: 80 x 25 cells.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// 4000: a character and an attribute a cell.
inline constexpr std::size_t kTextPageBytes = kScreenColumns * kScreenRows * 2;

// Offsets in the BIOS data area (segment 0040h).
inline constexpr std::uint16_t kBdaKeyboardFlags = 0x17;   // held and toggle key bits
inline constexpr std::uint16_t kBdaKeyBufferHead = 0x1A;   // word: offset of the oldest key
inline constexpr std::uint16_t kBdaKeyBufferTail = 0x1C;   // word: offset of the next free slot
inline constexpr std::uint16_t kBdaKeyBufferStart = 0x1E;  // 16 words of (scan << 8 | char)
inline constexpr std::uint16_t kBdaKeyBufferEnd = 0x3E;    // one past the last word
inline constexpr std::uint16_t kBdaVideoMode = 0x49;       // current video mode number
inline constexpr std::uint16_t kBdaScreenColumns = 0x4A;   // word: text columns of the mode
inline constexpr std::uint16_t kBdaLastRow = 0x84;         // text rows minus one
inline constexpr std::uint16_t kBdaCharHeight = 0x85;      // word: scan lines per character

// Where the program places data that a BIOS call reads by segment:offset.
inline constexpr std::uint16_t kTransferSegment = 0x1000;
inline constexpr std::size_t kTransferBytes = 0x10000;

// Linear address of segment:offset, wrapped at one megabyte as the 8086 does.
constexpr std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return ((std::uint32_t(segment) << 4) + offset) & (kMemoryBytes - 1);
}

// The whole memory; index with Linear(). Zero at program start but for what
// ResetMachine() puts there (see machine.h).
std::uint8_t* MemoryBytes();

inline std::uint8_t PeekByte(std::uint16_t segment, std::uint16_t offset) {
  return MemoryBytes()[Linear(segment, offset)];
}
inline void PokeByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  MemoryBytes()[Linear(segment, offset)] = value;
}
// Little-endian words, low byte at the offset; each byte's address wraps.
inline std::uint16_t PeekWord(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<std::uint16_t>(PeekByte(segment, static_cast<std::uint16_t>(offset + 1)) << 8 |
                                    PeekByte(segment, offset));
}
inline void PokeWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  PokeByte(segment, offset, static_cast<std::uint8_t>(value));
  PokeByte(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

// Block moves between memory and host buffers; addresses wrap at one
// megabyte byte by byte, so no segment:offset can reach outside the memory.
void CopyFromMemory(std::uint16_t segment, std::uint16_t offset, void* destination, std::size_t bytes);
void CopyToMemory(std::uint16_t segment, std::uint16_t offset, const void* source, std::size_t bytes);

// All of memory back to zero (ResetMachine then sets up what DOS leaves).
void ResetMemory();

// Pre: 1 <= column <= 80, 1 <= row <= 25. Where the cell lies in a text
// page: its character at this offset, its attribute at the next.
inline constexpr std::size_t TextCellOffset(int column, int row) {
  return (static_cast<std::size_t>(row - 1) * kScreenColumns + static_cast<std::size_t>(column - 1)) * 2;
}

// The 4000-byte text page at segment:0000 (B800h or B000h).
inline std::uint8_t* TextPage(std::uint16_t segment) { return MemoryBytes() + Linear(segment, 0); }
inline std::uint8_t* ColorTextPage() { return TextPage(kColorTextSegment); }

}  // namespace tabulon::platform
