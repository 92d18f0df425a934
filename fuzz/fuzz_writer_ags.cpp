// The AGS4 export alone, on a results model made from the fuzz input: a file
// of the dictionary's groups, or an InputError, never a crash.
#include "ags/writer.hpp"
#include "inputs/report_sheet.hpp"
#include "fuzz/model_from_bytes.hpp"
#include "fuzz/oracle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const velmor::results::Identification id = velmor::ags::identification(velmor::ags::read_info(
      "[project]\nid = \"P\"\nname = \"N\"\n[transfer]\nrecipient = \"R\"\ndate = \"2026-12-13\"\n"
      "[location]\nid = \"BH1\"\n[sample]\nref = \"U1\"\ntop = 1.5\ntype = \"U\"\n",
      "fuzz.toml"));
  FuzzedDataProvider in(data, size);
  velmor::results::Results run;
  fuzz::model_from_bytes(in, run);
  run.set_identification(id);
  try {
    const std::string text = velmor::ags::write_ags(run, "2026-12-13");
    if (!fuzz::valid_utf8(text) || text.rfind("\"GROUP\",\"PROJ\"\r\n", 0) != 0) __builtin_trap();
  } catch (const velmor::InputError&) {
  }
  return 0;
}
