// A design problem as the add-in workbook hands it to the engine: inputs,
// responses, constraints, goals and the run options, with the order in which
// the inputs are written and where the model is recalculated in between.
#pragma once

#include "qelopt3/KeyedCollection.h"
#include "qelopt3/arrays.h"
#include "qelopt3/c_Parameter.h"
#include "qelopt3/c_Response.h"

#include "qel/variant.h"

#include <memory>
#include <string>

namespace qelopt3 {

class c_Formulation {
public:
    c_Formulation();
    ~c_Formulation() { Clear(); }

    KeyedCollection<c_Parameter> Xs;
    KeyedCollection<c_Response> Ys;
    KeyedCollection<c_Constraint> Cs;
    KeyedCollection<c_Goal> Gs;
    std::shared_ptr<c_Options> Options;

    long CalcSequence(long i) const;
    void CalcSequence(long i, long v);
    bool RecalcFlags(long i) const;
    void RecalcFlags(long i, bool v);

    long CountX() const { return countX_; }
    long CountY() const { return countY_; }
    long CountC() const { return countC_; }
    long CountG() const { return countG_; }

    static constexpr const char* SOURCEX = "Parameter";
    static constexpr const char* SOURCEY = "Response";
    static constexpr const char* SOURCEC = "Constraint";
    static constexpr const char* SOURCEG = "Goal";
    static constexpr const char* SOURCEO = "Options";

    void AddX(const std::string& id);
    void AddY(const std::string& id);
    void AddC(const std::string& id);
    void AddG(const std::string& id);

    // A 1-based position (a number) or an id (a text); nothing when the lookup fails.
    std::shared_ptr<c_Parameter> ItemX(const qel::Variant& index) const;
    std::shared_ptr<c_Response> ItemY(const qel::Variant& index) const;
    std::shared_ptr<c_Constraint> ItemC(const qel::Variant& index) const;
    std::shared_ptr<c_Goal> ItemG(const qel::Variant& index) const;

    void RemoveX(const std::string& id);
    void RemoveY(const std::string& id);
    void RemoveC(const std::string& id);
    void RemoveG(const std::string& id);

    void Clear();

    bool formulationOK(std::string& source, long& itemNum, std::string& cause, bool showMessages);

private:
    long countX_ = 0, countY_ = 0, countC_ = 0, countG_ = 0;
    Array1<long> calcSequence_;
    Array1<char> recalcFlags_;
};

} // namespace qelopt3
