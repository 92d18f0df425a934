// The kind of a triaxial test: how its strength is read and how it was
// sheared. A laboratory declares it (the test sheet's `type` or `drainage`,
// the report sheet's `type`); where nothing is declared one rule reads it
// from the readings (model/evaluation.hpp, infer_kind), the same for both
// ways in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor::results {

// Effective stresses need the pore pressure: a test that read none is a
// total-stress test.
enum class StressBasis { effective, total };
// Unconsolidated undrained, consolidated undrained, consolidated drained.
enum class TestType { UU, CU, CD };
const char* basis_name(StressBasis b);  // "effective", "total"
const char* type_name(TestType t);      // "UU", "CU", "CD"

struct TestKind {
  StressBasis basis = StressBasis::effective;
  TestType type = TestType::CU;
  bool operator==(const TestKind&) const = default;
};

// A laboratory's test type, as the codes of the AGS4 dictionary give it:
// UNC, UU, UUM, UUP -> UU; a drained code (CD, CDM, CIDC, CADC...) -> CD;
// the other consolidated ones (CU, CIUC, CAUC...) -> CU; nullopt otherwise.
std::optional<TestType> test_type_of_code(std::string_view code);

// The kind a type code declares before the readings are known: the
// unconsolidated codes (UU, UUM, UNC) give total stresses, every other code
// effective ones; a code whose type is not known, CU.
//   "CIUC" -> effective CU   "UUM" -> total UU   "CADC" -> effective CD
TestKind kind_of_code(std::string_view code);

// The kind as a laboratory declared it, or as the readings gave it, with
// the words that say which and why (on the page and in the JSON document).
//   declared: "declared: type = \"CIDC\" in the test sheet"
//   inferred: "kind inferred from the readings: no volume change recorded
//             while shearing: undrained"
struct KindStatement {
  TestKind kind;
  bool declared = false;
  std::string reason;
  // The AGS4 code the test sheet declared ("CAUC"); empty: none.
  std::string code = {};
};

}  // namespace velmor::results
