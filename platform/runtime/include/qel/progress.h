// Long work tells whoever waits on it what it is doing and how far it got,
// and hears whether the person asked it to stop. The work announces each part
// of itself with Stage ("Reading the sheet Data", 300,000 rows) and then calls
// Step as it goes. Step answers false once the person asked to stop: work
// that can stop leaving everything as it was stops there (an open raises
// qel::vb::UserInterrupt and leaves no workbook behind); work that cannot
// goes on to its end, and its waiter offers no way to stop it.
#pragma once

#include <string>

namespace qel {

class Progress {
public:
    virtual ~Progress() = default;
    // A part of the work begins: what it does, in how many steps (0: not
    // counted, the work only says that it goes on).
    virtual void Stage(const std::string& what, long steps) = 0;
    // `done` steps of the part are done; false once the person asked to stop.
    virtual bool Step(long done) = 0;
    // The work goes on within a step, in a part that cannot stop (a table
    // grown): whoever waits may show that it runs. A stop asked meanwhile is
    // answered by the next Step.
    virtual void StillGoing() {}
};

} // namespace qel
