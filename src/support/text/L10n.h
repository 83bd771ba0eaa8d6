#pragma once

#include <string>

// Chooses between the Chinese and the English literal of a label.
namespace L10n {

// The language messages are shown in, as gettext finds it: the first set of
// LC_ALL, LC_MESSAGES, LANG; empty when that is C or POSIX (or nothing is
// set); otherwise the first entry of LANGUAGE when set, else that value.
// Read afresh on every call.
std::string messagesLocale();

// Whether the user's current language is Chinese. Read afresh on every call,
// following the environment the way gettext does, so a label built after a
// change of locale picks the new language.
bool isChinese();

} // namespace L10n
