#include "inputs/delimited.hpp"

#include <cstring>

namespace velmor::inputs {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

void trim_back(std::string& cell) {
  while (!cell.empty() && blank(cell.back())) cell.pop_back();
}

// The length of line `line` (from 1) of `text`, without its line end.
std::size_t line_length(std::string_view text, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t k = 1; k < line; ++k) start = text.find('\n', start) + 1;
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  return end - start;
}

}  // namespace

std::size_t overlong_line(std::string_view text) {
  // memchr runs at the speed of memory: the scan costs nothing beside the
  // parsing of the rows.
  const char* p = text.data();
  const char* const end = p + text.size();
  for (std::size_t line = 1;; ++line) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* stop = nl == nullptr ? end : static_cast<const char*>(nl);
    std::size_t length = static_cast<std::size_t>(stop - p);
    if (length > 0 && stop[-1] == '\r') --length;
    if (length > kMaxLineBytes) return line;
    if (nl == nullptr) return 0;
    p = stop + 1;
  }
}

std::string overlong_line_words(std::string_view text, std::size_t line) {
  return "line is " + std::to_string(line_length(text, line)) + " bytes long: a line is read up to 1 MiB";
}

DelimitedText::DelimitedText(std::string_view text, bool comments) : s_(text), comments_(comments) {
  if (s_.substr(0, 3) == "\xEF\xBB\xBF") {
    s_.remove_prefix(3);
    bom_ = 3;
  }
}

// Past blank lines and comments, to the start of the next record.
void DelimitedText::skip_empty() {
  while (pos_ < s_.size()) {
    std::size_t i = pos_;
    while (i < s_.size() && blank(s_[i])) ++i;
    const bool comment = comments_ && i < s_.size() && s_[i] == '#';
    if (!(i == s_.size() || s_[i] == '\n' || s_[i] == '\r' || comment)) return;
    const std::size_t end = s_.find('\n', i);
    pos_ = end == std::string_view::npos ? s_.size() : end + 1;
    if (end != std::string_view::npos) ++line_;
  }
}

std::string_view DelimitedText::peek_line() {
  skip_empty();
  std::size_t end = s_.find('\n', pos_);
  if (end == std::string_view::npos) end = s_.size();
  std::string_view line = s_.substr(pos_, end - pos_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void DelimitedText::skip_line() {
  skip_empty();
  const std::size_t end = s_.find('\n', pos_);
  pos_ = end == std::string_view::npos ? s_.size() : end + 1;
  if (end != std::string_view::npos) ++line_;
}

bool DelimitedText::next(char delim, std::vector<std::string>& cells, int& line) {
  skip_empty();
  if (pos_ >= s_.size()) return false;
  line = line_;
  cells.clear();
  columns_.clear();
  std::string cell;
  std::size_t i = pos_;
  // Where the line of the current cell starts, less the byte-order mark of
  // the first line, so that a column counts the bytes of the file.
  std::size_t line_begin = pos_;
  const std::size_t shift = line_ == 1 ? bom_ : 0;
  for (;;) {
    cell.clear();
    while (i < s_.size() && blank(s_[i])) ++i;
    columns_.push_back(i - line_begin + 1 + (line_begin == pos_ ? shift : 0));
    if (i < s_.size() && s_[i] == '"') {
      const int opened = line_;
      ++i;
      for (;;) {
        if (i >= s_.size()) {
          throw DelimitedError{opened, cells.size() + 1, columns_.back(), "a quoted cell is not closed"};
        }
        const char c = s_[i];
        if (c == '"') {
          if (i + 1 < s_.size() && s_[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (c == '\n') {
          ++line_;
          line_begin = i + 1;
        }
        cell += c;
        ++i;
      }
      while (i < s_.size() && blank(s_[i])) ++i;
      if (i < s_.size() && s_[i] != delim && s_[i] != '\n' && s_[i] != '\r') {
        throw DelimitedError{line_, cells.size() + 1, i - line_begin + 1, "text after a closing quote"};
      }
    } else {
      const std::size_t start = i;
      while (i < s_.size() && s_[i] != delim && s_[i] != '\n' && s_[i] != '\r') ++i;
      cell.assign(s_.data() + start, i - start);
      trim_back(cell);
    }
    cells.push_back(cell);
    if (i < s_.size() && s_[i] == delim) {
      ++i;
      continue;
    }
    break;
  }
  if (i < s_.size() && s_[i] == '\r') ++i;
  if (i < s_.size() && s_[i] == '\n') {
    ++i;
    ++line_;
  }
  pos_ = i;
  return true;
}

void DelimitedText::split(std::string_view line, char delim, std::vector<std::string>& cells) {
  DelimitedText one(line, false);
  int at = 0;
  try {
    if (!one.next(delim, cells, at)) cells.assign(1, std::string());
  } catch (const DelimitedError&) {
    // A header candidate with a stray quote: taken as one cell, so that it
    // names no channel and the next delimiter is tried.
    cells.assign(1, std::string(line));
  }
}

}  // namespace velmor::inputs
