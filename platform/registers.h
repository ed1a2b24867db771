// The register record of a software-interrupt call: ten 16-bit fields in the
// order the program keeps them. A call loads AX..ES, runs the service and
// stores all ten back (Flags last).
#pragma once

#include <cstdint>

namespace tabulon::platform {

struct RegisterRecord {
  std::uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;
};

constexpr std::uint8_t High(std::uint16_t reg) { return static_cast<std::uint8_t>(reg >> 8); }
constexpr std::uint8_t Low(std::uint16_t reg) { return static_cast<std::uint8_t>(reg); }
constexpr std::uint16_t Word(std::uint8_t high, std::uint8_t low) {
  return static_cast<std::uint16_t>((high << 8) | low);
}

// Services by interrupt number: 10h video BIOS, 16h keyboard BIOS, 33h mouse
// driver. Any other number returns the registers unchanged.
void Interrupt(std::uint8_t number, RegisterRecord& regs);

// CRT controller and other I/O ports (3D4h index, 3D5h data).
void OutPort(std::uint16_t port, std::uint8_t value);
std::uint8_t InPort(std::uint16_t port);

}  // namespace tabulon::platform
