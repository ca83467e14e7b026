// CheckSpelling over the text cells of a range, with a real spelling
// dictionary. What to do with each unknown word is asked of a chooser, which
// a dialog or a test supplies.
#pragma once

#include "qel/sheet/sheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelxl {

class SpellChecker {
public:
    // The English dictionary of the system's spelling library by default.
    explicit SpellChecker(const std::string& affPath = "/usr/share/hunspell/en_US.aff",
                          const std::string& dicPath = "/usr/share/hunspell/en_US.dic");
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;
    bool Check(const std::string& word) const;
    std::vector<std::string> Suggest(const std::string& word) const;
    // Known from now on (the checker's "Add to dictionary" / "Ignore all").
    void AddWord(const std::string& word);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One unknown word met in a cell.
struct SpellingIssue {
    long row = 0, col = 0;
    std::string word;
    std::vector<std::string> suggestions;
};

// Checks every constant text cell of `range` (formulas are skipped), asks
// `choose` about each unknown word and writes replacements back. Returns the
// issues met, in cell order. A chooser that raises error 18 (the person
// cancelled) ends the check there; the replacements made so far stay.
std::vector<SpellingIssue> CheckSpelling(const Range& range, SpellChecker& checker,
                                         const SpellingChooser& choose);

} // namespace qelxl
