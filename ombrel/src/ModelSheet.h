// The model sheet: its template and the reading of it into a formulation.
//
// A model sheet carries the hidden sheet-level name qelOmbrelModel (=TRUE).
// Its tables stand under caption rows in column A ("Parameters",
// "Responses", "Constraints", "Goals", "Options" and the optional
// "Correlations"); the row under a caption names the columns, each further
// row with an id is an item, up to the next caption. Columns are found by
// their header, so a user may insert rows anywhere in a table. Cells are A1
// references ("B4", or "'Sheet name'!B4" on another sheet of the workbook)
// or defined names. A noise parameter's further mixture components follow in
// rows whose id is "+"; a distribution parameter is a number, a text (a
// histogram's layout) or cells (a histogram's data, "Data!A2:A200" or a
// defined name). An empty DefName or Name takes the item's id; an empty goal
// weight is 1 and an empty priority 1. The words a column offers as a list
// are read without regard to case, as the list itself compares them.
#pragma once

#include "qelopt3/arrays.h"
#include "qelopt3/c_Formulation.h"

#include "qel/addinbook.h"
#include "qel/sheet/sheet.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

inline constexpr const char* kModelName = "qelOmbrelModel";
inline constexpr const char* kTemplateName = "template_OmbrelModel";

// The tables' captions, in the order the template lays them out.
inline constexpr const char* kParameters = "Parameters";
inline constexpr const char* kResponses = "Responses";
inline constexpr const char* kConstraints = "Constraints";
inline constexpr const char* kGoals = "Goals";
inline constexpr const char* kOptions = "Options";
inline constexpr const char* kCorrelations = "Correlations";
inline constexpr const char* kCaptions[] = {kParameters,  kResponses, kConstraints,
                                            kGoals,       kOptions,   kCorrelations};

// Where an item stands: its table, its row on the sheet and its id (an
// option's name, a correlation's two inputs), for the messages that name it.
struct Place {
    std::string table;
    long row = 0;
    std::string id;
};

// "Parameters row 8 (x2): the distribution type is empty."
std::string Say(const Place& place, const std::string& what);

// The model as the commands need it.
struct Model {
    std::shared_ptr<qelopt3::c_Formulation> f;
    qelopt3::StringMatrix correlations; // 3 rows (id, id, coefficient) by one column per pair
    // Monte Carlo runs of the Monte Carlo command.
    long numTrials = 1000;
    long sampleSize = 100;
    double randSeed = 0; // as written; the checks keep it to the generator's seeds
    bool useLHS = true;
    // Tolerance allocation: per input, in formulation order.
    std::vector<std::string> keeps;
    std::vector<double> drivers;
    // Per response, in formulation order; empty where none is asked for.
    std::vector<std::optional<double>> desiredStDevs;
    double disparity = 0.5;
    bool useCostDrivers = false;

    // Where the items stand, in formulation order; per input also the rows of
    // its mixture components, in their order.
    std::vector<Place> xPlaces, yPlaces, cPlaces, gPlaces;
    std::vector<std::vector<Place>> componentPlaces;
    // Per input and component, in the same order: which of DistParam1 to
    // DistParam4 were left empty (and are read as 0).
    std::vector<std::vector<std::array<bool, 4>>> emptyParams;
    std::map<std::string, Place> optionPlaces; // by the option's name in lower case
    std::vector<Place> correlationPlaces;      // per column of `correlations`
};

void BuildTemplate(qelxl::Worksheet& sheet);
void RegisterTemplate(qel::addinbook::TemplateRegistry& registry);

bool IsModelSheet(qelxl::Worksheet& sheet);

// The words a column of a table offers as its list ("Continuous,Integer,…"),
// or nullptr; OptionList the same for the value of an option.
const char* ColumnList(std::string_view caption, std::string_view header);
const char* OptionList(std::string_view option);
// The word of `list` that `text` is without regard to case; `text` itself
// when it is none of them.
std::string ListWord(std::string_view list, const std::string& text);
bool IsListWord(std::string_view list, std::string_view text);
// The options' values as the template sets them.
void TemplateOptions(qelopt3::c_Options& options);

// The model, or nothing after a message box (title "Ombrel") that names the
// table, row and id of what cannot be read.
std::optional<Model> ReadModel(qelxl::Worksheet& sheet);

} // namespace ombrel
