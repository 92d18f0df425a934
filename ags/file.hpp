// The AGS4 file of values already taken from the model: the writer's steps
// in order, its checks, the rows of each group and their text. Beside
// write_ags (ags/writer.hpp) for the tests, which give values of their own.
#pragma once

#include <string>

#include "ags/values.hpp"
#include "model/model.hpp"

namespace velmor::ags {

// Throws InputError for what the file cannot hold (ags/checks.hpp).
std::string file_text(const results::Identification& id, const Export& values, const std::string& today);

}  // namespace velmor::ags
