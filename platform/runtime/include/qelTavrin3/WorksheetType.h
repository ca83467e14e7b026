// The kind of a method worksheet, as its hidden name qelWorksheetType holds it.
// Shared by the add-in, the object library and the host, so it lives in the
// runtime that all of them link.
#pragma once

namespace qelTavrin3 {

enum WorksheetType : long {
    qelPugh = 1,
    qelTOPSIS = 2,
    qelQELMatrix = 3,
    qelWhatImportance = 4,
    qelQFD = 5,
    qelCriterionImportance = 6,
    qelTRIZSession = 7,
    qelAffin = 8,
    qelMorph = 9,
    qelMorphReport = 10,
    qelAHP = 11,
    qelFMEAWS = 20,
    qelNone = 9999,
};

} // namespace qelTavrin3
