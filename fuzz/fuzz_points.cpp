// Any bytes as a CSV table and as a JSON document of failure points: points
// and fits whose numbers are finite, or a refusal that names the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/oracle.hpp"
#include "model/fits.hpp"
#include "inputs/points.hpp"
#include "text/out.hpp"
#include "writers/json.hpp"

namespace {

void check(const std::vector<velmor::results::Point>& points) {
  for (const velmor::results::Fit& f : velmor::results::fit_envelopes(points)) {
    if (f.phi_deg && !(std::abs(*f.phi_deg) < 90)) std::abort();
    if (f.M && !std::isfinite(*f.M)) std::abort();
    // Not finite values become null: the document is always JSON.
    const std::string doc = velmor::text::capture([&](std::FILE* out) { return velmor::writers::write_fits_json(out, {f}); });
    if (!fuzz::json_accepted(doc)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int form = 0; form < 2; ++form) {
    try {
      check(form == 0 ? velmor::results::points_from_csv(text, "fuzz.csv")
                      : velmor::results::points_from_json(text, "fuzz.json", "deviator"));
    } catch (const velmor::InputError& e) {
      if (std::string(e.what()).rfind("fuzz.", 0) != 0) std::abort();
    }
  }
  return 0;
}
