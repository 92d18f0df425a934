#include "inputs/datafile/grammar.hpp"

namespace velmor::datafile {

Form form_of(double KDATA) {
  if (KDATA < 7) return Form::short_form;
  if (KDATA <= 8) return Form::full;
  return Form::special;
}

std::vector<const Record*> specimen_records(Form form) {
  switch (form) {
    case Form::short_form: return {&short_specimen()};
    case Form::full: return {&full_specimen_1(), &full_specimen_2(), &full_specimen_3()};
    case Form::special: return {&special_specimen_1(), &special_specimen_2(), &special_specimen_3()};
  }
  return {};
}

bool coefficients_follow(double KOPT) { return KOPT == 2 || KOPT == 3; }

const Record& reading_record(Form form, double KDATA) {
  switch (form) {
    case Form::short_form: return KDATA == 2 ? free_reading() : short_reading();
    case Form::full: return full_reading();
    case Form::special: return special_reading();
  }
  return short_reading();
}

void walk(Walker& w) {
  bool need_header = true;
  Form form = Form::short_form;
  for (;;) {
    if (need_header) {
      const Walker::Header h = w.header();
      if (h.KGAUGE > 0) w.gauge();
      form = form_of(h.KDATA);
      w.data_set(form);
      need_header = false;
    }
    if (!w.titles(form)) return;
    const bool new_header = w.test(form);
    need_header = form == Form::short_form && new_header;
  }
}

}  // namespace velmor::datafile
