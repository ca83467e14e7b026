// The entry class's command plumbing, shared by its two source files.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include <functional>
#include <optional>
#include <string_view>

namespace qelTavrin3::detail {

// The version check, then the method-worksheet test: the kind of the worksheet
// that is current after them, or nothing when the command must not go on.
std::optional<WorksheetType> Preconditions();

// A typed command: the preconditions, then `serve` with the kind; an error is
// handed over as "qelTavrin3.Tavrin." + method.
void Command(std::string_view method, const std::function<void(WorksheetType)>& serve);

// How a command that reads the worksheet's counted blocks treats a worksheet
// whose blocks disagree with their counts (qelcommon::BlockDisagreement).
enum class Blocks { Told, Quiet };
// A typed command that reads the blocks by their counts: it runs only while
// they agree, and names them afterwards as it left them; otherwise the user is
// told why (or, for Quiet, nothing is said) and `refused` runs, when given.
void BlockCommand(std::string_view method, const std::function<void(WorksheetType)>& serve,
                  Blocks refusal = Blocks::Told, const std::function<void(WorksheetType)>& refused = {});

} // namespace qelTavrin3::detail
