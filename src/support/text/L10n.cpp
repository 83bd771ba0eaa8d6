/*
 * Works out the message language from the environment; isChinese() cuts the result of
 * messagesLocale() down to its language code and tests that.
 */
#include "support/text/L10n.h"

#include <cstdlib>
#include <string_view>

namespace {

std::string_view nonEmptyEnv(const char* name)
{
    // Unset and empty variables both give an empty view.
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

std::string L10n::messagesLocale()
{
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = nonEmptyEnv(name);
        if (!locale.empty())
            break;
    }
    if (locale.empty() || locale == "C" || locale.starts_with("C.") || locale == "POSIX")
        return {};

    // LANGUAGE is a priority list ("zh_CN:en"); gettext honours it only when
    // the locale itself is not C.
    std::string_view language = nonEmptyEnv("LANGUAGE");
    language = language.substr(0, language.find(':'));
    // Copied, as the views point into the environment.
    return std::string(language.empty() ? locale : language);
}

bool L10n::isChinese()
{
    const std::string locale = messagesLocale();
    // "zh_CN.UTF-8" is cut to "zh"; without a separator the whole string stays.
    const std::string_view code = std::string_view(locale).substr(0, locale.find_first_of("_.@-"));
    return code.starts_with("zh");
}
