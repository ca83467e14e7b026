// A fresh application holding one workbook of three worksheets.
#pragma once

#include "qel/error.h"
#include "qel/sheet/sheet.h"

namespace sheettest {

struct Book {
    qelxl::Application app;
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    qelxl::Worksheet& ws = book.GetWorksheets().Item(1);
    qelxl::Worksheet& other = book.GetWorksheets().Item(2);
};

} // namespace sheettest
