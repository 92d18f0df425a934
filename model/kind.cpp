#include "model/kind.hpp"

namespace velmor::results {

const char* basis_name(StressBasis b) { return b == StressBasis::total ? "total" : "effective"; }

const char* type_name(TestType t) {
  switch (t) {
    case TestType::UU: return "UU";
    case TestType::CD: return "CD";
    default: return "CU";
  }
}

std::optional<TestType> test_type_of_code(std::string_view code) {
  if (code == "UNC" || code.substr(0, 2) == "UU") return TestType::UU;
  if (code.empty() || code[0] != 'C') return std::nullopt;
  // CD, CDM; CIDC, CADE, CK0UC...: the drainage letter after C or after CI,
  // CA or CK0 (the consolidation: isotropic, anisotropic, K0).
  const std::size_t at = code.substr(0, 3) == "CK0" ? 3 : code.size() > 1 && (code[1] == 'I' || code[1] == 'A') ? 2 : 1;
  if (at < code.size() && code[at] == 'D') return TestType::CD;
  if (at < code.size() && code[at] == 'U') return TestType::CU;
  return std::nullopt;
}

TestKind kind_of_code(std::string_view code) {
  const TestType type = test_type_of_code(code).value_or(TestType::CU);
  return {type == TestType::UU ? StressBasis::total : StressBasis::effective, type};
}

}  // namespace velmor::results
