// The report's quantities and per-reading columns as every test of the
// model holds them: name, unit and, in words for the CSV tables, meaning.
// Each name is the one the report prints and also the field of the
// reduction's state that holds the value, so the lists are written once, as
// X(name, unit, meaning) rows: the model makes its headings of them
// (model/headings.cpp) and the adapter from the reduction's state its
// field pointers (evaluation/datafile/to_model.cpp), in the same order.
#pragma once

// Values printed in the specimen blocks, summary lines and coded blocks.
// CELLPR is read in psi and converted to kg/cm2 by the calibration.
#define VELMOR_SPECIMEN_QUANTITIES(X) \
  X(D, "cm", "initial diameter") \
  X(H, "cm", "initial height") \
  X(MASS, "g", "initial mass") \
  X(WCINL, "-", "initial water content (ratio)") \
  X(DENSBK, "g/cc", "initial bulk density") \
  X(SATINL, "-", "initial degree of saturation (ratio)") \
  X(VORINL, "-", "initial porosity") \
  X(VOIDRI, "-", "initial void ratio") \
  X(CELLPR, "kg/cm2", "cell pressure") \
  X(PRCONS, "kgf/div", "proving-ring constant") \
  X(EXTM, "kgf/cm", "membrane extension modulus") \
  X(ALPA, "deg", "inclination of the shear plane to the horizontal") \
  X(PCFPSD, "cm", "perimeter covered by filter-paper side drains") \
  X(FRACA, "-", "area at the start of shear over the initial area") \
  X(COEF01, "kg/cm2", "pore-pressure coefficient: constant term") \
  X(COEF1M, "-", "pore-pressure coefficient of the reading") \
  X(COEF2M, "-", "pore-pressure coefficient of the auxiliary reading") \
  X(ARAM, "cm2", "ram area") \
  X(TOP, "-", "final water content of the top slice (ratio)") \
  X(MID, "-", "final water content of the middle slice (ratio)") \
  X(BOT, "-", "final water content of the bottom slice (ratio)") \
  X(LE, "-", "final water content of the fourth slice (LE) (ratio)") \
  X(WCFIN, "-", "final water content (ratio)") \
  X(DVVINL, "-", "volumetric strain of consolidation over the initial volume (negative when it shrinks)") \
  X(DWC, "%", "change of water content over the test in % of the initial") \
  X(PM, "cm", "membrane dimension used with the modulus") \
  X(CSLFPR, "cc/min/(kg/cm2)", "leakage coefficient") \
  X(HSOFSH, "cm", "height at the start of shear") \
  X(DWSPEC, "g", "change of specimen weight over the test") \
  X(DMANR, "-", "pore-pressure range reading") \
  X(ZEROM, "-", "zero reading of the pore-pressure instrument") \
  X(ZEROLF, "psi", "pore-pressure zero reading") \
  X(TFLPR, "g", "apparatus constant TFLPR as read") \
  X(GS, "-", "specific gravity of the solids") \
  X(PORFIN, "-", "porosity at the start of shear") \
  X(DPOROS, "%", "change of porosity in consolidation in % of the initial") \
  X(VOIDRF, "-", "void ratio at the start of shear") \
  X(DVOIDR, "%", "change of void ratio in consolidation in % of the initial") \
  X(CAVITY, "%", "cavities: weight as set up less the mass in % of the bulk mass")

// The quantities of the summary lines; they carry no meaning in words.
#define VELMOR_SUMMARY_QUANTITIES(X) \
  X(TCFAIL, "h", nullptr) \
  X(DVDHF, "-", nullptr) \
  X(DVDUE, "-", nullptr) \
  X(SEATCR, "div", nullptr) \
  X(BEDCM, "cm", nullptr) \
  X(BEDSNP, "%", nullptr) \
  X(ASTNIN, "%", nullptr) \
  X(BEDIN, "0.001 in", nullptr) \
  X(BEDPER, "%", nullptr) \
  X(PERBED, "%", nullptr) \
  X(SEATCM, "cm", nullptr) \
  X(STGSTN, "%", nullptr) \
  X(SEATIN, "0.001 in", nullptr) \
  X(STGPER, "%", nullptr) \
  X(TESTNO, "-", nullptr) \
  X(RPPSAT, "-", nullptr) \
  X(DWCSTS, "%", nullptr) \
  X(PER3T4, "%", nullptr) \
  X(PER3T8, "%", nullptr) \
  X(S3IPSI, "psi", nullptr) \
  X(DEGCON, "%", nullptr) \
  X(PPSOSH, "kg/cm2", nullptr) \
  X(STNRAT, "mm/min", nullptr) \
  X(BEDGMM, "mm", nullptr) \
  X(STGMEC, "mm", nullptr) \
  X(SGSNME, "-", nullptr) \
  X(SEATMM, "mm", nullptr) \
  X(PSGMTT, "%", nullptr) \
  X(DWCUUT, "%", nullptr) \
  X(DWCPCU, "%", nullptr) \
  X(DWCLEW, "%", nullptr) \
  X(DWCMTE, "%", nullptr) \
  X(ACTKFP, "kgf/cm", nullptr) \
  X(FAILMD, "-", nullptr) \
  X(S3IKGC, "kg/cm2", nullptr) \
  X(EXTCLI, "0.001 in", nullptr) \
  X(BSTNCL, "-", nullptr) \
  X(RBGTS3, "-/psi", nullptr)

// Every per-reading column of Table 1, Table 2 and the kPa table; the
// columns only the reduction needs (raw times, burette and dial readings,
// intermediate corrections) are not kept.
#define VELMOR_READING_COLUMNS(X) \
  X(APSIG3, "psi", "applied cell pressure as read") \
  X(DURATN, "min", "elapsed time") \
  X(VOLCH, "cc", "volume change") \
  X(PP, "kg/cm2", "pore pressure u") \
  X(PARA2, "-", "kind of pore-pressure reading") \
  X(SDIALP, "0.001 in", "strain dial reading") \
  X(PRDIAL, "div", "proving-ring dial reading") \
  X(PARA3, "-", "past the shear plane when 1 or more") \
  X(AXSTRN, "%", "axial strain") \
  X(VOLSTN, "%", "volumetric strain") \
  X(EFFNS, "kg/cm2", "(sigma1 + sigma3)/2 - u: the mean of sigma1 and sigma3 less the pore pressure") \
  X(DEVSC, "kg/cm2", "t = (sigma1 - sigma3)/2: half the deviator stress") \
  X(TOTST, "kg/cm2", "s = (sigma1 + sigma3)/2: the mean of the total sigma1 and sigma3") \
  X(CORAR, "cm2", "corrected area") \
  X(ERRAC, "%", "difference of the approximate area from the corrected area") \
  X(S1S3, "-", "principal stress ratio (sigma1 - u)/(sigma3 - u)") \
  X(SIG1UC, "kg/cm2", "major principal stress before corrections") \
  X(CMSIG1, "kg/cm2", "membrane correction of sigma1") \
  X(SIG1C, "kg/cm2", "major principal stress sigma1 after the membrane and drain corrections") \
  X(ERSIG1, "%", "change of sigma1 since the first reading") \
  X(SIG3UC, "kg/cm2", "minor principal stress before corrections (the cell pressure)") \
  X(CMSIG3, "kg/cm2", "membrane correction of sigma3") \
  X(SIG3C, "kg/cm2", "minor principal stress sigma3 after the membrane correction") \
  X(CMDEDS, "kg/cm2", "membrane correction of the deviator stress") \
  X(CMDELR, "kg/cm2", "membrane correction of the deviator stress across the shear plane") \
  X(ERMCBH, "%", "difference of the simple membrane correction pi D EXTM eps / A from the one applied") \
  X(SIG1EF, "kg/cm2", "sigma1 - u: effective major principal stress") \
  X(SIG3EF, "kg/cm2", "sigma3 - u: effective minor principal stress") \
  X(CUMFPR, "g", "cumulative leakage") \
  X(CFSIG1, "kg/cm2", "side-drain correction of sigma1") \
  X(PERCMB, "%", "membrane correction in % of the deviator stress") \
  X(PERCSD, "%", "side-drain correction in % of the deviator stress") \
  X(TOTKPA, "kPa", "s = (sigma1 + sigma3)/2: the mean of the total sigma1 and sigma3") \
  X(PPKPA, "kPa", "pore pressure u") \
  X(EFFKPA, "kPa", "(sigma1 + sigma3)/2 - u: the mean of sigma1 and sigma3 less the pore pressure") \
  X(DEVKPA, "kPa", "t = (sigma1 - sigma3)/2: half the deviator stress")
