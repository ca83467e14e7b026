// Small template sheets for the kinds whose libraries have not landed: the
// title block, one row (9) and one column (10) with headings, inputs unlocked.
#include "qelWorkbench/Fakes.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

namespace qelWorkbench::fakes {

namespace {

using qel::addinbook::AddTitleBlock;
using qel::addinbook::TitleKind;

void Headings(qelxl::Worksheet& ws, long row, std::initializer_list<std::pair<long, const char*>> texts) {
    for (const auto& [column, text] : texts)
        ws.Cells(row, column).SetValue(text);
    qelxl::Range line = ws.Range(ws.Cells(row, 2), ws.Cells(row, 14));
    line.Font().SetBold(true);
    line.Interior().SetColorIndex(15);
    line.SetWrapText(true);
    ws.Rows(row).SetRowHeight(27);
}

void Inputs(qelxl::Worksheet& ws, std::initializer_list<const char*> cells) {
    for (const char* cell : cells)
        ws.Range(cell).SetLocked(false);
}

void Matrix(qelxl::Worksheet& ws) {
    AddTitleBlock(ws, TitleKind::Title);
    ws.Cells(9, 3).SetValue(1.0);
    ws.Cells(7, 10).SetValue(1.0);
    ws.Columns(4).SetColumnWidth(24);
    ws.Range("C9:M9").Borders().SetLineStyle(qelxl::xlContinuous);
}

void Importance(qelxl::Worksheet& ws) {
    Matrix(ws);
    Headings(ws, 8, {{3, "No."}, {4, "Item"}, {10, "1"}});
    Inputs(ws, {"D9"});
}

} // namespace

void RegisterStandInTemplates(qel::addinbook::TemplateRegistry& registry) {
    registry.Add("template_WhatImportance", Importance);
    registry.Add("template_CriterionImportance", Importance);
    registry.Add("template_AHP", Importance);
}

} // namespace qelWorkbench::fakes
