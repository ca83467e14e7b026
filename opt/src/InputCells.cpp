/*
 * Records the mean cell of each input as a formula or a value, and later writes back the ones that
 * differ, so a run can undo its changes to the model.
 */
#include "qelopt3/InputCells.h"

#include "qel/trail.h"

namespace qelopt3 {

InputCells::InputCells(const c_Formulation& f) noexcept {
    for (long i = 1; i <= f.CountX(); ++i) {
        // Each cell has its own ResumeNext, so an error at one does not keep the rest from being
        // recorded.
        qel::ResumeNext([&] {
            const std::shared_ptr<c_Parameter>& x = f.Xs.Item(i);
            if (!x || !x->mean) return;
            Held held{x, x->mean, x->mean->HasFormula(), {}, {}};
            if (held.formula)
                held.text = x->mean->Formula();
            else
                held.value = x->mean->Value();
            cells_.push_back(std::move(held));
        });
    }
}

bool InputCells::Restore(const std::function<bool(const c_Parameter&)>& chosen) const noexcept {
    bool wrote = false;
    for (const Held& held : cells_) {
        qel::ResumeNext([&] {
            if (chosen && !chosen(*held.x)) return;
            Range& cell = *held.cell;
            const bool formula = cell.HasFormula();
            if (held.formula) {
                // A cell already as recorded is not written and does not count towards the answer.
                if (formula && cell.Formula() == held.text) return;
                cell.SetFormula(held.text);
            } else {
                if (!formula && cell.Value() == held.value) return;
                cell.SetValue(held.value);
            }
            wrote = true;
        });
    }
    return wrote;
}

} // namespace qelopt3
