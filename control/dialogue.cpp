#include "control/dialogue.hpp"

#include <string_view>

#include "control/run.hpp"
#include "core/errors.hpp"
#include "notation/layout.hpp"
#include "notation/sinks.hpp"

namespace velmor::control {

using notation::ConsoleSink;
using notation::Layout;
using notation::RecordSink;
using notation::write;
namespace {

// Writes one record of the banner: a star at positions 5 and 74 with the
// text centred between them.
std::string framed_line_layout(std::string_view text) {
  const std::size_t before = (68 - text.size()) / 2;
  const std::size_t after = 68 - text.size() - before;
  return "(TR4,('*'),TR" + std::to_string(before) + ",'" + std::string(text) + "',TR" +
         std::to_string(after) + ",('*'))";
}

void write_banner(RecordSink& con) {
  static const Layout l1("(/,/,/,TR4,24('*  '),/,TR4,('*'),TR68,('*'))");
  static const Layout l2("(TR4,('*'),TR22,'VELMOR3: PROGRAM FOR THE',TR22,('*'))");
  static const Layout l3("(TR4,('*'),TR21,'EVALUATION OF THE TRIAXIAL',TR21,('*'))");
  static const Layout l4("(TR4,('*'),TR26,'COMPRESSION TEST',TR26,('*'))");
  static const Layout l5("(TR4,('*'),TR68,('*'))");
  static const Layout credit1(framed_line_layout("DATA REDUCTION FOR THE SOIL MECHANICS LABORATORY"));
  static const Layout credit2(framed_line_layout("STRESSES, CORRECTIONS AND STRENGTH ENVELOPES"));
  static const Layout l8("(TR4,('*'),TR29,'Jul 2006-V',TR29,('*'))");
  static const Layout l10("(TR4,24('*  '),/,/,/)");
  static const Layout l11("(' *** WARNING:  NO BLANK LINES SHOULD EXIST BEFORE OR AFTER DATA FILE !!!',/,/,/)");
  for (const Layout* l : {&l1, &l2, &l3, &l4, &l5, &credit1, &credit2, &l5, &l8, &l5, &l10, &l11}) {
    write(con, *l, {});
  }
}

// One typed line from the console, without its line end; empty at the end of
// the input.
std::string read_console_line(std::FILE* in) {
  std::string line;
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::string name_field(const std::string& typed) {
  std::string f = typed.substr(0, 12);
  f.resize(12, ' ');
  return f;
}

std::string file_name(const std::string& field) {
  const auto first = field.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = field.find_last_not_of(' ');
  return field.substr(first, last - first + 1);
}

int run_dialogue(std::FILE* in, std::FILE* out, std::FILE* err, const Outputs& outputs) {
  static const Layout prompt_in("(' PLEASE ENTER INPUT FILE NAME (e.g. : --------.DAT):  ')");
  static const Layout prompt_out("(' PLEASE ENTER OUTPUT FILE NAME (e.g : --------.OUT):  ')");
  ConsoleSink con(out);
  write_banner(con);
  write(con, prompt_in, {});
  std::fflush(out);
  const std::string in_field = name_field(read_console_line(in));
  write(con, prompt_out, {});
  std::fflush(out);
  const std::string out_field = name_field(read_console_line(in));
  std::fflush(out);
  for (const std::string* f : {&in_field, &out_field}) {
    if (file_name(*f).empty()) {
      const RunError e(ErrorCode::no_file_name, std::string("no file name given for the ") +
                                                    (f == &in_field ? "data file, unit 5" : "report file, unit 6"));
      emit(err, e.diagnostic());
      return 1;
    }
  }
  return run_files(in_field, file_name(in_field), out_field, file_name(out_field), false, outputs,
                   err);
}

}  // namespace velmor::control
