// What the undo tests share: a workbook with a bit of everything an edit can
// change, its state cell for cell to compare, and the keys and edits the
// tests make.
#pragma once

#include "window_fixture.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/variant.h"

#include <QAction>
#include <QCoreApplication>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace windowtest {

// Everything the edits here can change, per sheet in order: each cell of
// A1:H12 (formula as entered, value, format, merged area), the sizes and
// hidden flags of those rows and columns.
struct BookState {
    std::vector<std::string> lines;
    std::vector<qelxl::CellFormat> formats;
    friend bool operator==(const BookState&, const BookState&) = default;
};

inline std::string Show(const qel::Variant& v) {
    if (v.IsString()) return "\"" + v.AsString() + "\"";
    if (v.IsEmpty()) return "empty";
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    if (v.IsBool()) return v.AsBool() ? "TRUE" : "FALSE";
    std::ostringstream out;
    out << v.AsDouble();
    return out.str();
}

inline BookState StateOf(qelxl::Workbook& book) {
    BookState s;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        qelxl::Worksheet& ws = book.Worksheets().Item(i);
        s.lines.push_back("sheet " + ws.GetName());
        for (long r = 1; r <= 12; ++r)
            for (long c = 1; c <= 8; ++c) {
                qelxl::Range cell = ws.Cells(r, c);
                const qelxl::CellFormat& f = ws.Objects().Formats.At(r, c);
                const qelxl::Area m = ws.Objects().Formats.MergeArea(r, c);
                std::string line = cell.Address(false, false) + " " + cell.Formula() + " = " + Show(cell.Value()) +
                                   " [" + f.NumberFormat + (f.Font.Bold ? " bold" : "") + "]";
                if (m.Rows() > 1 || m.Columns() > 1) line += " merged " + qelxl::Range(ws, m).Address(false, false);
                if (!cell.NoteText().empty()) line += " note " + cell.NoteText();
                s.lines.push_back(line);
                s.formats.push_back(f);
            }
        for (long r = 1; r <= 12; ++r)
            s.lines.push_back("row " + std::to_string(r) + " " + std::to_string(ws.Rows(r).RowHeight()) +
                              (ws.Rows(r).Hidden() ? " hidden" : ""));
        for (long c = 1; c <= 8; ++c)
            s.lines.push_back("column " + std::to_string(c) + " " + std::to_string(ws.Columns(c).ColumnWidth()) +
                              (ws.Columns(c).Hidden() ? " hidden" : ""));
    }
    return s;
}

// Counts SheetChange, which an undo raises as any change does.
struct ChangeCounter : qelxl::ApplicationEvents {
    int count = 0;
    void SheetChange(qelxl::Worksheet&, const qelxl::Range&) override { ++count; }
};

class UndoTest : public WindowTest {
public:
    // For the table of edits.
    using WindowTest::Active;
    using WindowTest::boxes;
    using WindowTest::TypeInto;
    using WindowTest::window;
    using WindowTest::app;
    using WindowTest::book;

    // Sheet1: numbers, a sum, a formatted cell, a merged area with a note, a
    // taller row, a row formatted whole and a wider column. Another sheet reads Sheet1.
    void StartWithBook() {
        qelxl::Worksheet& s1 = book->Worksheets().Item(1);
        s1.Range("A1:A3").SetValues({{1.0}, {2.0}, {3.0}});
        s1.Range("B1").SetFormula("=SUM(A1:A3)");
        s1.Range("C2").SetValue(qel::Variant("007"));
        s1.Range("B2").SetValue(2.5);
        s1.Range("B2").SetNumberFormat("0.00");
        s1.Range("B2").Font().SetBold(true);
        s1.Range("D1:E1").Merge();
        s1.Range("D1").SetValue(qel::Variant("head"));
        s1.Range("D1").AddComment("a note");
        s1.Rows(2).SetRowHeight(30);
        s1.Rows(4).Font().SetBold(true);
        s1.Columns(3).SetColumnWidth(20);
        qelxl::Worksheet& s2 = book->Worksheets().Add(nullptr, &s1);
        s2.Range("A1").SetFormula("=Sheet1!A3*2");
        s2.Range("A2").SetFormula("=Sheet1!B1");
        s1.Activate();
        Start();
        Activate();
    }

protected:
    qelxl::Worksheet& Sheet1() { return book->Worksheets().Item(1); }
    QAction* Undo() const { return window->CommandAction("Edit.Undo"); }
    QAction* Redo() const { return window->CommandAction("Edit.Redo"); }
    // After an edit that changed what `parts` reads from `before`: Undo
    // gives `before` back, Redo what the edit left.
    void UndoAndRedoGiveBack(const std::function<std::string()>& parts, const std::string& before) {
        const std::string edited = parts();
        ASSERT_NE(edited, before) << "the edit reached none of them";
        ASSERT_TRUE(Undo()->isEnabled());
        ASSERT_TRUE(window->RunCommand("Edit.Undo"));
        window->Sync();
        EXPECT_EQ(parts(), before);
        ASSERT_TRUE(Redo()->isEnabled());
        ASSERT_TRUE(window->RunCommand("Edit.Redo"));
        window->Sync();
        EXPECT_EQ(parts(), edited);
    }

public:
    void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        Press(key, modifiers);
        QCoreApplication::processEvents();
    }
    void Select(const std::string& address) {
        Area().SelectAddress(address);
        Area().setFocus();
    }
    // The window shown, its sheet taking the keys.
    void Begin() {
        Start();
        Activate();
        Area().setFocus();
    }
    void PasteAt(const std::string& cell) {
        Select(cell);
        Keys(Qt::Key_V);
    }
    // A structural edit as the row and column commands make it.
    void Structural(qelWorkbench::app::EditScope::Kind kind, const std::string& address, long shift, bool insert, const std::string& caption) {
        qelxl::Range r = Active().Range(address);
        EXPECT_TRUE(window->UserEdit({kind, r, caption}, [&] {
            insert ? r.Insert(shift) : r.Delete(shift);
            return true;
        }));
        window->Sync();
    }
};

} // namespace windowtest
