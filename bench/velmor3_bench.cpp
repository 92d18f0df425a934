// The whole run in-process: read, reduce, format and write to memory.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/data.hpp"
#include "evaluation/datafile/run.hpp"
#include "inputs/sheet_to_datafile.hpp"
#include "inputs/export.hpp"
#include "notation/layout.hpp"
#include "notation/sinks.hpp"

namespace {

void run_once(const std::shared_ptr<const std::string>& data, std::string& report) {
  velmor::notation::LineSource src(data, *data, 5, "bench.dat");
  velmor::notation::StringSink out;
  // The report's string from the previous run, so that its memory is not
  // grown from nothing again on every run.
  out.text.swap(report);
  out.text.clear();
  auto run = std::make_unique<velmor::reduction::Run>();
  run->S.INFILE = "bench.dat   ";
  run->S.OUTFIL = "bench.out   ";
  velmor::reduction::run_data(src, out, *run);
  report = std::move(out.text);
}

void BM_WholeRun(benchmark::State& state) {
  const int tests = static_cast<int>(state.range(0));
  const int readings = static_cast<int>(state.range(1));
  const auto data = std::make_shared<const std::string>(velmor::bench::full_form_data(tests, readings));
  std::string report;
  for (auto _ : state) {
    run_once(data, report);
    benchmark::DoNotOptimize(report.data());
  }
  const double n = static_cast<double>(state.iterations());
  // Numbers formatted per reading (Table 1 and Table 2) and per test (specimen
  // blocks, summary lines and coded blocks).
  const double fields = static_cast<double>(tests) * (readings * (16.0 + 17.0) + 114.0);
  state.counters["readings/s"] = benchmark::Counter(n * tests * readings, benchmark::Counter::kIsRate);
  state.counters["report_bytes/s"] =
      benchmark::Counter(n * static_cast<double>(report.size()), benchmark::Counter::kIsRate);
  state.counters["fields/s"] = benchmark::Counter(n * fields, benchmark::Counter::kIsRate);
}

// Report values: rows of Table 1 (sixteen F fields, its widths and
// decimals) with values of the magnitudes the tables hold. Counter: values
// formatted per second.
void BM_FormatValues(benchmark::State& state) {
  const velmor::notation::Layout row("(F7.2,F9.1,F7.2,F9.3,F7.1,3F7.1,F7.3,F9.3,3F8.3,F9.2,F7.2,F7.3)");
  std::mt19937 rng(16);
  std::uniform_real_distribution<float> mag(-500.0f, 500.0f);
  std::vector<std::vector<velmor::notation::OutItem>> rows(256);
  for (auto& r : rows) {
    for (int k = 0; k < 16; ++k) r.emplace_back(mag(rng) / static_cast<float>(1 << (k % 6)));
  }
  velmor::notation::StringSink out;
  std::size_t i = 0;
  for (auto _ : state) {
    if (out.text.size() > (1u << 20)) out.text.clear();
    velmor::notation::write(out, row, rows[i++ % rows.size()]);
  }
  benchmark::DoNotOptimize(out.text.data());
  state.counters["values/s"] =
      benchmark::Counter(16.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Data fields: the reading records of a generated data file, read with their
// layout. Counter: numeric fields read per second.
void BM_ReadFields(benchmark::State& state) {
  std::string lines;
  const std::string data = velmor::bench::full_form_data(1, 1000);
  // The reading lines are the last 1000 of the file.
  std::size_t pos = data.size();
  for (int k = 0; k <= 1000; ++k) pos = data.rfind('\n', pos - 1);
  lines = data.substr(pos + 1);
  const velmor::notation::Layout layout("(8F4.0,4F8.0)");  // the full-form reading
  std::array<velmor::Real, 12> v{};
  std::vector<velmor::notation::InItem> items(v.begin(), v.end());
  for (auto _ : state) {
    velmor::notation::LineSource src(lines, 5, "bench.dat");
    for (int r = 0; r < 1000; ++r) velmor::notation::read(src, layout, items);
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["fields/s"] =
      benchmark::Counter(12000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A logger's export of 100,000 readings (comma dialect, every channel)
// imported: read, checked, written as a data file, in memory.
void BM_ImportExport(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::string text = "time_min,axial_displacement_mm,axial_load_kn,cell_pressure_kpa,pore_pressure_kpa,volume_change_cm3\n";
  char line[160];
  for (int i = 0; i < rows; ++i) {
    const double e = 15.0 * i / rows;
    std::snprintf(line, sizeof line, "%.3f,%.4f,%.5f,%.2f,%.2f,%.3f\n", e / 0.02, e * 0.76, 0.9 * e / (e + 2),
                  400.0 + (i % 7) * 0.01, 300 + 40 * e / (e + 1), -0.01 * e);
    text += line;
  }
  velmor::import::Sheet sheet;
  sheet.title = "bench";
  velmor::import::SheetTest t;
  t.readings = "r.csv";
  t.diameter_mm = 38;
  t.height_mm = 76;
  t.mass_g = 168;
  t.water_content_pct = 28;
  t.particle_density_mg_m3 = 2.68;
  t.cell_pressure_kpa = 400;
  t.back_pressure_kpa = 300;
  sheet.tests.push_back(t);
  std::size_t out = 0;
  for (auto _ : state) {
    const velmor::import::LoggerExport e = velmor::import::read_export(text, "r.csv");
    const velmor::import::Composed c = velmor::import::compose(sheet, {e}, {"r.csv"});
    out = c.text.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB in"] = static_cast<double>(text.size()) / 1e6;
  state.counters["MB out"] = static_cast<double>(out) / 1e6;
}

BENCHMARK(BM_FormatValues);
BENCHMARK(BM_ImportExport)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFields)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeRun)->Args({40, 80})->Args({200, 1000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
