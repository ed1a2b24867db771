// Length-prefixed text of the run time: a length byte followed by up to
// Capacity characters of code page 437. Every widget text, hint, menu item and
// swap record is one of these. Assigning a longer text keeps its first
// Capacity characters, so no operation can write or read past the array.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

template <std::size_t Capacity>
struct ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255, "a length byte counts at most 255");

  std::uint8_t length = 0;
  std::uint8_t chars[Capacity] = {};

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely
  ShortString(const char* text) { Assign(std::string_view(text)); }  // NOLINT
  template <std::size_t Other>
  ShortString(const ShortString<Other>& other) { Assign(other.View()); }  // NOLINT

  static constexpr std::size_t capacity() { return Capacity; }
  std::size_t size() const { return length; }
  bool empty() const { return length == 0; }

  // 1-based character access as the run time numbers them; 0 outside 1..length.
  std::uint8_t At(std::size_t position) const {
    return position >= 1 && position <= length ? chars[position - 1] : 0;
  }

  std::string_view View() const {
    return std::string_view(reinterpret_cast<const char*>(chars), length);
  }
  std::string Str() const { return std::string(View()); }

  void Assign(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), length, chars);
  }
  template <std::size_t Other>
  ShortString& operator=(const ShortString<Other>& other) {
    Assign(other.View());
    return *this;
  }
  ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  ShortString& operator=(const char* text) {
    Assign(std::string_view(text));
    return *this;
  }

  // Appends one character; a full string drops it (and reports false).
  bool Append(std::uint8_t ch) {
    if (length >= Capacity) return false;
    chars[length++] = ch;
    return true;
  }
  // Keeps the first n characters (n above the length changes nothing).
  void Truncate(std::size_t n) {
    if (n < length) length = static_cast<std::uint8_t>(n);
  }
  // Inserts ch before 1-based position p (1..length+1); refused when full or p is out of range.
  bool Insert(std::size_t p, std::uint8_t ch) {
    if (length >= Capacity || p < 1 || p > std::size_t(length) + 1) return false;
    std::copy_backward(chars + p - 1, chars + length, chars + length + 1);
    chars[p - 1] = ch;
    ++length;
    return true;
  }
  // Deletes the character at 1-based position p; nothing when p is out of range.
  bool Delete(std::size_t p) {
    if (p < 1 || p > length) return false;
    std::copy(chars + p, chars + length, chars + p - 1);
    --length;
    return true;
  }

  template <std::size_t Other>
  bool operator==(const ShortString<Other>& other) const { return View() == other.View(); }
  bool operator==(std::string_view text) const { return View() == text; }
  template <std::size_t Other>
  bool operator!=(const ShortString<Other>& other) const { return !(*this == other); }
  bool operator!=(std::string_view text) const { return !(*this == text); }
};

using PString = ShortString<255>;  // the run time's full string
using Text80 = ShortString<80>;    // widget texts and hints

}  // namespace tabulon
