// The run time: exit-handler chain, exit code, fault address, halt, the
// heap, and the fatal faults.
//
// RunProgram(main) runs the program and then the termination sequence: it
// repeatedly takes the current exit handler, empties the slot and calls the
// handler, until the slot stays empty; a Halt inside a handler restarts the
// sequence with the new code and no fault address. If a fault address is
// still set after the chain, the run time prints its own one-line message on
// the console screen. Then it frees everything the heap still holds and
// returns ExitCode's low byte as the process exit status.
//
// Fatal faults end the program through that sequence with their number and
// an address: RunError (range check 201, heap overflow 203, ...) from program
// code, and the processor's faults caught as signals (SIGFPE 200, stack
// overflow 202 on an alternate signal stack, SIGSEGV/SIGBUS 216), and
// std::bad_alloc (203). The address is the faulting instruction's offset from
// the program's load address, as two 16-bit words (high word, low word).
//
// Rule for every fixed table of the system (widget tables, menu items, info
// lines, snapshot slots, text capacities): creating or addressing beyond its
// slots is RunError(201) at the access, never a read or write past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace tabulon::platform {

using ExitHandler = void (*)();

// The heap a program may use unless the host sets another limit: the PC's
// 640 KB of conventional memory.
inline constexpr std::size_t kDefaultHeapLimit = 640 * 1024;

struct RuntimeState {
  std::uint16_t exit_code = 0;
  std::uint16_t error_segment = 0;  // ErrorAddress: both words 0 when the end is no fault
  std::uint16_t error_offset = 0;
  ExitHandler exit_handler = nullptr;
  std::size_t heap_limit = kDefaultHeapLimit;
  std::size_t heap_used = 0;
  // Fault injection: the heap request of this number (1-based, counted in
  // heap_requests since the last reset) is refused as beyond the limit; 0: none.
  std::size_t fail_heap_request = 0;
  std::size_t heap_requests = 0;
};

RuntimeState& Runtime();

ExitHandler CurrentExitHandler();
void SetExitHandler(ExitHandler handler);

int RunProgram(void (*program)());
[[noreturn]] void Halt(std::uint16_t code);
// A fatal fault at the caller's code address.
[[noreturn]] void RunError(std::uint16_t code);

// Thrown by Halt and RunError and caught by RunProgram, which then runs the
// termination sequence; code outside RunProgram (a test) may catch it itself.
struct Termination {};

// Offset of a code address from the program's load address (32 bits; the
// fault address shows it as high word, low word).
std::uint32_t CodeOffset(const void* address);

// Range check: RunError(201) unless low <= index <= high.
void CheckRange(long index, long low, long high);

// The program's heap: zeroed blocks, counted against the limit; a request
// beyond the limit is RunError(203).
void SetHeapLimit(std::size_t bytes);
void* HeapAllocate(std::size_t bytes);
void HeapFree(void* block);
void HeapFreeAll();
std::size_t HeapBlockCount();  // blocks still held

// Back to the state at program start: no exit handler, codes 0, heap empty
// with the default limit, file services closed.
void ResetRuntime();
template <class T>
T* HeapNew() {
  return new (HeapAllocate(sizeof(T))) T();
}
template <class T>
void HeapDelete(T*& block) {
  if (block) {
    block->~T();
    HeapFree(block);
    block = nullptr;
  }
}

}  // namespace tabulon::platform
