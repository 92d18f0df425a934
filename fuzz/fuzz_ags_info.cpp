// Any bytes as the INFO file of the AGS4 export: a refusal with a message, or
// an INFO whose AGS4 file is printable ASCII with CR LF line ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "inputs/report_sheet.hpp"
#include "ags/file.hpp"
#include "ags/values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velmor::ags;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Info info;
  try {
    info = read_info(text, "info.toml");
  } catch (const velmor::InputError& e) {
    if (std::string_view(e.what()).empty()) __builtin_trap();
    return 0;
  }
  Export values;
  for (int n = 1; n <= 3; ++n) {
    TestValues t;
    t.number = n;
    t.set = n == 3 ? 2 : 1;
    t.deviator_kPa = 100.0f * static_cast<float>(n);
    t.total_stress = n == 3;
    values.tests.push_back(t);
  }
  values.sets = {{1, 12.0f, 30.0f, "deviator"}};
  try {
    const std::string out = file_text(identification(info), values, "2026-12-12");
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto c = static_cast<unsigned char>(out[i]);
      const bool line_end = (c == '\r' && i + 1 < out.size() && out[i + 1] == '\n') ||
                            (c == '\n' && i > 0 && out[i - 1] == '\r');
      if (!line_end && (c < 0x20 || c > 0x7e)) __builtin_trap();
    }
  } catch (const velmor::InputError&) {
  }
  return 0;
}
