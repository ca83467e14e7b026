// References a workbook keeps as texts outside its worksheets (those of the
// charts a chart sheet shows, which the engine does not model): they follow
// the cells through structural edits, renamed sheets and deleted ones as a
// chart's series do.
#pragma once

#include "qel/sheet/sheet.h"

#include <memory>
#include <string>
#include <vector>

namespace qelxl {

// Held by a shared pointer, an edit's record (editrecord.h) keeps them as
// they were before it, for an undo.
class KeptReferences : public EditFollower, public std::enable_shared_from_this<KeptReferences> {
public:
    explicit KeptReferences(Workbook& book, std::vector<std::string> references = {});
    ~KeptReferences() override;
    KeptReferences(const KeptReferences&) = delete;
    KeptReferences& operator=(const KeptReferences&) = delete;

    // In the order they were given (a chart part's order).
    std::vector<std::string> References;

    void OnStructuralEdit(const StructuralEdit& e) override { Follow(FormulaEdit::Of(e)); }
    void Follow(const FormulaEdit& e) override;

private:
    // Before the references are rewritten: what an undo gives back.
    void Keep();
    Workbook* book_;
};

} // namespace qelxl
