#include "categories/CategoryTable.h"

#include <array>

namespace {

using namespace Qt::StringLiterals;

constexpr std::array categories = {
    CategoryTable::Category{"Development"_L1, "开发"},
    CategoryTable::Category{"Office"_L1, "办公"},
    CategoryTable::Category{"Communication"_L1, "沟通"},
    CategoryTable::Category{"Internet"_L1, "上网"},
    CategoryTable::Category{"Media"_L1, "影音"},
    CategoryTable::Category{"Graphics"_L1, "图像"},
    CategoryTable::Category{"Games"_L1, "游戏"},
    CategoryTable::Category{"Education"_L1, "学习"},
    CategoryTable::Category{"Utilities"_L1, "工具"},
    CategoryTable::Category{"System"_L1, "系统"},
    CategoryTable::Category{"Other"_L1, "其他"},
};

struct Rule {
    QLatin1StringView freedesktop;
    QLatin1StringView category;
};

// Earlier rules win. The additional categories that say more than their main
// one come first: a mail client is filed under Office or Network, a chat
// program under Network, and both are Communication here. Among the main
// categories the more particular kind of work comes first: a game store
// declares Network and Game, a document viewer Office and Graphics, an IDE
// also Utility or TextEditor.
constexpr std::array rules = {
    Rule{"Chat"_L1, "Communication"_L1},
    Rule{"InstantMessaging"_L1, "Communication"_L1},
    Rule{"IRCClient"_L1, "Communication"_L1},
    Rule{"Email"_L1, "Communication"_L1},
    Rule{"VideoConference"_L1, "Communication"_L1},
    Rule{"Telephony"_L1, "Communication"_L1},
    Rule{"WebBrowser"_L1, "Internet"_L1},
    Rule{"IDE"_L1, "Development"_L1},
    Rule{"Game"_L1, "Games"_L1},
    Rule{"Development"_L1, "Development"_L1},
    Rule{"Education"_L1, "Education"_L1},
    Rule{"Science"_L1, "Education"_L1},
    Rule{"Office"_L1, "Office"_L1},
    Rule{"Graphics"_L1, "Graphics"_L1},
    Rule{"AudioVideo"_L1, "Media"_L1},
    Rule{"Audio"_L1, "Media"_L1},
    Rule{"Video"_L1, "Media"_L1},
    Rule{"Network"_L1, "Internet"_L1},
    Rule{"Settings"_L1, "System"_L1},
    Rule{"System"_L1, "System"_L1},
    Rule{"Utility"_L1, "Utilities"_L1},
};

} // namespace

std::span<const CategoryTable::Category> CategoryTable::builtins()
{
    return categories;
}

QLatin1StringView CategoryTable::categoryFor(const QStringList& freedesktop)
{
    // Names are case-sensitive in entries; a differently written one is
    // another (unregistered) name.
    for (const Rule& rule : rules) {
        if (freedesktop.contains(rule.freedesktop))
            return rule.category;
    }
    return other;
}

const CategoryTable::Category* CategoryTable::find(const QString& key)
{
    for (const Category& category : categories) {
        if (key.compare(category.key, Qt::CaseInsensitive) == 0)
            return &category;
    }
    return nullptr;
}
