/*
 * Collects the twelve column labels of the current worksheet, from cells whose place mostly shifts
 * with the number of columns the sheet has.
 */
#include "qelTavrin3/m_QFDTemplate.h"

#include "qelTavrin3/Settings.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "qel/index.h"

namespace qelTavrin3::m_QFDTemplate {

void GetWhatColumnLabels(std::vector<std::string>& labels) {
    qelcommon::Trapped(HandOver, "m_QFDTemplate.GetWhatColumnLabels", [&] {
        const long h = m_Interface::GetNumberofColumns();
        qelxl::Worksheet& ws = detail::Sheet();
        labels.resize(12);
        qel::At(labels, 0) = ws.Cells(8, 9).Text();
        // With h = 5 these are columns 15 to 20 of row 7, and the next loop takes columns 26 to 30
        // of row 8.
        for (long i = 2; i <= 7; ++i)
            qel::At(labels, i - 1) = ws.Cells(7, h + 8 + i).Text();
        for (long i = 8; i <= 12; ++i)
            qel::At(labels, i - 1) = ws.Cells(8, h + 13 + i).Text();
    });
}

} // namespace qelTavrin3::m_QFDTemplate
