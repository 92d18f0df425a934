// The one adapter from the reduction's state to the results model: each test
// as it is reduced, each envelope pass and the envelope table. Nothing else
// beside the report reads the reduction's state.
#pragma once

#include <array>
#include <string>

#include "model/run.hpp"
#include "inputs/datafile/state.hpp"

namespace velmor::results {

// The test just reduced: `titles` as read (the report's bytes).
void record_test(Results& run, const std::array<std::string, 3>& titles, const TestState& S,
                 const ReadingTable& R);
// An envelope pass (KFIT, IPARRG and the fit results in S).
void record_pass(Results& run, const TestState& S);
// The envelope table, its first N rows.
void record_envelope(Results& run, const EnvelopeTable& E, int N);

// The model of one test (its data set and titles given by the caller).
TestModel test_model(const TestState& S, const ReadingTable& R, int data_set,
                     const std::array<std::string, 3>& titles);

}  // namespace velmor::results
