// Checks shared by the validation routines of the formulation classes.
#pragma once

#include "qelopt3/alg_m_Util.h"
#include "qelopt3/host.h"

#include <string>

namespace qelopt3::detail {

inline bool IsBlank(const qel::Variant& v) {
    return v.IsEmpty() || (v.IsString() && v.AsString().empty());
}

// A number-or-cell field: as a range, more than one cell gives `manyCells` and
// a bad cell value `badCell`; as a plain value a bad value gives `badValue`.
// With blankPasses an empty value or text is accepted as well.
inline std::string FieldProblem(const Field& f, const char* manyCells, const char* badCell,
                                const char* badValue, bool blankPasses) {
    if (alg_m_Util::IsRange(f)) {
        if (f.AsRange()->Count() > 1) return manyCells;
        qel::Variant v = f.AsRange()->Value();
        if (!(alg_m_Util::IsNumericValue(v) || (blankPasses && IsBlank(v)))) return badCell;
        return {};
    }
    const qel::Variant& v = f.AsValue();
    if (!(alg_m_Util::IsNumericValue(v) || (blankPasses && IsBlank(v)))) return badValue;
    return {};
}

inline bool IsCellRange(const RangePtr& r) {
    return r && alg_m_Util::IsRange(Field(r));
}

} // namespace qelopt3::detail
