/*
 * Records each open book and its sheets by address, and compares marks by those addresses and the
 * copied values alone, so a book closed since is never read.
 */
#include "ChangeMark.h"

#include <algorithm>

namespace qelWorkbench::app {

ChangeMark TakeChangeMark(qelxl::Application& app) {
    ChangeMark mark;
    for (long i = 1; i <= app.Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app.Workbooks().Item(i);
        ChangeMark::Book b{&book, book.Revision(), {}};
        for (long j = 1; j <= book.Worksheets().Count(); ++j) {
            qelxl::Worksheet& ws = book.Worksheets().Item(j);
            b.sheets.push_back({&ws, ws.ProtectContents(), ws.ProtectDrawingObjects(), ws.ProtectionMode()});
        }
        mark.books.push_back(std::move(b));
    }
    return mark;
}

bool SameInBoth(const ChangeMark& then, const ChangeMark& now) {
    // A book in only one mark meets no partner and decides nothing; with none in common the result
    // is true.
    for (const ChangeMark::Book& was : then.books)
        for (const ChangeMark::Book& is : now.books)
            if (is.book == was.book && is != was) return false;
    return true;
}

bool SameBooksOpen(const ChangeMark& then, const ChangeMark& now) {
    // Pairs books by position, so the same books in another order count as different.
    return std::equal(then.books.begin(), then.books.end(), now.books.begin(), now.books.end(),
                      [](const ChangeMark::Book& a, const ChangeMark::Book& b) { return a.book == b.book; });
}

} // namespace qelWorkbench::app
