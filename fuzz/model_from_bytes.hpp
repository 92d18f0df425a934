// A results model made from fuzz input, without a data file or the
// reduction, for the targets that fuzz one writer each: up to four tests in
// up to three data sets, titles of any bytes, readings and quantities of any
// float (infinities, NaN, -0 and the extremes included), series of any
// length, and up to three criteria.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <limits>
#include <string>

#include "model/run.hpp"

namespace fuzz {

inline float any_float(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return in.ConsumeBool() ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    case 2: return in.ConsumeBool() ? -0.0f : std::numeric_limits<float>::denorm_min();
    case 3: return in.ConsumeBool() ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    default: return in.ConsumeFloatingPointInRange<float>(-2000.0f, 2000.0f);
  }
}

inline void model_from_bytes(FuzzedDataProvider& in, velmor::results::Results& run) {
  static const char* const kCriteria[] = {"deviator", "ratio", "strain=5", "strain=0", "strain=15"};
  std::vector<std::string> criteria;
  for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) {
    criteria.push_back(kCriteria[in.ConsumeIntegralInRange<int>(0, 4)]);
  }
  run.set_criteria(criteria);
  static const char* const kForms[] = {"short", "full", "special apparatus"};
  const int tests = in.ConsumeIntegralInRange<int>(0, 4);
  int set = 1;
  for (int t = 1; t <= tests; ++t) {
    velmor::results::TestModel m;
    m.number = in.ConsumeIntegralInRange<int>(-1, 120);
    set += in.ConsumeIntegralInRange<int>(0, 1);
    m.data_set = set;
    for (std::string& line : m.titles) line = in.ConsumeRandomLengthString(100);
    m.data_form = kForms[in.ConsumeIntegralInRange<int>(0, 2)];
    m.report_form = "kPa table";
    m.KPRINT = any_float(in);
    m.cell_pressure_kpa = any_float(in);
    m.pore_water = static_cast<velmor::results::PoreWater>(in.ConsumeIntegralInRange<int>(0, 2));
    m.volume_measured = in.ConsumeBool();
    const bool timed = in.ConsumeBool();
    const int n = in.ConsumeIntegralInRange<int>(0, 12);
    m.reading_count = n;
    m.IFAIL = in.ConsumeIntegralInRange<int>(-1, n + 1);
    m.failure_reading = m.IFAIL >= 1 && m.IFAIL <= n ? m.IFAIL : 0;
    if (in.ConsumeBool()) m.ultimate_reading = in.ConsumeIntegralInRange<int>(-1, n + 1);
    for (const velmor::results::Heading& h : velmor::results::specimen_headings()) {
      m.specimen_values.push_back({h.name, h.unit, any_float(in)});
    }
    for (const velmor::results::Heading& h : velmor::results::summary_headings()) {
      m.summary_values.push_back({h.name, h.unit, any_float(in)});
    }
    for (const velmor::results::Heading& h : velmor::results::reading_headings()) {
      velmor::results::ReadingColumn c{h.name, h.unit, {}};
      // A column may be shorter than the table, as an unfilled one is.
      const int rows = in.ConsumeBool() ? n : in.ConsumeIntegralInRange<int>(0, n);
      for (int i = 0; i < rows; ++i) c.values.push_back(any_float(in));
      m.readings.push_back(std::move(c));
    }
    m.specimen.diameter_mm = any_float(in);
    m.specimen.height_mm = any_float(in);
    m.specimen.water_content_pct = any_float(in);
    m.specimen.bulk_density_mg_m3 = any_float(in);
    for (int i = 0; i < n; ++i) {
      velmor::results::push_reading(m.series, any_float(in), any_float(in), any_float(in), any_float(in),
                                    any_float(in), any_float(in), any_float(in));
      if (timed) m.series.time_min.push_back(any_float(in));
    }
    run.add_test(std::move(m));
  }
  std::vector<velmor::results::EnvelopePoint> points;
  for (int n = in.ConsumeIntegralInRange<int>(0, 3); n > 0; --n) {
    points.push_back({{any_float(in), any_float(in)}, {any_float(in), any_float(in)}});
  }
  run.set_envelope(points);
  for (int n = in.ConsumeIntegralInRange<int>(0, 2); n > 0; --n) {
    velmor::results::EnvelopePass p;
    p.power = in.ConsumeBool();
    p.IPARRG = in.ConsumeIntegralInRange<int>(0, 5);
    for (auto& c : p.columns) {
      c.COFCOR = any_float(in);
      if (in.ConsumeBool()) c.PHIORG_deg = any_float(in);
      if (in.ConsumeBool()) c.COHESN_kPa = any_float(in);
      if (in.ConsumeBool()) c.BEXPNT = any_float(in);
    }
    run.add_pass(p);
  }
  if (in.ConsumeBool()) run.set_error(in.ConsumeRandomLengthString(200));
}

}  // namespace fuzz
