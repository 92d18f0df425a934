// Delimited text as laboratories and loggers write it (CSV, semicolon or tab
// separated): the one reader of records and cells behind the logger's
// exports and the tables of failure points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::inputs {

// The longest line a reader of delimited text or of a sheet takes (1 MiB).
// A row of a logger's export or a line of a sheet is a few hundred bytes; a
// longer one is not such a text, and splitting it would only fill memory.
inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// The first line of `text` (from 1) longer than kMaxLineBytes, without its
// line end; 0 when there is none.
std::size_t overlong_line(std::string_view text);

// The refusal of such a line: "line is longer than 1 MiB (N bytes): ...".
std::string overlong_line_words(std::string_view text, std::size_t line);

// A record that cannot be read: its line, cell and the column of the
// trouble (all from 1).
struct DelimitedError {
  int line = 0;
  std::size_t cell = 0;
  std::size_t column = 0;
  std::string what;
};

// The records of a text, one at a time. A cell in double quotes may hold the
// delimiter and line breaks, and a doubled quote inside it is one quote; the
// blanks (spaces, tabs) around a cell are not part of it; a record ends at LF
// or CR LF. Blank lines are skipped, and so are lines starting with '#' when
// `comments` is set. A byte-order mark at the start is dropped.
//   a, "b,c" ,"say ""x"""   ->  [a] [b,c] [say "x"]
//   "a" b                   ->  DelimitedError{1, 1, 5, "text after a closing quote"}
//   "a                      ->  DelimitedError{1, 1, 1, "a quoted cell is not closed"}
class DelimitedText {
 public:
  DelimitedText(std::string_view text, bool comments);

  // The next record's cells split at `delim`, and the line it starts on.
  // False at the end of the text. Throws DelimitedError.
  bool next(char delim, std::vector<std::string>& cells, int& line);
  // The column (from 1, in bytes of its line) where each cell of the record
  // that `next` gave starts, past the blanks before it.
  //   "a, \"b,c\" ,x"  ->  1 4 12
  const std::vector<std::size_t>& columns() const { return columns_; }

  // The next line that is neither blank nor a comment, without taking it:
  // for a caller that chooses the delimiter by the header row.
  std::string_view peek_line();
  // Past that line.
  void skip_line();
  // Splits one line as `next` would (quotes within the line).
  static void split(std::string_view line, char delim, std::vector<std::string>& cells);

 private:
  void skip_empty();
  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool comments_;
  std::size_t bom_ = 0;
  std::vector<std::size_t> columns_;
};

}  // namespace velmor::inputs
