// The JSON document of a run (docs/results-json.md), written straight into a
// stream as it is produced, from the results model alone.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "model/fits.hpp"
#include "model/run.hpp"
#include "text/json_writer.hpp"

namespace velmor::writers {

// `data_file` and `report_file` as given; false when the stream reports an
// error.
bool write_json(std::FILE* out, const results::Results& run, const std::string& data_file,
                const std::string& report_file);

// One fit as a JSON object; non-finite values never appear (null instead).
void write_fit(text::JsonWriter& w, const results::Fit& f);

// The document of the envelope command: {"fits": [...]}.
bool write_fits_json(std::FILE* out, const std::vector<results::Fit>& fits);

}  // namespace velmor::writers
