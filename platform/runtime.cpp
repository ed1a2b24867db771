// The run time's termination sequence, its fatal faults and its heap.
//
// RunProgram runs the program inside a protected region: a sigsetjmp point
// for the processor's faults (caught by signal handlers on an alternate
// stack, so that a stack overflow can still be handled) and a try block for
// the run time's own ends (Halt and RunError throw Termination). The exit
// handlers run one by one in regions of their own, so a Halt inside a handler
// ends that handler and the chain goes on with the new code.
//
// In WebAssembly (the browser page) there are no signals: the processor's
// faults are traps that end the whole instance, and the page reports them.
// Code addresses there are offsets into the module already, and return
// addresses cannot be read, so a fault is reported at offset 1.
#include "platform/runtime.h"

#include <setjmp.h>
#include <signal.h>
#if !defined(__EMSCRIPTEN__)
#include <ucontext.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/dos.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/video.h"

#if defined(__EMSCRIPTEN__)
#define TABULON_CALLER_ADDRESS() nullptr
#else
// The linker's symbol at the first byte of the program's image.
extern "C" char __executable_start;
#define TABULON_CALLER_ADDRESS() __builtin_return_address(0)
#endif

namespace tabulon::platform {
namespace {

inline constexpr std::uint16_t kRangeCheckError = 201;
inline constexpr std::uint16_t kHeapOverflowError = 203;
inline constexpr std::uint16_t kInvalidPointerOperation = 204;
inline constexpr std::uint16_t kUnhandledException = 217;  // in no message table
// A handler that keeps re-installing itself and halting would run for ever.
inline constexpr int kMaxExitHandlerCalls = 1024;

inline constexpr int kFaultSignals[] = {SIGFPE, SIGSEGV, SIGBUS};
inline constexpr int kFaultSignalCount = sizeof(kFaultSignals) / sizeof(kFaultSignals[0]);
static_assert(kFaultSignalCount == 3, "one saved action per fault signal");

struct FpeCode {
  int si_code;
  std::uint16_t error;
};
// si_code of SIGFPE      error number
static constexpr FpeCode kFpeCodes[] = {
    {FPE_INTDIV, 200},  // integer division by zero
    {FPE_FLTDIV, 200},  // floating-point division by zero
    {FPE_FLTOVF, 205},  // floating-point overflow
    {FPE_FLTUND, 206},  // floating-point underflow
    {FPE_FLTINV, 207},  // invalid floating-point operation
    {FPE_INTOVF, 215},  // integer overflow
};
static_assert(sizeof(kFpeCodes) / sizeof(kFpeCodes[0]) == 6, "six SIGFPE causes mapped");

struct RuntimeInternals {
  sigjmp_buf jump = {};
  volatile sig_atomic_t jump_armed = 0;
  bool handlers_installed = false;
  struct sigaction saved_actions[kFaultSignalCount] = {};
  stack_t saved_alt_stack = {};
  std::unordered_map<void*, std::size_t> blocks;  // every heap block held, with its size
};

RuntimeState runtime_state;
RuntimeInternals internals;

void RecordFault(std::uint16_t code, std::uint32_t offset) {
  if (offset == 0) offset = 1;  // 0000:0000 means "no fault": a fault always has an address
  runtime_state.exit_code = code;
  runtime_state.error_segment = static_cast<std::uint16_t>(offset >> 16);
  runtime_state.error_offset = static_cast<std::uint16_t>(offset);
}

[[noreturn]] void FaultAt(std::uint16_t code, const void* address) {
  RecordFault(code, CodeOffset(address));
  throw Termination{};
}

const void* EntryAddress(void (*function)()) { return reinterpret_cast<const void*>(function); }

// --- Processor faults -------------------------------------------------------
#if !defined(__EMSCRIPTEN__)

inline constexpr std::uint16_t kDivisionByZero = 200;
inline constexpr std::uint16_t kStackOverflowError = 202;
inline constexpr std::uint16_t kGeneralProtectionFault = 216;
// A fault this close to the stack pointer hit the stack's guard region.
inline constexpr std::uintptr_t kStackGuardReach = 64 * 1024;

inline constexpr std::size_t kAltStackBytes = 64 * 1024;
alignas(16) unsigned char alt_stack[kAltStackBytes];

std::uint16_t FpeError(int si_code) {
  for (const FpeCode& entry : kFpeCodes) {
    if (entry.si_code == si_code) return entry.error;
  }
  return kDivisionByZero;
}

struct FaultContext {
  std::uintptr_t instruction = 0;
  std::uintptr_t stack_pointer = 0;
};

FaultContext ContextOf(void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return {static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]),
          static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP])};
#elif defined(__aarch64__)
  return {static_cast<std::uintptr_t>(uc->uc_mcontext.pc),
          static_cast<std::uintptr_t>(uc->uc_mcontext.sp)};
#else
  (void)uc;
  return {};
#endif
}

bool NearStackPointer(const void* fault_address, std::uintptr_t stack_pointer) {
  const auto address = reinterpret_cast<std::uintptr_t>(fault_address);
  const std::uintptr_t distance =
      address > stack_pointer ? address - stack_pointer : stack_pointer - address;
  return stack_pointer != 0 && distance <= kStackGuardReach;
}

void OnFaultSignal(int signal_number, siginfo_t* info, void* context) {
  if (!internals.jump_armed) {
    // No program to end: the default action ends the process when the
    // faulting instruction runs again.
    ::signal(signal_number, SIG_DFL);
    return;
  }
  const FaultContext where = ContextOf(context);
  std::uint16_t code = kGeneralProtectionFault;
  if (signal_number == SIGFPE) {
    code = FpeError(info->si_code);
  } else if (NearStackPointer(info->si_addr, where.stack_pointer)) {
    code = kStackOverflowError;
  }
  RecordFault(code, CodeOffset(reinterpret_cast<const void*>(where.instruction)));
  internals.jump_armed = 0;
  siglongjmp(internals.jump, 1);
}

void InstallFaultHandlers() {
  if (internals.handlers_installed) return;
  stack_t alternate{};
  alternate.ss_sp = alt_stack;
  alternate.ss_size = sizeof(alt_stack);
  sigaltstack(&alternate, &internals.saved_alt_stack);
  struct sigaction action {};
  action.sa_sigaction = OnFaultSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kFaultSignalCount; ++i) {
    sigaction(kFaultSignals[i], &action, &internals.saved_actions[i]);
  }
  internals.handlers_installed = true;
}

void RestoreFaultHandlers() {
  if (!internals.handlers_installed) return;
  for (int i = 0; i < kFaultSignalCount; ++i) {
    sigaction(kFaultSignals[i], &internals.saved_actions[i], nullptr);
  }
  sigaltstack(&internals.saved_alt_stack, nullptr);
  internals.handlers_installed = false;
}
#else
void InstallFaultHandlers() {}
void RestoreFaultHandlers() {}
#endif

// Runs one piece of the program (its body or an exit handler) until it
// returns or ends; a fault is recorded in the run-time state.
void RunProtected(void (*function)()) {
#if !defined(__EMSCRIPTEN__)
  if (sigsetjmp(internals.jump, 1) != 0) return;
#endif
  internals.jump_armed = 1;
  try {
    function();
  } catch (const Termination&) {
  } catch (const EndRequest&) {
  } catch (const std::bad_alloc&) {
    RecordFault(kHeapOverflowError, CodeOffset(EntryAddress(function)));
  } catch (...) {
    RecordFault(kUnhandledException, CodeOffset(EntryAddress(function)));
  }
  internals.jump_armed = 0;
}

void RunExitChain() {
  for (int calls = 0; calls < kMaxExitHandlerCalls; ++calls) {
    const ExitHandler handler = runtime_state.exit_handler;
    if (handler == nullptr) return;
    runtime_state.exit_handler = nullptr;
    RunProtected(handler);
  }
}

// --- The run time's own message ---------------------------------------------

std::string Hex4(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

// Through the BIOS teletype at its cursor, on the page of the current mode:
// the characters take their cells' attributes.
void WriteRuntimeMessage() {
  TeletypeStyle style;
  style.segment = Video().mode == 7 ? kMonoTextSegment : kColorTextSegment;
  TeletypeWrite("Runtime error " + std::to_string(runtime_state.exit_code) + " at " +
                    Hex4(runtime_state.error_segment) + ":" + Hex4(runtime_state.error_offset) + ".\r\n",
                style);
}

}  // namespace

std::uint32_t CodeOffset(const void* address) {
#if defined(__EMSCRIPTEN__)
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
#else
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                    reinterpret_cast<std::uintptr_t>(&__executable_start));
#endif
}

RuntimeState& Runtime() { return runtime_state; }

ExitHandler CurrentExitHandler() { return runtime_state.exit_handler; }
void SetExitHandler(ExitHandler handler) { runtime_state.exit_handler = handler; }

int RunProgram(void (*program)()) {
  runtime_state.exit_code = 0;
  runtime_state.error_segment = 0;
  runtime_state.error_offset = 0;
  InstallFaultHandlers();
  RunProtected(program);
  RunExitChain();
  if (runtime_state.error_segment != 0 || runtime_state.error_offset != 0) WriteRuntimeMessage();
  HeapFreeAll();
  RestoreFaultHandlers();
  return runtime_state.exit_code & 0xFF;
}

__attribute__((noinline)) void Halt(std::uint16_t code) {
  runtime_state.exit_code = code;
  runtime_state.error_segment = 0;
  runtime_state.error_offset = 0;
  throw Termination{};
}

__attribute__((noinline)) void RunError(std::uint16_t code) {
  FaultAt(code, TABULON_CALLER_ADDRESS());
}

__attribute__((noinline)) void CheckRange(long index, long low, long high) {
  if (index < low || index > high) FaultAt(kRangeCheckError, TABULON_CALLER_ADDRESS());
}

void SetHeapLimit(std::size_t bytes) { runtime_state.heap_limit = bytes; }

__attribute__((noinline)) void* HeapAllocate(std::size_t bytes) {
  const void* caller = TABULON_CALLER_ADDRESS();
  RuntimeState& rt = runtime_state;
  const bool refused = ++rt.heap_requests == rt.fail_heap_request;
  if (refused || bytes > rt.heap_limit || rt.heap_used > rt.heap_limit - bytes) {
    FaultAt(kHeapOverflowError, caller);
  }
  void* block = std::calloc(1, bytes != 0 ? bytes : 1);
  if (block == nullptr) FaultAt(kHeapOverflowError, caller);
  try {
    internals.blocks.emplace(block, bytes);
  } catch (const std::bad_alloc&) {
    std::free(block);
    FaultAt(kHeapOverflowError, caller);
  }
  rt.heap_used += bytes;
  return block;
}

__attribute__((noinline)) void HeapFree(void* block) {
  if (block == nullptr) return;
  const auto held = internals.blocks.find(block);
  if (held == internals.blocks.end()) {
    FaultAt(kInvalidPointerOperation, TABULON_CALLER_ADDRESS());
  }
  runtime_state.heap_used -= held->second;
  internals.blocks.erase(held);
  std::free(block);
}

void HeapFreeAll() {
  for (const auto& held : internals.blocks) std::free(held.first);
  internals.blocks.clear();
  runtime_state.heap_used = 0;
}

std::size_t HeapBlockCount() { return internals.blocks.size(); }

void ResetRuntime() {
  HeapFreeAll();
  RestoreFaultHandlers();
  internals.jump_armed = 0;
  runtime_state = RuntimeState{};
  ResetDos();
}

}  // namespace tabulon::platform
