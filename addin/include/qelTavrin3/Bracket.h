// The edit bracket. Every change the program makes to a method worksheet's
// structure, formulas or formats runs between PrepareWorksheet (unprotect,
// manual calculation, screen updating and events off, charts removed) and
// FinishWorksheet (result chart redrawn if it was shown, protection for the
// user interface only, screen updating on, automatic calculation, events on).
// Both act on the current worksheet.
//
// Code of the library opens the bracket through EditBracket, declared before
// the command's entry trap so that an error is shown first and the
// spreadsheet restored after:
//
//     void InsertWhat() {
//         m_Interface::EditBracket bracket;
//         qelcommon::Trapped(HandOver, "m_QFD.InsertWhat", [&] {
//             ... the edit ...
//             bracket.finish();
//         });
//     }
#pragma once

#include "qel/sheet/sheet.h"

namespace qelTavrin3::m_Interface {

void PrepareWorksheet();
void FinishWorksheet();

// Unprotects `sheet` with the worksheet password: false, without a message,
// when that fails.
bool UnprotectWorksheet(qelxl::Worksheet* sheet);

class EditBracket {
public:
    // Opens the bracket on the current worksheet.
    EditBracket();
    // Left without finish() (an error, an early return): the worksheet the
    // bracket opened on is protected again and screen updating, automatic
    // calculation and events are switched back on. The charts stay removed;
    // the next closed bracket draws them again.
    ~EditBracket();
    EditBracket(const EditBracket&) = delete;
    EditBracket& operator=(const EditBracket&) = delete;

    // Closes the bracket (FinishWorksheet).
    void finish();

private:
    qelxl::Worksheet* sheet_;
    bool open_ = true;
};

// Only the protection, for a change that needs no full bracket (a note):
// `sheet` is unprotected with the worksheet password for the scope.
// finish() protects it again for the user interface only and raises when
// that fails; left without finish() (an error), it is protected again all
// the same, and a failure then is let pass so that the first error stands.
class UnprotectedSheet {
public:
    explicit UnprotectedSheet(qelxl::Worksheet& sheet);
    ~UnprotectedSheet();
    UnprotectedSheet(const UnprotectedSheet&) = delete;
    UnprotectedSheet& operator=(const UnprotectedSheet&) = delete;

    void finish();

private:
    qelxl::Worksheet& sheet_;
    bool open_ = true;
};

} // namespace qelTavrin3::m_Interface
