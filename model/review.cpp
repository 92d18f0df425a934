/*
 * Turns the choices a review sheet makes into a Review keyed by test number, and words for the
 * outputs. Each choice is matched to a run's test by number. Its failure is then settled as a
 * reading number, or as the reading nearest to a given axial strain. A choice that names a missing
 * test, a reading the test lacks or a strain it never reached throws InputError, citing the sheet
 * and the line of the offending key.
 */
#include "model/review.hpp"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "text/number.hpp"

namespace velmor::results {
namespace {

// How far beyond the strains a test reached a chosen strain may lie and
// still name its nearest reading: half a step of a strain given to one
// decimal, in percentage points.
constexpr double kStrainReach = 0.05;

}  // namespace

std::string review_words(const TestReview& r) {
  // The reason is joined with ": " only when one was given, so an empty reason adds nothing.
  auto reason = [](const std::string& why) { return why.empty() ? std::string() : ": " + why; };
  std::string o;
  if (r.failure_reading > 0) {
    o += "failure chosen by the laboratory at reading " + std::to_string(r.failure_reading) + reason(r.failure_reason);
  }
  // The "; " separator goes in only when a failure phrase already precedes the exclusion.
  if (r.excluded) o += (o.empty() ? "" : "; ") + std::string("left out of the envelopes") + reason(r.excluded_reason);
  return o;
}

Review review_of(std::span<const TestModel> tests, const std::vector<ReviewChoice>& choices) {
  Review out;
  for (const ReviewChoice& c : choices) {
    const TestModel* test = nullptr;
    // The search is linear, and the first test with a matching number wins.
    for (const TestModel& t : tests) {
      if (t.number == c.test) {
        test = &t;
        break;
      }
    }
    const std::string path = "[test." + std::to_string(c.test) + "]";
    if (test == nullptr) {
      std::string numbers;
      // The refusal lists every test number of the run, so the sheet's author can see which
      // numbers exist.
      for (const TestModel& t : tests) numbers += (numbers.empty() ? "" : ", ") + std::to_string(t.number);
      throw InputError(c.sheet, static_cast<std::size_t>(c.line), 0, path + ": no test " + std::to_string(c.test) + " in the run (its tests: " +
                                    (numbers.empty() ? "none" : numbers) + ")");
    }
    TestReview r;
    const int n = test->series.size();
    // An explicit reading takes precedence over a strain when the sheet gives both.
    if (c.failure_reading) {
      if (*c.failure_reading < 1 || *c.failure_reading > n) {
        throw InputError(c.sheet, static_cast<std::size_t>(c.failure_line), 0, path + " failure_reading = " + std::to_string(*c.failure_reading) +
                                              ": test " + std::to_string(c.test) + " has " + std::to_string(n) +
                                              (n == 1 ? " reading" : " readings"));
      }
      r.failure_reading = *c.failure_reading;
    } else if (c.failure_axial_strain_pct) {
      if (n == 0) {
        throw InputError(c.sheet, static_cast<std::size_t>(c.failure_line), 0,
                          path + " failure_axial_strain_pct: test " + std::to_string(c.test) + " has no readings");
      }
      const std::vector<double>& e = test->series.axial_strain_pct;
      // A strain the test never reached names no reading of it, as a
      // reading number beyond the test does not (a strain given to one
      // decimal fewer than the readings' is within reach).
      double low = 0, high = 0;
      bool any = false;
      // Non-finite strains are skipped; low and high are seeded from the first finite one.
      for (double x : e) {
        if (!std::isfinite(x)) continue;
        low = any ? std::min(low, x) : x;
        high = any ? std::max(high, x) : x;
        any = true;
      }
      const double x = *c.failure_axial_strain_pct;
      // With readings from 0.0 to 8.0 %, 8.04 passes and names the last reading, while 8.06
      // throws.
      if (!any || x < low - kStrainReach || x > high + kStrainReach) {
        throw InputError(c.sheet, static_cast<std::size_t>(c.failure_line), 0,
                         path + " failure_axial_strain_pct = " + text::shortest(static_cast<float>(x)) + ": test " +
                             std::to_string(c.test) + " reached " +
                             (any ? text::fixed(low, 2) + " to " + text::fixed(high, 2) + " % axial strain"
                                  : std::string("no axial strain that is a number")));
      }
      int best = 1;
      // The strict < keeps the earlier of two equally near readings: 4.25 between 4.0 and 4.5
      // names the 4.0 one.
      for (int i = 2; i <= n; ++i) {
        const double d = std::fabs(e[static_cast<std::size_t>(i - 1)] - *c.failure_axial_strain_pct);
        if (d < std::fabs(e[static_cast<std::size_t>(best - 1)] - *c.failure_axial_strain_pct)) best = i;
      }
      r.failure_reading = best;
    }
    // A failure reason is kept only when a failure reading was settled.
    if (r.failure_reading > 0) r.failure_reason = c.failure_reason;
    r.excluded = c.exclude;
    if (r.excluded) r.excluded_reason = c.exclude_reason;
    // A test with neither choice gets no entry, and a later choice for the same test replaces an
    // earlier one.
    if (r.any()) out[c.test] = std::move(r);
  }
  return out;
}

}  // namespace velmor::results
