#include "model/run.hpp"

#include <stdexcept>

#include "model/shearing.hpp"
#include "text/decode.hpp"

namespace velmor::results {
namespace {

std::string trimmed(const std::string& t) {
  const auto e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

}  // namespace

void Results::set_encoding(const std::string& name) {
  if (!text::known_encoding(name)) throw std::invalid_argument("unknown encoding '" + name + "'");
  encoding_ = name;
}

std::string Results::decoded(const std::string& bytes) const { return text::decode(bytes, encoding_).utf8; }

std::array<std::string, 3> Results::titles(int test, const std::array<std::string, 3>& bytes) {
  std::array<std::string, 3> out;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    text::Decoded d = text::decode(trimmed(bytes[k]), encoding_);
    if (!d.bad.empty()) problems_.push_back(TextProblem{test, static_cast<int>(k) + 1, std::move(d.bad)});
    out[k] = std::move(d.utf8);
  }
  return out;
}

void Results::set_review(Review review) {
  review_ = std::move(review);
  // The rate from t100 reaches the failure strain in the time to failure:
  // that of the reading the laboratory chose, where it chose one, and no
  // longer that of the largest deviator stress it was first derived at.
  for (TestModel& m : tests_) {
    const auto r = review_.find(m.number);
    if (r != review_.end() && r->second.failure_reading > 0) rate_from_t100_at(m, r->second.failure_reading);
  }
}

const Evaluation& Results::evaluation() const {
  std::call_once(evaluated_, [this] { evaluation_ = std::make_unique<const Evaluation>(evaluate(tests_, criteria_, typed_, review_)); });
  return *evaluation_;
}

}  // namespace velmor::results
