#include "model/headings.hpp"

#include <iterator>

#include "model/model.hpp"

namespace velmor::results {
namespace {

#define VELMOR_HEADING(name, unit, meaning) Heading{#name, unit, meaning},
constexpr Heading kSpecimen[] = {VELMOR_SPECIMEN_QUANTITIES(VELMOR_HEADING)};
constexpr Heading kSummary[] = {VELMOR_SUMMARY_QUANTITIES(VELMOR_HEADING)};
constexpr Heading kColumns[] = {VELMOR_READING_COLUMNS(VELMOR_HEADING)};
#undef VELMOR_HEADING

}  // namespace

std::vector<Heading> specimen_headings() { return {std::begin(kSpecimen), std::end(kSpecimen)}; }
std::vector<Heading> summary_headings() { return {std::begin(kSummary), std::end(kSummary)}; }
std::vector<Heading> reading_headings() { return {std::begin(kColumns), std::end(kColumns)}; }

}  // namespace velmor::results
