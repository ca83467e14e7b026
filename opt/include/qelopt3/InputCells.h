// What the input cells of a formulation held when a run started: a formula or
// a constant each. Runs write plain values into these cells; every path that
// gives the inputs back (the end of a Monte Carlo run, a failed or cancelled
// optimisation, the add-in's commands) restores through Restore, so a cell
// that held a formula gets its formula again, not the value it showed.
#pragma once

#include "qelopt3/c_Formulation.h"
#include "qelopt3/host.h"

#include "qel/variant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qelopt3 {

class InputCells {
public:
    InputCells() = default;
    // Every input that has a cell; a cell that cannot be read is left out.
    explicit InputCells(const c_Formulation& f) noexcept;

    // Puts back what the cells of the inputs `chosen` picks (all when none is
    // given) held, where they hold something else now. Never raises: a cell
    // that cannot be written is skipped and the others are still restored.
    // Answers whether a cell was written.
    bool Restore(const std::function<bool(const c_Parameter&)>& chosen = nullptr) const noexcept;

private:
    struct Held {
        std::shared_ptr<c_Parameter> x;
        RangePtr cell;
        bool formula = false;
        std::string text;   // the formula
        qel::Variant value; // the constant
    };
    std::vector<Held> cells_;
};

} // namespace qelopt3
