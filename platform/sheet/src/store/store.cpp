// The cell store.
#include "store/store.h"

namespace qelxl::detail {

Cell& SheetStore::At(long row, long col) {
    if (static_cast<size_t>(col) > cols.size()) cols.resize(static_cast<size_t>(col));
    auto& bl = cols[col - 1].blocks;
    size_t b = static_cast<size_t>(row - 1) >> kBlockBits;
    if (b >= bl.size()) bl.resize(b + 1);
    if (!bl[b]) bl[b] = std::make_unique<Block>();
    return bl[b]->AtRow(row);
}

uint32_t SheetStore::AddText(std::string s) {
    if (!freeTexts.empty()) {
        uint32_t slot = freeTexts.back();
        freeTexts.pop_back();
        texts[slot] = std::move(s);
        return slot;
    }
    texts.push_back(std::move(s));
    return static_cast<uint32_t>(texts.size() - 1);
}

void SheetStore::FreeText(uint32_t slot) {
    texts[slot].clear();
    texts[slot].shrink_to_fit();
    freeTexts.push_back(slot);
}

void SheetStore::ClearValue(Cell& c) {
    if (c.type == VT::Text) FreeText(c.aux);
    c.type = VT::Empty;
    c.num = 0;
    c.aux = 0;
}

Area SheetStore::Used() const {
    Area a{0, 0, 0, 0};
    bool any = false;
    for (size_t c = 0; c < cols.size(); ++c) {
        const auto& bl = cols[c].blocks;
        for (size_t b = 0; b < bl.size(); ++b) {
            if (!bl[b]) continue;
            for (size_t i = 0; i < kBlockRows; ++i) {
                const Cell& cell = bl[b]->cells[i];
                if (cell.type == VT::Empty && !cell.flags && !cell.style) continue;
                long r = static_cast<long>(b * kBlockRows + i + 1), col = static_cast<long>(c + 1);
                if (!any) a = Area{r, col, r, col}, any = true;
                a.row1 = std::min(a.row1, r), a.row2 = std::max(a.row2, r);
                a.col1 = std::min(a.col1, col), a.col2 = std::max(a.col2, col);
            }
        }
    }
    if (!any) return Area{1, 1, 1, 1};
    return a;
}

} // namespace qelxl::detail
