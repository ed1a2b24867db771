// A table of cases checked one by one: ForEachCase runs the check on every
// row, and every failure inside it names its row, so that the expectations
// need not repeat the case after each of them. A row that has a `what`
// member (a short text saying what the case is) is named by it as well as
// by its number in the table (from 1).
//
//   struct Case { const char* what; int in, out; };
//   const Case cases[] = {{"zero", 0, 0}, {"one", 1, 2}};
//   ForEachCase(cases, [](const Case& c) { EXPECT_EQ(Twice(c.in), c.out); });
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace tabulon::support {
namespace cases_detail {

template <class Case, class = void>
struct HasWhat : std::false_type {};
template <class Case>
struct HasWhat<Case, std::void_t<decltype(std::declval<const Case&>().what)>> : std::true_type {};

template <class Case>
std::string Label(std::size_t number, const Case& c) {
  std::ostringstream label;
  label << "case " << number;
  if constexpr (HasWhat<Case>::value) label << ": " << c.what;
  return label.str();
}

}  // namespace cases_detail

// `check` is called with each row in turn; an ASSERT inside it ends that
// row only, and the next row is still checked.
template <class Table, class Check>
void ForEachCase(const Table& cases, Check check) {
  std::size_t number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(cases_detail::Label(++number, c));
    check(c);
  }
}

}  // namespace tabulon::support
