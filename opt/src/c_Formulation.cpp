/*
 * Holds an optimization problem as keyed collections of parameters, responses, constraints and
 * goals, together with its options. The Add and Remove methods keep a separate count for each
 * collection, and for parameters also two arrays with one entry each, for the calculation order
 * and the recalculation flag. Lookups and range errors are answered with a null pointer, 0 or
 * false instead of an exception. formulationOK walks through everything by these counts and stops
 * at the first problem.
 */
#include "qelopt3/c_Formulation.h"

#include "qel/msgbox.h"

#include <cmath>

namespace qelopt3 {

namespace {

template <class T> std::shared_ptr<T> Lookup(const KeyedCollection<T>& c, const qel::Variant& index) {
    try {
        // Text is used as the item's id, a number as its position. Other types fall through to the
        // null result.
        if (index.IsString()) return c.Item(index.AsString());
        if (index.IsDouble()) {
            double d = index.AsDouble();
            // Rounds to the nearest whole position, with halves going to the even one in the
            // default rounding mode: 2.5 finds item 2 and 3.5 finds item 4.
            if (d != std::nearbyint(d)) d = std::nearbyint(d);
            return c.Item(static_cast<long>(d));
        }
    } catch (...) {
        return nullptr; // an index that names no item: Nothing
    }
    return nullptr;
}

template <class T> bool AddItem(KeyedCollection<T>& c, const std::string& id) {
    if (id.empty()) return false;
    auto item = std::make_shared<T>();
    item->id = id;
    // If Add throws, the exception passes the caller before it counts, so the count still matches
    // the collection.
    c.Add(id, item);
    return true;
}

} // namespace

c_Formulation::c_Formulation() : Options(std::make_shared<c_Options>()) {}

long c_Formulation::CalcSequence(long i) const {
    // Positions start at 1. Outside the range the getters give 0 or false, and the setters do
    // nothing.
    return i >= 1 && i <= countX_ && i <= calcSequence_.Size() ? calcSequence_(i) : 0;
}
void c_Formulation::CalcSequence(long i, long v) {
    if (i >= 1 && i <= countX_ && i <= calcSequence_.Size()) calcSequence_(i) = v;
}
bool c_Formulation::RecalcFlags(long i) const {
    return i >= 1 && i <= countX_ && i <= recalcFlags_.Size() ? recalcFlags_(i) != 0 : false;
}
void c_Formulation::RecalcFlags(long i, bool v) {
    if (i >= 1 && i <= countX_ && i <= recalcFlags_.Size()) recalcFlags_(i) = v ? 1 : 0;
}

void c_Formulation::AddX(const std::string& id) {
    if (!AddItem(Xs, id)) return;
    ++countX_;
    // Both arrays must follow the count, since their accessors test against the count and the
    // array size alike.
    calcSequence_.Resize(countX_);
    recalcFlags_.Resize(countX_);
}
void c_Formulation::AddY(const std::string& id) {
    if (AddItem(Ys, id)) ++countY_;
}
void c_Formulation::AddC(const std::string& id) {
    if (AddItem(Cs, id)) ++countC_;
}
void c_Formulation::AddG(const std::string& id) {
    if (AddItem(Gs, id)) ++countG_;
}

std::shared_ptr<c_Parameter> c_Formulation::ItemX(const qel::Variant& index) const {
    return Lookup(Xs, index);
}
std::shared_ptr<c_Response> c_Formulation::ItemY(const qel::Variant& index) const {
    return Lookup(Ys, index);
}
std::shared_ptr<c_Constraint> c_Formulation::ItemC(const qel::Variant& index) const {
    return Lookup(Cs, index);
}
std::shared_ptr<c_Goal> c_Formulation::ItemG(const qel::Variant& index) const {
    return Lookup(Gs, index);
}

void c_Formulation::RemoveX(const std::string& id) {
    if (id.empty()) return;
    Xs.Remove(id);
    // Reached only when Remove has returned, so a Remove that throws leaves the count as it was.
    --countX_;
    calcSequence_.Resize(countX_);
    recalcFlags_.Resize(countX_);
}
void c_Formulation::RemoveY(const std::string& id) {
    if (id.empty()) return;
    Ys.Remove(id);
    --countY_;
}
void c_Formulation::RemoveC(const std::string& id) {
    if (id.empty()) return;
    Cs.Remove(id);
    --countC_;
}
void c_Formulation::RemoveG(const std::string& id) {
    if (id.empty()) return;
    Gs.Remove(id);
    --countG_;
}

void c_Formulation::Clear() {
    Xs.Clear();
    Ys.Clear();
    Cs.Clear();
    Gs.Clear();
    Options.reset();
    calcSequence_.Clear();
    recalcFlags_.Clear();
}

bool c_Formulation::formulationOK(std::string& source, long& itemNum, std::string& cause, bool showMessages) {
    auto fail = [&](const std::string& message) {
        if (showMessages) qel::MsgBox(message, qel::vbOKOnly, "Ombrel");
        return false;
    };
    cause.clear();
    // The comma operator stores the text in cause first; fail then shows it if wanted and supplies
    // the false that is returned. source and itemNum are left unchanged by these count checks.
    if (countX_ < 1) return cause = "Please define at least one parameter.", fail(cause);
    if (countY_ < 1) return cause = "Please define at least one response.", fail(cause);
    if (countC_ < 1 && countG_ < 1)
        return cause =
                   "At least one constraint or goal must be defined and enabled for an optimization to be "
                   "performed.",
               fail(cause);
    for (long i = 1; i <= countX_; ++i) {
        if (!Xs.Item(i)->XisOK(cause)) {
            source = SOURCEX;
            itemNum = i;
            // Only the message shown gets the position. If the second parameter fails, the user
            // reads the cause with " for X 2" after it, while the caller's cause stays without it.
            return fail(cause + " for X " + std::to_string(i));
        }
    }
    for (long i = 1; i <= countY_; ++i) {
        if (!Ys.Item(i)->YisOK(cause)) {
            source = SOURCEY;
            itemNum = i;
            return fail(cause + " for Y " + std::to_string(i));
        }
    }
    for (long i = 1; i <= countC_; ++i) {
        if (!Cs.Item(i)->ConstraintOK(cause)) {
            source = SOURCEC;
            itemNum = i;
            return fail(cause + " for Constraint " + std::to_string(i));
        }
    }
    for (long i = 1; i <= countG_; ++i) {
        if (!Gs.Item(i)->goalOK(cause)) {
            source = SOURCEG;
            itemNum = i;
            return fail(cause + " for Goal " + std::to_string(i));
        }
    }
    if (!Options || !Options->OptionsOK(cause)) {
        // itemNum is not set here, since options have no position.
        source = SOURCEO;
        return fail(cause);
    }
    return true;
}

} // namespace qelopt3
