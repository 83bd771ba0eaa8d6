#pragma once

#include <string>

// The one style sheet, built into the program: pages load nothing else, and
// the content security policy allows no inline styles.
namespace Style {

const std::string& css();

} // namespace Style
