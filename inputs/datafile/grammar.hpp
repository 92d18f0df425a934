// The order of the data file's records, written once for the run and for
// `check`, so that both read every file alike. A data file is a data-set
// header (with the gauge record it announces), then tests: three title
// lines, the specimen records of the data set's form and its readings. The
// end of the file at a title line is the end of the data. After a test the
// next one is of the same data set, unless a short-form test announces a new
// header (KNEWDS above 0); a special-apparatus data set holds every later
// test of the file and never reads another header.
#pragma once

#include <string_view>
#include <vector>

#include "inputs/datafile/records.hpp"

namespace velmor::datafile {

// The form of a data set's tests, by its header's KDATA: below 7 the short
// form, up to 8 the full form, above 8 the special apparatus.
//   form_of(2) -> short_form, form_of(7.5) -> full, form_of(9) -> special
enum class Form { short_form, full, special };
Form form_of(double KDATA);

// The specimen records of a test of that form, in order; a short-form test
// with KOPT 2 or 3 has the coefficient record after them.
std::vector<const Record*> specimen_records(Form form);
bool coefficients_follow(double KOPT);

// The record of one reading: free format for KDATA exactly 2.
const Record& reading_record(Form form, double KDATA);

// What a reader of the file does at each step of the walk.
class Walker {
 public:
  virtual ~Walker() = default;
  // Reads the data-set header and returns its KDATA and KGAUGE.
  struct Header {
    double KDATA = 0, KGAUGE = 0;
  };
  virtual Header header() = 0;
  virtual void gauge() = 0;
  // The data set's header (and gauge record) is read; its tests follow.
  virtual void data_set(Form /*form*/) {}
  // Reads the three title lines; false when the file ends among them.
  virtual bool titles(Form form) = 0;
  // Reads (and evaluates) one test of that form; true when a new data-set
  // header follows it (KNEWDS above 0).
  virtual bool test(Form form) = 0;
};

// Walks the whole file: header, tests, headers, to the end of the data.
void walk(Walker& w);

}  // namespace velmor::datafile
