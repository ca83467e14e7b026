// File-name helpers of the worksheet library.
#pragma once

#include <string>
#include <string_view>

namespace qelcommon::m_FileIO {

// The characters before the first NUL; the whole text when it holds none.
std::string TrimNull(std::string_view Text);

// The name, as the file system stores it, of the first entry that matches Path.
// The last component may hold the wildcards * and ? and is matched without regard
// to letter case, so a name typed in other case comes back in its stored case; an
// entry whose name matches exactly is preferred, otherwise the first match in name
// order is taken. The empty text when nothing matches.
std::string GetFileNameFromPath(std::string_view Path);

} // namespace qelcommon::m_FileIO
