// The next step of the method from the current worksheet: a new Pugh round, a
// copy of a TOPSIS or Qel matrix or of a TRIZ session under a new name, or the
// flow-down dialogs of QFD, importance and affinity worksheets.
#pragma once

namespace qelTavrin3::m_Interface {

void ShowNextWorksheetForm();

} // namespace qelTavrin3::m_Interface
