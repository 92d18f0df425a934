// The saturation and consolidation stages of a test (model/stage_record.hpp) in
// the outputs of a run: the JSON document's `saturation` and
// `consolidations`, the CSV tables of the stages and the page's sections with
// the volume-change–√time picture. Each reads the model alone.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/model.hpp"
#include "text/json_writer.hpp"

namespace velmor::writers {

// The keys `saturation` and `consolidations` of a test that has the stage;
// nothing for a test without (docs/results-json.md).
void write_stages_json(text::JsonWriter& w, const results::TestModel& m);

// stages-NN.csv: the B checks and the consolidation's summary, and
// consolidation-NN.csv: its readings against time (of a consolidation in
// several stages consolidation-NN-K.csv, one per stage); for each test that
// has them, name and text.
std::vector<std::pair<std::string, std::string>> stages_csv(const std::vector<results::TestModel>& tests);

// The page's sections of the saturation and consolidation of a test (HTML,
// empty without stages), placed before its shearing; `figures` numbers the
// page's figures, `rate_used_pct_h` is the rate the shearing strained the
// specimen at (its failure point's), shown beside the one from t100.
std::string stages_html(const results::TestModel& m, int& figures, const std::optional<double>& rate_used_pct_h);

// The volume change against √time with the root-time construction drawn,
// of consolidation stage `stage` (from 0) of the test (SVG).
std::string consolidation_svg(const results::TestModel& m, std::size_t stage);

// The name of that picture: test-NN-consolidation.svg, or of a
// consolidation in several stages test-NN-consolidation-K.svg.
std::string consolidation_svg_name(const results::TestModel& m, std::size_t stage);

}  // namespace velmor::writers
