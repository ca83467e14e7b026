// Stand-ins for the libraries and dialogs that have not landed yet: the QFD
// templates and flow-down and the new-worksheet dialog. Each one notes every
// call in one log, with the sheet it
// was handed, so that tests and scenarios check what the host called and
// when; where a scenario needs something to work on, a stand-in does the
// least that the real one would leave behind (a sheet of its kind from a small
// template).
// Each library's own issue replaces its stand-in.
#pragma once

#include "qelWorkbench/Objects.h"

#include "qel/addinbook.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qelWorkbench::fakes {

// Every call of a stand-in, oldest first: "FMEA.SetExcelWorksheet(FMEA)",
// "FMEA.InsertRow", "frm_Toolbar.but_OK_Click".
class CallLog {
public:
    // Notes a call; raises the error armed for it by FailOn, once.
    void Note(std::string entry);
    const std::vector<std::string>& Entries() const { return entries_; }
    // The entries that begin with `prefix` ("FMEA."), in order.
    std::vector<std::string> Of(std::string_view prefix) const;
    void Clear() {
        entries_.clear();
        failOn_.clear();
    }
    // Makes the next call noted as `entry` ("Affinity.ExpandGroup(2)") raise
    // run-time error 5 after it is noted, as a library's failure would reach
    // the host. Never arm a release: it happens in a destructor.
    void FailOn(std::string entry) { failOn_ = std::move(entry); }

private:
    std::vector<std::string> entries_;
    std::string failOn_;
};

// The log of the process's stand-ins.
CallLog& Calls();

// How a sheet reads in the log: its name, or "none".
std::string SheetLabel(const qelxl::Worksheet* sheet);

// Recording objects: they only record (tests use them to watch the hand-over).
std::unique_ptr<TavrinObject> MakeRecordingTavrin();
std::unique_ptr<FMEAObject> MakeRecordingFMEA();
std::unique_ptr<AffinityObject> MakeRecordingAffinity();
std::unique_ptr<TRIZObject> MakeRecordingTRIZ();

} // namespace qelWorkbench::fakes
