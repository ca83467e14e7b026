/*
 * Works out what the multi-key sort dialog offers and how its controls react, without touching a
 * window. ReadKeyLists builds the captions, key names and help number for a worksheet kind,
 * leaving out keys whose row or column is hidden. OpeningState then sets the three key selectors
 * to their starting choice, and KeyRule has to run after each change of a selector to bring the
 * enabled flags and arrows into line. The key names must equal, letter for letter, the texts that
 * SortRows and SortColumns look up, or the chosen key is ignored.
 */
#include "qelTavrin3/SortKeys.h"

namespace qelTavrin3::m_Sort {

namespace {

bool ColumnShown(qelxl::Worksheet& ws, long column) {
    return !ws.Columns(column).Hidden();
}

bool RowShown(qelxl::Worksheet& ws, long row) {
    return !ws.Rows(row).Hidden();
}

// The matrix columns start at 10, so what stands to their right is found by adding the column
// count. The first entry is the "no key" choice, which makes position 0 mean an unused key.
std::vector<std::string> RowKeys(qelxl::Worksheet& ws, WorksheetType kind, long columns) {
    const long c = columns;
    switch (kind) {
    case qelPugh:
    case qelTOPSIS:
        return {kNone, "Number", "Description", "Importance"};
    case qelQELMatrix:
        return {kNone, "Number", "Description", "Importance", "LSL", "Target", "USL"};
    case qelQFD: {
        std::vector<std::string> keys{kNone, "Number", "Description"};
        // Headings as the worksheet displays them: a renamed heading shows its new text.
        auto add = [&](long column, long headingRow) {
            if (ColumnShown(ws, column)) keys.push_back(ws.Cells(headingRow, column).Text());
        };
        add(9, 8);
        // With 4 Hows this reads columns 14 to 19 with headings in row 7, and the next loop reads
        // columns 25 to 29 with headings in row 8.
        for (long k = c + 10; k <= c + 15; ++k)
            add(k, 7);
        for (long k = c + 21; k <= c + 25; ++k)
            add(k, 8);
        return keys;
    }
    case qelWhatImportance:
    case qelCriterionImportance:
    case qelAHP: {
        std::vector<std::string> keys{kNone, "Description"};
        if (ColumnShown(ws, c + 10)) keys.push_back("Row Total");
        if (ColumnShown(ws, c + 11)) keys.push_back("Relative Importance");
        if (ColumnShown(ws, c + 13))
            keys.push_back(kind == qelWhatImportance ? "QFD Importance" : "Scaled Importance");
        return keys;
    }
    // Other kinds get an empty list, without even the "no key" entry, and OpeningState then
    // returns false.
    default:
        return {};
    }
}

std::vector<std::string> ColumnKeys(qelxl::Worksheet& ws, WorksheetType kind, long rows) {
    switch (kind) {
    case qelPugh:
        return {kNone,
                "Number",
                "Description",
                "Score (Sum of Better)",
                "Score (Sum of Same)",
                "Score (Sum of Worse)"};
    case qelTOPSIS:
    case qelQELMatrix:
        return {kNone, "Number", "Description", "Score"};
    case qelQFD: {
        std::vector<std::string> keys{kNone, "Number", "Description"};
        // Offsets are added to the number of Whats: with 6 Whats, the USL line is row 19. They
        // must stay equal to the offsets in SortHows; offset 12 has no key.
        const std::pair<long, const char*> byRow[] = {{9, "Absolute Technical Weight"},
                                                      {10, "Relative Technical Weight"},
                                                      {11, "Technical Importance"},
                                                      {13, "USL"},
                                                      {14, "Target"},
                                                      {15, "LSL"},
                                                      {16, "Units"},
                                                      {17, "Direction"}};
        for (const auto& [offset, text] : byRow)
            if (RowShown(ws, rows + offset)) keys.push_back(text);
        return keys;
    }
    default:
        return {};
    }
}

} // namespace

KeyLists ReadKeyLists(qelxl::Worksheet& ws, WorksheetType kind, long rows, long columns) {
    KeyLists k;
    switch (kind) {
    case qelPugh:
    case qelTOPSIS:
    case qelQELMatrix:
    case qelCriterionImportance:
        k.rowCaption = " Criteria Sort Key(s) and Direction:";
        break;
    case qelQFD:
    case qelWhatImportance:
        k.rowCaption = " What Sort Key(s) and Direction:";
        break;
    case qelAHP:
        k.rowCaption = " Item Sort Key(s) and Direction:";
        break;
    default:
        break;
    }
    k.rows = RowKeys(ws, kind, columns);
    // The importance and AHP sheets hold the same items in rows and columns. SortImportance
    // carries the columns along with the rows, so no separate column sort is offered.
    k.columnFrame = kind == qelPugh || kind == qelTOPSIS || kind == qelQELMatrix || kind == qelQFD;
    if (k.columnFrame) {
        k.columnCaption = kind == qelQFD ? "How Sort Key and Direction:" : "Options Sort Key and Direction:";
        k.columns = ColumnKeys(ws, kind, rows);
    }
    switch (kind) {
    case qelCriterionImportance:
    case qelAHP:
        k.helpContext = 240;
        break;
    case qelPugh:
    case qelTOPSIS:
    case qelQELMatrix:
        k.helpContext = 241;
        break;
    case qelWhatImportance:
        k.helpContext = 242;
        break;
    case qelQFD:
        k.helpContext = 243;
        break;
    default:
        break;
    }
    return k;
}

} // namespace qelTavrin3::m_Sort

namespace qelTavrin3::m_Sort {

// Call with i from 0 to 2 after key i changes. Choosing nothing locks the later keys but leaves
// their positions as they were; choosing an entry opens the next key.
void KeyRule(FrameState& frame, int i) {
    KeyState& key = frame.keys[i];
    if (key.position == 0) {
        for (int later = i + 1; later < 3; ++later) {
            KeyState& k = frame.keys[later];
            k.listEnabled = false;
            k.directionEnabled = false;
            k.ascendingArrow = k.descendingArrow = false;
        }
    } else {
        // The third key has no successor, and the test keeps the index inside the array.
        if (i < 2) frame.keys[i + 1].listEnabled = true;
        key.directionEnabled = true;
        if (key.ascending)
            key.ascendingArrow = true;
        else
            key.descendingArrow = true;
    }
    // Worked out afresh from all three keys, so the result does not depend on which one changed.
    frame.sortEnabled = false;
    for (const KeyState& k : frame.keys)
        if (k.position != 0) frame.sortEnabled = true;
}

bool OpeningState(FrameState& frame, size_t entries) {
    for (KeyState& k : frame.keys) {
        k.ascending = true;
        k.ascendingArrow = true;
        k.descendingArrow = false;
    }
    for (int i : {2, 1, 0}) {
        frame.keys[i].position = 0;
        KeyRule(frame, i);
    }
    // Position 2 is the third entry, so a shorter list has nothing to preselect. All keys then
    // stay at 0 and sorting stays disabled.
    if (entries < 3) return false;
    frame.keys[0].position = 2;
    KeyRule(frame, 0);
    return true;
}

} // namespace qelTavrin3::m_Sort
