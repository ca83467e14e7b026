// A fresh application holding one workbook of three worksheets.
#pragma once

#include "qel/error.h"
#include "qel/sheet/sheet.h"

#include <sstream>
#include <string>

namespace sheettest {

struct Book {
    qelxl::Application app;
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    qelxl::Worksheet& ws = book.GetWorksheets().Item(1);
    qelxl::Worksheet& other = book.GetWorksheets().Item(2);
};

// A value with its kind, as table cases write it: n:<number to 17 digits>,
// s:<text>, b:TRUE|FALSE, e:<error>, or empty.
inline std::string Typed(const qelxl::Variant& v) {
    if (v.IsDouble()) {
        std::ostringstream out;
        out.precision(17);
        out << v.AsDouble();
        return "n:" + out.str();
    }
    if (v.IsString()) return "s:" + v.AsString();
    if (v.IsBool()) return v.AsBool() ? "b:TRUE" : "b:FALSE";
    if (v.IsError()) return "e:" + qel::CellErrorText(v.AsError());
    return "empty";
}

} // namespace sheettest
