// Filter-paper side drains: strips over part of the specimen's perimeter
// that carry load of their own as the specimen shortens, which is taken off
// the deviator stress. Both ways in use the same strips: the test sheet's
// evaluation (standards::drains_kpa) and the data file written from a test
// sheet (as its filter-paper constant).
#pragma once

namespace velmor::results {

// K_fp, the load the strips carry per metre of the perimeter they cover once
// fully mobilised, in kN/m (BS 1377-8:1990 7.4 with Table 2, which tabulates
// the correction by diameter: strips over half the perimeter of a 38 mm
// specimen, π 38 / 2 mm on A = π 38² / 4 mm², give its 10 kPa).
inline constexpr double kFilterPaperKnPerM = 0.19;

}  // namespace velmor::results
