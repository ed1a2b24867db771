#include "calc/engine.h"

#include "calc/display.h"

namespace tabulon {
namespace {

CalculatorRegisters g_registers;  // the one set, all zero at start

constexpr Real48 kZero{};

bool IsZero(Real48 v) { return RealCompare(v, kZero) == RealOrder::kEqual; }

void EnterError() {
  g_registers.ErrorFlag = 1;
  ShowIndicator(kIndicatorError);
}

// M+ and M- keep running after their evaluation failed; the error indicator
// must then stay up (it hides the memory indicator until C), while the memory
// flag itself still follows the memory.
void ShowMemoryIndicator(std::uint8_t state) {
  if (g_registers.ErrorFlag == 0) ShowIndicator(state);
}

// The register a step was to set keeps its value when the step fails.
void StoreOrFail(Real48& target, const RealResult& result) {
  if (result.ok())
    target = result.value;
  else
    EnterError();
}

void ClearEntry() {
  g_registers.Entry.Truncate(0);
  g_registers.PointFlag = 0;
  g_registers.EntryFull = 0;
}

void DropOperation() {
  g_registers.PendingOp = kOpNone;
  g_registers.Operand = kZero;
}

bool HasSecondOperand() {
  return g_registers.PendingOp != kOpNone && !IsZero(g_registers.Operand);
}

// The equals routine; runs only with an operation pending.
void Evaluate() {
  CalculatorRegisters& r = g_registers;
  switch (r.PendingOp) {
    case kOpDivide:
      // A zero divisor is never tried: X keeps its value.
      if (IsZero(r.Operand))
        EnterError();
      else
        StoreOrFail(r.Accumulator, RealDiv(r.Accumulator, r.Operand));
      break;
    case kOpMultiply: StoreOrFail(r.Accumulator, RealMul(r.Accumulator, r.Operand)); break;
    case kOpSubtract: StoreOrFail(r.Accumulator, RealSub(r.Accumulator, r.Operand)); break;
    case kOpAdd: StoreOrFail(r.Accumulator, RealAdd(r.Accumulator, r.Operand)); break;
    default: break;
  }
  ShowValue(r.Accumulator);
  ClearEntry();
  DropOperation();
}

// First step of the square root, reciprocal and square keys: a typed second
// operand replaces the accumulator and the pending operation is dropped;
// without one, the pending operation stays pending.
void TakeOperand() {
  if (IsZero(g_registers.Operand)) return;
  g_registers.Accumulator = g_registers.Operand;
  DropOperation();
}

// Last steps of the unary keys.
void CloseUnary() {
  g_registers.Entry.Truncate(0);
  ShowValue(g_registers.Accumulator);
  g_registers.PointFlag = 0;
  g_registers.EntryFull = 0;
}

void PressClear() {
  CalculatorRegisters& r = g_registers;
  r.ErrorFlag = 0;
  ClearEntry();
  DropOperation();
  r.Accumulator = kZero;
  ShowIndicator(r.MemoryFlag == 1 ? kIndicatorMemory : kIndicatorBlank);
  ShowValue(r.Accumulator);
}

// Drops a typed second operand with its operation and keeps X; with no
// second operand it clears X as well.
void PressClearEntry() {
  CalculatorRegisters& r = g_registers;
  if (r.ErrorFlag == 1) return;
  if (IsZero(r.Operand)) r.Accumulator = kZero;
  ClearEntry();
  DropOperation();
  ShowValue(r.Operand);
}

// A one-character entry becomes "0" rather than empty, so the display keeps
// showing the entry's value.
void PressBackspace() {
  PString& entry = g_registers.Entry;
  if (entry.empty()) return;
  if (entry.size() == 1)
    entry = std::string_view("0");
  else
    entry.Truncate(entry.size() - 1);
  g_registers.EntryFull = 0;
  if (entry.View().find('.') == std::string_view::npos) g_registers.PointFlag = 0;
}

// M+ (subtract false) and M-. M+ never clears the memory flag, even when M
// becomes zero; M- clears it exactly when M becomes zero.
void PressMemory(bool subtract) {
  CalculatorRegisters& r = g_registers;
  if (r.ErrorFlag == 1) return;
  if (HasSecondOperand()) Evaluate();
  if (r.MemoryFlag == 0 && !IsZero(r.Accumulator)) {
    r.MemoryFlag = 1;
    ShowMemoryIndicator(kIndicatorMemory);
  }
  StoreOrFail(r.Memory, subtract ? RealSub(r.Memory, r.Accumulator) : RealAdd(r.Memory, r.Accumulator));
  ClearEntry();
  if (subtract && IsZero(r.Memory)) {
    r.MemoryFlag = 0;
    ShowMemoryIndicator(kIndicatorBlank);
  }
}

// A pending operation is dropped: MR never supplies a second operand.
void PressMemoryRecall() {
  CalculatorRegisters& r = g_registers;
  if (r.ErrorFlag == 1) return;
  ClearEntry();
  DropOperation();
  r.Accumulator = r.Memory;
  ShowValue(r.Memory);
}

void PressMemoryClear() {
  CalculatorRegisters& r = g_registers;
  if (r.MemoryFlag != 1 || r.ErrorFlag != 0) return;
  r.MemoryFlag = 0;
  r.Memory = kZero;
  ShowIndicator(kIndicatorBlank);
}

// Digits and the point are taken in the error state too (the entry then is
// never converted); the entry's capacity drops anything beyond 255 characters.
void PressDigit(const KeyRecord& key) {
  if (g_registers.EntryFull == 0) g_registers.Entry.Append(static_cast<std::uint8_t>(key.label[0]));
}

void PressPoint() {
  CalculatorRegisters& r = g_registers;
  if (r.PointFlag == 0 && r.EntryFull == 0 && r.Entry.Append('.')) r.PointFlag = 1;
}

// An operator right after another replaces it; the display keeps the first
// operand unless a typed second operand is evaluated.
void PressOperator(std::uint8_t code) {
  if (HasSecondOperand()) Evaluate();
  g_registers.PendingOp = static_cast<std::uint8_t>(code - 20);
  ClearEntry();
  g_registers.Operand = kZero;
}

void PressSquareRoot() {
  CalculatorRegisters& r = g_registers;
  if (r.ErrorFlag == 1) return;
  TakeOperand();
  if (r.Accumulator.IsNegative())
    EnterError();
  else
    StoreOrFail(r.Accumulator, RealSqrt(r.Accumulator));
  CloseUnary();
}

// (a x b) / divisor, failing when either step fails.
RealResult MultiplyThenDivide(Real48 a, Real48 b, Real48 divisor) {
  const RealResult product = RealMul(a, b);
  return product.ok() ? RealDiv(product.value, divisor) : product;
}

// Divide: X becomes X as a percentage of Y; multiply: Y percent of X. For
// subtract and add X stays. Either way the operation ends here; with no
// second operand, percent only closes the entry.
void PressPercent() {
  CalculatorRegisters& r = g_registers;
  if (r.ErrorFlag == 1) return;
  if (HasSecondOperand()) {
    if (r.PendingOp == kOpDivide)
      StoreOrFail(r.Accumulator, MultiplyThenDivide(r.Accumulator, kRealHundred, r.Operand));
    else if (r.PendingOp == kOpMultiply)
      StoreOrFail(r.Accumulator, MultiplyThenDivide(r.Accumulator, r.Operand, kRealHundred));
    DropOperation();
  }
  CloseUnary();
}

void PressReciprocal() {
  CalculatorRegisters& r = g_registers;
  if (r.ErrorFlag == 1) return;
  TakeOperand();
  if (IsZero(r.Accumulator))
    EnterError();
  else
    StoreOrFail(r.Accumulator, RealDiv(kRealOne, r.Accumulator));
  CloseUnary();
}

// A value of 1.0e8 or more (signed comparison) is squared and shown all the
// same, together with the error indicator.
void PressSquare() {
  CalculatorRegisters& r = g_registers;
  if (r.ErrorFlag == 1) return;
  TakeOperand();
  if (RealCompare(r.Accumulator, kRealHundredMillion) != RealOrder::kLess) EnterError();
  StoreOrFail(r.Accumulator, RealSqr(r.Accumulator));
  CloseUnary();
}

// Converts the open entry into X (no operation pending) or Y and shows it.
void ParseEntry() {
  CalculatorRegisters& r = g_registers;
  if (r.Entry.empty() || r.ErrorFlag == 1) return;
  const RealTextValue parsed = RealFromText(r.Entry);
  r.ParsePosition = parsed.position;
  Real48& target = r.PendingOp == kOpNone ? r.Accumulator : r.Operand;
  target = parsed.value;
  if (r.Entry.size() >= kEntryLimit) r.EntryFull = 1;
  if (r.ParsePosition != 0) EnterError();
  ShowValue(target);
}

void PerformKey(const KeyRecord& key) {
  switch (key.action) {
    case KeyAction::kClear: PressClear(); break;
    case KeyAction::kClearEntry: PressClearEntry(); break;
    case KeyAction::kBackspace: PressBackspace(); break;
    case KeyAction::kOff: break;  // the main loop ends the program
    case KeyAction::kMemoryAdd: PressMemory(false); break;
    case KeyAction::kMemorySubtract: PressMemory(true); break;
    case KeyAction::kMemoryRecall: PressMemoryRecall(); break;
    case KeyAction::kMemoryClear: PressMemoryClear(); break;
    case KeyAction::kDigit: PressDigit(key); break;
    case KeyAction::kPoint: PressPoint(); break;
    case KeyAction::kEquals:
      if (g_registers.PendingOp != kOpNone && g_registers.ErrorFlag == 0) Evaluate();
      break;
    case KeyAction::kOperator: PressOperator(key.code); break;
    case KeyAction::kSquareRoot: PressSquareRoot(); break;
    case KeyAction::kPercent: PressPercent(); break;
    case KeyAction::kReciprocal: PressReciprocal(); break;
    case KeyAction::kSquare: PressSquare(); break;
  }
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameTokenIgnoringCase(std::string_view a, std::string_view b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace

const CalculatorRegisters& Registers() { return g_registers; }

void ResetEngineState() { g_registers = CalculatorRegisters{}; }

void ResetCalculator() {
  ResetEngineState();
  ShowValue(g_registers.Accumulator);
}

void PressKey(std::uint8_t code) {
  if (const KeyRecord* key = FindKey(code)) PerformKey(*key);
  ParseEntry();
}

const KeyRecord* FindKey(std::uint8_t code) {
  if (code < 1 || code > kKeyCount) return nullptr;
  return &kKeys[code - 1];
}

std::uint8_t KeyCodeFromToken(std::string_view token) {
  for (const KeyRecord& key : kKeys)
    if (SameTokenIgnoringCase(token, key.token) || SameTokenIgnoringCase(token, key.alias)) return key.code;
  return 0;
}

}  // namespace tabulon
