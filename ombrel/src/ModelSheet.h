// The model sheet: its template and the reading of it into a formulation.
//
// A model sheet carries the hidden sheet-level name qelOmbrelModel (=TRUE).
// Its tables stand under caption rows in column A ("Parameters",
// "Responses", "Constraints", "Goals", "Options" and the optional
// "Correlations"); the row under a caption names the columns, each further
// row with an id is an item, up to the next caption. Columns are found by
// their header, so a user may insert rows anywhere in a table. Cells are A1
// references ("B4", or "'Sheet name'!B4" on another sheet of the workbook).
// A noise parameter's further mixture components follow in rows whose id is
// "+". An empty DefName or Name takes the item's id; an empty goal weight is
// 1 and an empty priority 1.
#pragma once

#include "qelopt3/arrays.h"
#include "qelopt3/c_Formulation.h"

#include "qel/addinbook.h"
#include "qel/sheet/sheet.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrel {

inline constexpr const char* kModelName = "qelOmbrelModel";
inline constexpr const char* kTemplateName = "template_OmbrelModel";

// The model as the commands need it.
struct Model {
    std::shared_ptr<qelopt3::c_Formulation> f;
    qelopt3::StringMatrix correlations; // 3 rows (id, id, coefficient) by one column per pair
    // Monte Carlo runs of the Monte Carlo command.
    long numTrials = 1000;
    long sampleSize = 100;
    long randSeed = 0;
    bool useLHS = true;
    // Tolerance allocation: per input, in formulation order.
    std::vector<std::string> keeps;
    std::vector<double> drivers;
    // Per response, in formulation order; empty where none is asked for.
    std::vector<std::optional<double>> desiredStDevs;
    double disparity = 0.5;
    bool useCostDrivers = false;
};

void BuildTemplate(qelxl::Worksheet& sheet);
void RegisterTemplate(qel::addinbook::TemplateRegistry& registry);

bool IsModelSheet(qelxl::Worksheet& sheet);

// The model, or nothing after a message box (title "Ombrel") that names the
// table and row of what cannot be read.
std::optional<Model> ReadModel(qelxl::Worksheet& sheet);

} // namespace ombrel
