/*
 * Turns the platform's colour text page into strings: readable rows, hex cells and the closing
 * text of a run. Each call reads the live page, not a ScreenState, and rows and columns count from
 * 1. A row out of range gives an empty text or counts as blank, so it never reaches the page.
 */
#include "host/core/screen_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "host/core/cp437.h"
#include "host/core/screen_glyphs.h"
#include "platform/memory.h"

namespace tabulon::host {
namespace {

using platform::kScreenColumns;
using platform::kScreenRows;

// Cell bytes: character at the even offset, attribute at the odd one.
std::uint8_t CharacterAt(int row, int column) {
  return platform::ColorTextPage()[platform::TextCellOffset(column, row)];
}
std::uint8_t AttributeAt(int row, int column) {
  return platform::ColorTextPage()[platform::TextCellOffset(column, row) + 1];
}

bool ValidRow(int row) { return row >= 1 && row <= kScreenRows; }

}  // namespace

std::string ScreenRowText(int row, int first_column, int last_column) {
  std::string text;
  if (!ValidRow(row)) return text;
  first_column = std::max(first_column, 1);
  last_column = std::min(last_column, kScreenColumns);
  // Fetched once per row, since each call compares the loaded font with the one the table was
  // built from.
  const GlyphTable& glyphs = ScreenGlyphs();
  for (int column = first_column; column <= last_column; ++column) {
    AppendCellText(text, glyphs, CharacterAt(row, column));
  }
  return text;
}

std::string ScreenRowCells(int row) {
  std::string text;
  if (!ValidRow(row)) return text;
  char cell[8];
  for (int column = 1; column <= kScreenColumns; ++column) {
    std::snprintf(cell, sizeof cell, "%02X%02X", AttributeAt(row, column), CharacterAt(row, column));
    if (column > 1) text += ' ';
    text += cell;
  }
  return text;
}

bool ScreenRowBlank(int row) {
  if (!ValidRow(row)) return true;
  for (int column = 1; column <= kScreenColumns; ++column) {
    if (!IsBlankCode(CharacterAt(row, column))) return false;
  }
  return true;
}

std::string ScreenEndText() {
  int last_row = kScreenRows;
  while (last_row >= 1 && ScreenRowBlank(last_row)) --last_row;
  std::string text;
  for (int row = 1; row <= last_row; ++row) {
    std::string line = ScreenRowText(row);
    // For a line of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0: the whole
    // line goes and a blank row between others stays as a bare newline.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace tabulon::host
