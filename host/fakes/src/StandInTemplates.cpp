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

void ListRule(qelxl::Worksheet& ws, const char* cell, const char* list, const char* title, const char* message) {
    ws.Range(cell).Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween, list);
    qelxl::Validation& v = ws.Range(cell).Validation().Rule();
    v.ErrorTitle = title;
    v.ErrorMessage = message;
}

// The mark that tells the user a matrix is not calculated.
void Calculator(qelxl::Worksheet& ws) {
    qelxl::Range at = ws.Cells(5, 10);
    qelxl::Shape& s = ws.Shapes().AddShape(qelxl::msoShapeRoundedRectangle, static_cast<float>(at.Left()),
                                           static_cast<float>(at.Top()), 80, 16);
    s.SetName("qelCalculator");
    s.TextFrame.SetText("Not calculated");
    s.TextFrame.Font.Size = 8;
    s.TextFrame.MarginTop = s.TextFrame.MarginBottom = 1;
    s.Fill.ForeColor.SetRGB(qelxl::RGB(255, 255, 204));
    s.Visible = false;
}

void Matrix(qelxl::Worksheet& ws) {
    AddTitleBlock(ws, TitleKind::Title);
    ws.Cells(9, 3).SetValue(1.0);
    ws.Cells(7, 10).SetValue(1.0);
    ws.Columns(4).SetColumnWidth(24);
    ws.Range("C9:M9").Borders().SetLineStyle(qelxl::xlContinuous);
}

void Pugh(qelxl::Worksheet& ws) {
    Matrix(ws);
    Headings(ws, 8, {{3, "No."}, {4, "Criteria"}, {8, "Importance"}, {9, "Datum"}, {10, "Option 1"}});
    ws.Columns(8).SetColumnWidth(11);
    ws.Cells(9, 8).SetValue(1.0);
    // The score of each option against the datum: betters less worses.
    ws.Cells(10, 4).SetValue("Score");
    ws.Cells(10, 4).Font().SetBold(true);
    ws.Cells(10, 10).SetFormula("=COUNTIF(OFFSET(J$8,1,0,qelNumberofRows,1),\"B\")-"
                                "COUNTIF(OFFSET(J$8,1,0,qelNumberofRows,1),\"W\")");
    ws.Range("C10:J10").Borders(qelxl::xlEdgeTop).SetLineStyle(qelxl::xlDouble);
    Inputs(ws, {"D9", "H9", "I8", "J8", "J9"});
    ListRule(ws, "J9", "B,S,W", "Pugh Entry Error", "Enter B (better), S (same) or W (worse).");
}

void TOPSIS(qelxl::Worksheet& ws) {
    Matrix(ws);
    Headings(ws, 8, {{3, "No."}, {4, "Criteria"}, {9, "Importance"}, {10, "Option 1"}, {11, "Goal"},
                     {12, "Negative Ideal"}, {13, "Positive Ideal"}});
    ws.Cells(9, 9).SetValue(1.0);
    ws.Cells(9, 11).SetValue("maximize");
    ws.Cells(9, 12).SetFormula("=IF(K9=\"maximize\",MIN(J9:J9),MAX(J9:J9))");
    ws.Cells(9, 13).SetFormula("=IF(K9=\"maximize\",MAX(J9:J9),MIN(J9:J9))");
    Inputs(ws, {"D9", "I9", "J8", "J9", "K9"});
    Calculator(ws);
}

void QEL(qelxl::Worksheet& ws) {
    Matrix(ws);
    Headings(ws, 8, {{3, "No."}, {4, "Criteria"}, {5, "LSL"}, {6, "Target"}, {7, "USL"}, {8, "Units"},
                     {9, "Importance"}, {10, "Option 1"}, {11, "Score Method"}, {12, "Max"}, {13, "Min"}});
    ws.Cells(9, 9).SetValue(1.0);
    ws.Cells(9, 11).SetValue("linear inspec");
    Inputs(ws, {"D9", "E9", "F9", "G9", "H9", "I9", "J8", "J9", "K9"});
    Calculator(ws);
}

void Importance(qelxl::Worksheet& ws) {
    Matrix(ws);
    Headings(ws, 8, {{3, "No."}, {4, "Item"}, {10, "1"}});
    Inputs(ws, {"D9"});
}

} // namespace

void RegisterStandInTemplates(qel::addinbook::TemplateRegistry& registry) {
    registry.Add("template_Pugh", Pugh);
    registry.Add("template_TOPSIS", TOPSIS);
    registry.Add("template_QEL", QEL);
    registry.Add("template_WhatImportance", Importance);
    registry.Add("template_CriterionImportance", Importance);
    registry.Add("template_AHP", Importance);
}

} // namespace qelWorkbench::fakes
