/*
 * Assembles the AGS4 file: checks the run and its identification, keys the tests to specimens,
 * builds each group's table and serialises them in the file's group order.
 */
#include "ags/writer.hpp"

#include "ags/checks.hpp"
#include "ags/file.hpp"
#include "ags/rows.hpp"
#include "ags/specimens.hpp"
#include "ags/table.hpp"
#include "ags/values.hpp"

namespace velmor::ags {

std::string file_text(const results::Identification& id, const Export& values, const std::string& today) {
  // Every check runs before any table is built, so a refusal throws before any text exists;
  // check_specimens needs the keyed tests.
  check_required(id);
  check_tests(id, values);
  const std::vector<KeyedTest> tests = keyed_tests(id, values);
  check_specimens(tests);

  const Table proj = proj_rows(id), tran = tran_rows(id, today);
  const Table loca = loca_rows(tests), samp = samp_rows(tests);
  const Table treg = specimen_rows(tests, values, false), tret = test_rows(tests, false);
  const Table trig = specimen_rows(tests, values, true), trit = test_rows(tests, true);
  const Table abbr = abbr_rows({&samp, &treg, &tret, &trig, &trit});
  const std::vector<const Table*> described = {&proj, &tran, &abbr, &loca, &samp, &treg, &tret, &trig, &trit};
  // UNIT and TYPE are built after ABBR so that ABBR's own headings are among those they describe.
  const Table unit = unit_rows(described), type = type_rows(described);
  return serialise({&proj, &tran, &unit, &type, &abbr, &loca, &samp, &treg, &tret, &trig, &trit});
}

std::string write_ags(const results::Results& run, const std::string& today) {
  check_complete(run);
  return file_text(run.identification(), from_model(run), today);
}

}  // namespace velmor::ags
