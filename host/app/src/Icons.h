// The toolbar pictures of the catalogue's commands, drawn by the program.
#pragma once

#include <QIcon>

#include <string>

namespace qelWorkbench::app {

// The picture of a catalogue icon key ("insert-rows"); an unknown key gets a
// plain page.
QIcon CommandIcon(const std::string& key);

} // namespace qelWorkbench::app
