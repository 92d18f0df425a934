// A sheet the laboratory writes as TOML (the test sheet of its logger's
// exports, the sheet of the test report): the one way both are parsed and
// their values taken, so that a refusal reads the same in either and always
// names the file and the line.
#pragma once

#define TOML_EXCEPTIONS 1
#include <toml++/toml.h>

#include <string>
#include <string_view>

#include "core/diagnostic.hpp"

namespace velmor::inputs {

class TomlSheet {
 public:
  // Parses `raw`, read from the file `name`. A control byte (NUL, BEL...)
  // is refused with its line; the parser then reads the text as ASCII
  // (text::toml_ascii, `transliterate` for what is outside strings) and only
  // when every line is of a flat TOML file (text::flat_toml_problem; `kind`
  // names the file with its article, `arrays` allows [[table]] headers).
  //   "a = 1\nb = \"x"  -> "sheet.toml:2: error: not a test sheet: b needs its closing quote"
  //   "a = [1"          -> "sheet.toml:1:7: error: not a TOML file: ..." (the parser's words)
  TomlSheet(std::string_view raw, std::string name, const char* kind, bool arrays,
            std::string (*transliterate)(std::string_view) = nullptr);

  const toml::table& doc() const { return doc_; }
  const std::string& name() const { return name_; }

  // Throws InputError at the place (line 1 where the parser gives none; no
  // column for a problem of the line as a whole).
  [[noreturn]] void fail(const toml::source_region& where, const std::string& what) const;
  [[noreturn]] void fail_at_line(std::size_t line, const std::string& what) const;
  // Where a key is: its own line, else that of its value.
  static const toml::source_region& where(const toml::key& k, const toml::node& value);

  // The value as a text in quotes, UTF-8 without control characters; `path`
  // names the key in the message ("[[test]] 2: title"), `goes_into` says
  // where its text ends up ("the data file").
  //   title = 7 -> "sheet.toml:3:9: error: title must be a text in quotes, not a number"
  std::string text(const toml::node& n, const std::string& path, const char* goes_into) const;
  // A finite number, integer or not.
  //   mass_g = "168" -> "sheet.toml:5:10: error: [[test]] 1: mass_g must be a number, not a text"
  double number(const toml::node& n, const std::string& path) const;
  // A whole number (written without a decimal point).
  //   failure_reading = 2.5 -> "...: failure_reading must be a whole number, not a number with decimals"
  long long integer(const toml::node& n, const std::string& path) const;
  // A date as yyyy-mm-dd, written as a TOML date or as a text of that shape.
  std::string date(const toml::node& n, const std::string& path) const;

  // "a text", "a number", "a list"... for messages about a value of the
  // wrong kind.
  static const char* kind_of(const toml::node& n);

 private:
  std::string name_;
  toml::table doc_;
};

}  // namespace velmor::inputs
