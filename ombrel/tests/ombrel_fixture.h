// The front end on the spreadsheet engine: a user's workbook, the add-in
// workbook with the model template, a session without windows, and a model
// sheet made by New Model Sheet, filled table by table as a user types; the
// model and the helpers the test files share.
#pragma once

#include "ombrel/m_Ombrel.h"
#include "test_util.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace ombreltest {

struct Front {
    qelopt3::testing::TestDesktop desktop;
    qelxl::Application app;
    std::unique_ptr<qel::addinbook::AddinWorkbook> addin;
    std::shared_ptr<ombrel::Session> session;
    qelxl::Worksheet* model = nullptr;

    Front() {
        desktop.step = 0.5; // the splash's two seconds pass in a few yields
        qel::addinbook::TemplateRegistry registry;
        ombrel::RegisterTemplates(registry);
        app.Workbooks().Add().SetName("Design.xlsx");
        addin = std::make_unique<qel::addinbook::AddinWorkbook>(app, registry, "3.0.0");
        session = std::make_shared<ombrel::Session>(app, nullptr);
        session->NewModelSheet();
        model = &app.ActiveSheet();
    }
    ~Front() {
        session.reset();
        addin.reset();
    }

    long CaptionRow(const std::string& caption) {
        for (long r = 1; r <= 200; ++r)
            if (qel::CStr(model->Cells(r, 1).Value()) == caption) return r;
        throw std::logic_error("no table " + caption);
    }
    // Item `item` (from 1) of a table, in the column of `header`.
    qelxl::Range Cell(const std::string& caption, long item, const std::string& header) {
        const long r = CaptionRow(caption);
        for (long c = 1; c <= 30; ++c)
            if (qel::CStr(model->Cells(r + 1, c).Value()) == header) return model->Cells(r + 1 + item, c);
        throw std::logic_error("no column " + header + " in " + caption);
    }
    void Put(const std::string& caption, long item, const std::string& header, const qel::Variant& v) {
        Cell(caption, item, header).SetValue(v);
    }
    // Parameter `item`: a noise input `id` in `cell`, normal (mean, sd).
    void NormalNoise(long item, const std::string& id, const std::string& cell, double mean, double sd) {
        Put("Parameters", item, "id", id);
        Put("Parameters", item, "xType", "Noise");
        Put("Parameters", item, "mean", cell);
        Put("Parameters", item, "DistType", "Normal");
        Put("Parameters", item, "DistParam1", mean);
        Put("Parameters", item, "DistParam2", sd);
    }
    // Parameter `item`: a continuous input `id` in `cell`, searched from 0 to
    // `max`, its standard deviation `sd`.
    void Continuous(long item, const std::string& id, const std::string& cell, double sd, double max = 10) {
        Put("Parameters", item, "id", id);
        Put("Parameters", item, "xType", "Continuous");
        Put("Parameters", item, "mean", cell);
        Put("Parameters", item, "stdev", sd);
        Put("Parameters", item, "SearchMin", 0.0);
        Put("Parameters", item, "SearchMax", max);
    }
    long OptionRow(const std::string& name) {
        const long r = CaptionRow("Options");
        for (long k = r + 2; k < r + 40; ++k)
            if (qel::CStr(model->Cells(k, 1).Value()) == name) return k;
        throw std::logic_error("no option " + name);
    }
    void Option(const std::string& name, const qel::Variant& v) { model->Cells(OptionRow(name), 2).SetValue(v); }
    // The sheet row of item `item` (from 1) of a table.
    long ItemRow(const std::string& caption, long item) { return CaptionRow(caption) + 1 + item; }
    // The result sheets a run writes.
    bool AnyResults() {
        for (const char* name : {"Ombrel Results", "MC Results", "SA Results", "Allocation Results"})
            if (model->Parent().Worksheets().Find(name)) return true;
        return false;
    }
    qelxl::Worksheet& Sheet(const std::string& name) {
        qelxl::Worksheet* ws = model->Parent().Worksheets().Find(name);
        if (!ws) throw std::logic_error("no sheet " + name);
        return *ws;
    }
    double Num(qelxl::Worksheet& ws, const char* address) { return qel::CDbl(ws.Range(address).Value()); }
    std::string Text(qelxl::Worksheet& ws, const char* address) {
        return qel::CStr(ws.Range(address).Value());
    }
};

// y = (x - 7)^2 in W2, x an integer from 0 to 20 in W1 starting at 15, a
// goal on its mean <= 0 at priority 1.
inline void Parabola(Front& f, double hi = 20) {
    f.model->Range("W1").SetValue(15.0);
    f.model->Range("W2").SetFormula("=(W1-7)^2");
    f.Put("Parameters", 1, "id", "x");
    f.Put("Parameters", 1, "xType", "Integer");
    f.Put("Parameters", 1, "mean", "W1");
    f.Put("Parameters", 1, "stdev", 0.0);
    f.Put("Parameters", 1, "SearchMin", 0.0);
    f.Put("Parameters", 1, "SearchMax", hi);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Put("Goals", 1, "id", "g");
    f.Put("Goals", 1, "y", "W2");
    f.Put("Goals", 1, "Aspect", "Mean");
    f.Put("Goals", 1, "Oper", "<=");
    f.Put("Goals", 1, "Target", 0.0);
    f.Put("Goals", 1, "Priority", 1.0);
    f.app.Calculate();
}

// Every prompt shown, for a failure's message.
inline std::string Prompts(const qel::msgbox::Script& s) {
    std::string all;
    for (const auto& r : s.Shown())
        all += "[" + r.request.prompt + "] ";
    return all;
}

inline bool Shown(const qel::msgbox::Script& s, const std::string& prompt) {
    for (const auto& r : s.Shown())
        if (r.request.prompt == prompt) return true;
    return false;
}

// "<table> row <row of item> (<id>): "
inline std::string At(Front& f, const std::string& table, long item, const std::string& id) {
    return table + " row " + std::to_string(f.ItemRow(table, item)) + " (" + id + "): ";
}

// A command of the session on a sheet.
using Member = void (ombrel::Session::*)(qelxl::Worksheet&);

} // namespace ombreltest
