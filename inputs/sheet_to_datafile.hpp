// A data file of the short data form written from a test sheet and the
// logger exports of its tests, so that one archive, one reduction and one
// report serve typed and logged tests alike.
//
// The form and its constants are chosen so that the fields keep the logger's
// resolution (docs/import.md lists what each quantity keeps):
//   proving ring   PRCONS 0.01 kgf per division  (load: PRDIAL, 8 columns)
//   strain dial    DIALK 0.001 cm per division   (displacement: SDIAL, 8 columns)
//   pore pressure  read as kg/cm2 (KPPDIR 1)     (PP, 8 columns)
//   cell pressure  psi, CPSLOP = 1 psi in kg/cm2 (CELLPR, 8 columns; the mean of the export's channel)
//   volume change  burette 1 (KVOL 2: the burette change alone; VOLRD1, 4 columns)
//   loads          the logger's load as the load on the specimen (PSETPR 2, no ram, no cap weight;
//                  the ring reads half the specimen's weight less, which the reduction adds back)
//   consolidation  its height change as DHFRB (measured, else that of an isotropic consolidation);
//                  a note where the reduction's isotropic consolidation from it is not the specimen
// kgf and kg/cm2 are converted with the reduction's own factor, 98.07 kPa per
// kg/cm2, so that the evaluated kPa are the logger's kPa.
#pragma once

#include <string>
#include <vector>

#include "inputs/export.hpp"
#include "inputs/sheet.hpp"

namespace velmor::import {

struct Composed {
  std::string text;                // the data file, lines ending in a line feed
  std::vector<std::string> notes;  // what the user should know, one line each
};

// What the data file needs of the sheet beyond what `evaluate` needs: its
// specimen record has no blank for a value not measured (mass, water
// content, particle density). Throws InputError at the [[test]]'s line.
void require_for_datafile(const Sheet& sheet, const std::string& sheet_path);

// `exports[k]` belongs to sheet.tests[k]; `names[k]` is its path in
// messages. Throws InputError when a value does not fit its field.
Composed compose(const Sheet& sheet, const std::vector<LoggerExport>& exports, const std::vector<std::string>& names);

}  // namespace velmor::import
