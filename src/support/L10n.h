#pragma once

// Chooses between the Chinese and the English literal of a label.
namespace L10n {

// Whether the user's current language is Chinese. Read afresh on every call,
// following the environment the way gettext does, so a label built after a
// change of locale picks the new language.
bool isChinese();

} // namespace L10n
