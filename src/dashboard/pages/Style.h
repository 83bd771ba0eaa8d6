#pragma once

#include <string>

// The one style sheet, built into the program: pages load nothing else, and
// the content security policy allows no inline styles.
namespace Style {

const std::string& css();

// The tab's icon: a clock face in the timeline's first colour.
const std::string& icon();

} // namespace Style
