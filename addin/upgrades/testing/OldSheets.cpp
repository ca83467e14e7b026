/*
 * Builds worksheets with the cell positions of the 2.x releases for the upgrade code to work on. A
 * shared skeleton appends the sheet and writes what the three kinds have in common; each builder
 * then adds the captions or symbols of its own layout and returns the sheet for the caller to
 * fill. The builders write no version stamp, so a sheet carries one only after Stamp is called on
 * it.
 */
#include "OldSheets.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/shapes.h"

namespace oldsheets {

namespace {

// The new sheet goes behind the last one, so the workbook must already hold at least one.
qelxl::Worksheet& Skeleton(qelxl::Workbook& book, const std::string& name, long rows, long columns,
                           const char* kind) {
    qelxl::Worksheets& sheets = book.Worksheets();
    qelxl::Worksheet& ws = sheets.Add(nullptr, &sheets.Item(sheets.Count()));
    ws.SetName(name);
    ws.Range("A1").SetValue(static_cast<double>(rows));
    ws.Range("A2").SetValue(static_cast<double>(columns));
    ws.Range("A3").SetValue(kind);
    float left = 100;
    for (const char* box : {"TB_Title", "TB_Project", "TB_Name"}) {
        qelxl::Shape& s = ws.Shapes().AddTextbox(1, left, 4, 150, 18);
        s.SetName(box);
        // Adding 3 to the pointer skips "TB_", so the box TB_Title reads "old Title".
        s.TextFrame.SetText(std::string("old ") + (box + 3));
        left += 160;
    }
    return ws;
}

} // namespace

qelxl::Worksheet& AddOldQFD(qelxl::Workbook& book, const std::string& name, const OldQFDLayout& l,
                            const std::array<std::string, 3>& symbols) {
    qelxl::Worksheet& ws = Skeleton(book, name, l.W, l.H, "QFD");
    const double weights[] = {9, 3, 1};
    for (long k = 0; k < 3; ++k) {
        ws.Cells(4 + k, 2).SetValue(weights[k]);
        ws.Cells(4 + k, 3).SetValue(symbols[static_cast<std::size_t>(k)]);
    }
    // The labels left of the How rows; "USL" is what tells 2.6 from 2.5.
    const long labelColumn = 5;
    // A 2.5 layout returns row 0 for USL and LSL, which is no cell, hence the guard. With 12
    // Whats, Target stands in row 24 for 2.6 and in row 23 for 2.5.
    if (l.v26) {
        ws.Cells(l.USLRow(), labelColumn).SetValue("USL");
        ws.Cells(l.LSLRow(), labelColumn).SetValue("LSL");
    }
    ws.Cells(l.TargetRow(), labelColumn).SetValue("Target");
    ws.Cells(l.UnitsRow(), labelColumn).SetValue("Units");
    ws.Cells(l.DirectionRow(), labelColumn).SetValue("Direction");
    ws.Cells(l.KeepRow(), labelColumn).SetValue("Keep");
    return ws;
}

qelxl::Worksheet& AddOldQEL(qelxl::Workbook& book, const std::string& name, const OldQELLayout& l) {
    qelxl::Worksheet& ws = Skeleton(book, name, l.n, l.m, "TO");
    const char* captions[] = {"USL", "Target", "LSL", "Importance"};
    // Columns 5 to 8 take captions 0 to 3.
    for (long c = 5; c <= 8; ++c)
        ws.Cells(8, c).SetValue(captions[c - 5]);
    ws.Cells(8, l.ScoreMethodColumn()).SetValue("Score Method");
    return ws;
}

qelxl::Worksheet& AddOldPugh(qelxl::Workbook& book, const std::string& name, long n, long m,
                             const std::array<std::string, 3>& symbols) {
    qelxl::Worksheet& ws = Skeleton(book, name, n, m, "Pugh");
    // The symbols fill C5:C7, one row lower than in the house of quality.
    for (long k = 0; k < 3; ++k)
        ws.Cells(5 + k, 3).SetValue(symbols[static_cast<std::size_t>(k)]);
    ws.Cells(8, 8).SetValue("Importance");
    return ws;
}

void Stamp(qelxl::Worksheet& ws, const std::string& version) {
    qelcommon::m_Interface::AddSetting(ws, "qelTavrinVersion", qelcommon::m_Interface::TextSetting(version));
}

} // namespace oldsheets
